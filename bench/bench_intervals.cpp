// Bootstrap intervals on a 5,000-scan x 400-wavelength table of 1,000 groups of five: 100
// plotted lines (80 groups and 20 of them minus a baseline), 1,000 replicates.
#include "analysis/derived_rows.h"
#include "analysis/intervals.h"
#include "analysis/preprocessing.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace norvessa;

// The table, the recipe and the lines that both benchmarks share, so that their times are for the
// same input.
struct Workload
{
    SpectralData data;
    DemoRecipe recipe { QStringLiteral("bench"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
    std::vector<PreviewProcessedRow> lines;
};

const Workload &workload()
{
    // Built once, on the first call. run() asks for it before its timed loop, so building it is
    // not measured.
    static const Workload w = [] {
        constexpr int scans = 5000, points = 400, repeats = 5;
        Workload w;
        w.data.x_vars = Vector::LinSpaced(points, 900.0, 1700.0);
        w.data.y_data.resize(scans, points);
        std::uint64_t k = 0;
        // Shifting by 11 keeps the top 53 bits, as many as a double holds exactly, and the factor
        // 2^-53 brings them into the range from 0 up to but not including 1. The counter moves on
        // with each draw, so changing the order of draws changes the table.
        const auto uniform = [&] { return double(splitmix64_draw(400, k++) >> 11) * 0x1.0p-53; };
        for (int r = 0; r < scans; ++r) {
            // Each scan gets its own shift of 0 to 0.1 and factor of 0.9 to 1.1, differences of
            // the kind SNV removes.
            const double offset = 0.1 * uniform(), scale = 0.9 + 0.2 * uniform();
            for (int c = 0; c < points; ++c) {
                const double x = w.data.x_vars[c];
                // One peak at 1450, down to about 0.37 of its height at 1510, with noise of at
                // most 0.002 either way.
                w.data.y_data(r, c) = offset + scale * std::exp(-std::pow((x - 1450.0) / 60.0, 2))
                    + 0.004 * (uniform() - 0.5);
            }
            // Integer division numbers the groups: row 7 gives 7 / 5 + 1 = 2 and 7 % 5 + 1 = 3,
            // hence "Group2-3".
            w.data.sample_names.append(
                QStringLiteral("Group%1-%2").arg(r / repeats + 1).arg(r % repeats + 1));
        }
        QStringList groups;
        // One more than the 80 plotted groups, because the last row serves as the baseline.
        for (int g = 1; g <= 81; ++g)
            groups.append(QStringLiteral("Group%1").arg(g));
        std::vector<PreviewProcessedRow> rows = prepare_preview_groups(
            w.data, w.recipe, groups, QStringLiteral("first_overtone"));
        // Copied before pop_back, which would leave a reference to it dangling.
        const PreviewProcessedRow baseline = rows.back();
        rows.pop_back();
        w.lines = rows;
        for (int i = 0; i < 20; ++i)
            w.lines.push_back(create_preview_derived_row(
                QStringLiteral("subtract"), {}, rows[size_t(i)], baseline));
        return w;
    }();
    return w;
}

void run(benchmark::State &state, bool spectra)
{
    const Workload &w = workload();
    IntervalSettings settings;
    for (auto _ : state) {
        const IntervalResult result = spectra
            ? compute_spectra_intervals(
                  w.data, w.recipe, QStringLiteral("first_overtone"), w.lines, settings)
            : compute_aquagram_intervals(
                  w.data, w.recipe, QStringLiteral("first_overtone"), w.lines, settings);
        benchmark::DoNotOptimize(result.lines.back().upper.data());
    }
}

void BM_Intervals1000Replicates(benchmark::State &state)
{
    run(state, false);
}
// Wall-clock time, since the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_Intervals1000Replicates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntervalsSpectra1000x400(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(BM_IntervalsSpectra1000x400)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_benchmarks(argc, argv);
}
