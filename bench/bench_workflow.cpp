// Continue (SNV, standardisation, averaging of every group) and Generate + export on a
// 5,000-scan x 400-wavelength table of 1,000 groups of five, built in memory.
#include "analysis/aquagram.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "report/result_tables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {

using namespace norvessa;

// The benchmarks below share one table, its group names and a two-step recipe, all built in memory
// by workload() and only read afterwards. The preview rows that generating needs come from
// prepare_preview_groups, so BM_Continue times that stage alone, while the generate and export
// benchmarks run it once before their loops. The recipe pairs steps and parameter objects by
// position, so a third step needs a third object.
struct Workload
{
    SpectralData data;
    QStringList groups;
    DemoRecipe recipe { QStringLiteral("bench"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
};

const Workload &workload()
{
    // Built on the first call and kept for the process; callers fetch it before their timed loop,
    // so the construction is not measured.
    static const Workload w = [] {
        constexpr int scans = 5000, points = 400;
        Workload w;
        w.data.x_vars = Vector::LinSpaced(points, 900.0, 1700.0);
        // One fixed-seed engine feeds all three distributions, so reordering the draws changes the
        // whole table.
        std::mt19937_64 rng(5000400);
        std::normal_distribution<double> offset(0.0, 0.05), scale(1.0, 0.08), noise(0.0, 0.002);
        Vector base(points);
        for (int c = 0; c < points; ++c) {
            const double x = w.data.x_vars[c];
            // Two bands, of height 1 at 1450 and 0.4 at 1190; at 1510 the first has fallen to
            // exp(-1), about 0.37.
            base[c] = std::exp(-std::pow((x - 1450.0) / 60.0, 2))
                + 0.4 * std::exp(-std::pow((x - 1190.0) / 50.0, 2));
        }
        w.data.y_data.resize(scans, points);
        for (int r = 0; r < scans; ++r) {
            // Drawn once per scan: the shift and gain apply to the whole row, the kind of
            // variation SNV takes out, while the noise differs at each point.
            const double o = offset(rng), s = scale(rng);
            for (int c = 0; c < points; ++c)
                w.data.y_data(r, c) = o + s * base[c] + noise(rng);
            // Five consecutive rows form a group: r = 7 gives "Group2-3".
            w.data.sample_names.append(QStringLiteral("Group%1-%2").arg(r / 5 + 1).arg(r % 5 + 1));
        }
        // These names must match the part before the dash in the sample names, Group1 to
        // Group1000.
        for (int g = 0; g < scans / 5; ++g)
            w.groups.append(QStringLiteral("Group%1").arg(g + 1));
        w.data.t_meta.source_name = QStringLiteral("scale_5000x400.csv");
        return w;
    }();
    return w;
}

void BM_Continue(benchmark::State &state, const char *range)
{
    const Workload &w = workload();
    for (auto _ : state) {
        // The rows are also freed inside the iteration, so the time includes their release.
        auto rows = prepare_preview_groups(w.data, w.recipe, w.groups, QString::fromLatin1(range));
        benchmark::DoNotOptimize(rows.data());
    }
}
// The second argument only labels the run; the string is the range passed on.
BENCHMARK_CAPTURE(BM_Continue, first_overtone, "first_overtone")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Continue, full, "full")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Continue, combination, "combination")->Unit(benchmark::kMillisecond);

void BM_GenerateAndExport(benchmark::State &state)
{
    const Workload &w = workload();
    const auto rows = prepare_preview_groups(w.data, w.recipe, w.groups, "first_overtone");
    QTemporaryDir dir;
    const QString csv = dir.filePath("result.csv"), xlsx = dir.filePath("result.xlsx");
    for (auto _ : state) {
        // The analysis is rebuilt on each pass, so the time covers generating plus both writes.
        const DemoAnalysis analysis = generate_preview_aquagram(w.data, w.recipe, rows, w.groups);
        write_result_csv(analysis, csv);
        write_result_xlsx(analysis, xlsx);
    }
}
BENCHMARK(BM_GenerateAndExport)->Unit(benchmark::kMillisecond);

void BM_GenerateOnly(benchmark::State &state)
{
    const Workload &w = workload();
    const auto rows = prepare_preview_groups(w.data, w.recipe, w.groups, "first_overtone");
    // Subtracting this time from BM_GenerateAndExport leaves roughly the cost of the two writes.
    for (auto _ : state)
        benchmark::DoNotOptimize(generate_preview_aquagram(w.data, w.recipe, rows, w.groups));
}
BENCHMARK(BM_GenerateOnly)->Unit(benchmark::kMillisecond);

// 0: CSV file, 1: XLSX file, 2: XLSX layout only, 3: XLSX layout and zip bytes.
void BM_WriteEach(benchmark::State &state)
{
    const Workload &w = workload();
    const auto rows = prepare_preview_groups(w.data, w.recipe, w.groups, "first_overtone");
    const DemoAnalysis analysis = generate_preview_aquagram(w.data, w.recipe, rows, w.groups);
    QTemporaryDir dir;
    // Picks the stage; 3 lays the sheet out again, so its time less that of 2 approximates the zip
    // step.
    const int part = int(state.range(0));
    for (auto _ : state) {
        if (part == 0)
            write_result_csv(analysis, dir.filePath("result.csv"));
        else if (part == 1)
            write_result_xlsx(analysis, dir.filePath("result.xlsx"));
        else if (part == 2)
            benchmark::DoNotOptimize(result_sheet(analysis));
        else
            benchmark::DoNotOptimize(xlsx_bytes(result_sheet(analysis)));
    }
}
// Both ends are included, giving four runs, 0 to 3.
BENCHMARK(BM_WriteEach)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SummaryOnly(benchmark::State &state)
{
    const Workload &w = workload();
    // Needs just the 5,000 names, no spectra or recipe.
    for (auto _ : state)
        benchmark::DoNotOptimize(summarize_demo_repeats(w.data.sample_names));
}
BENCHMARK(BM_SummaryOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_benchmarks(argc, argv);
}
