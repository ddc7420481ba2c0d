// The memory each step after reading holds, beside what the input already holds: the repeat
// summary, the preparation of every group, a derived row per group, the aquagram and the
// result tables. Each step's peak (resident memory beyond what was there before it) is a
// counter, `{step}_ratio` that peak over the goal (three times the bytes of the values the step
// keeps, plus 100 bytes a scan) and `budget_ratio` the largest of them. Inputs built in memory: tiny rows (two
// wavelengths) in groups of five, or every scan a group of its own.
#include "analysis/aquagram.h"
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "analysis/route.h"
#include "bench_support.h"
#include "report/result_tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace {

using namespace norvessa;

SpectralData tiny_rows(qsizetype scans, qsizetype per_group)
{
    SpectralData data;
    data.x_vars = Vector(2);
    data.x_vars << 1342.0, 1512.0;
    data.y_data.resize(scans, 2);
    data.sample_names.reserve(scans);
    for (qsizetype r = 0; r < scans; ++r) {
        data.y_data(r, 0) = double(r % 7);
        data.y_data(r, 1) = 10.0 + double(r % 3);
        data.sample_names.append(per_group == 1
                ? QStringLiteral("G%1").arg(r)
                : QStringLiteral("G%1-%2").arg(r / per_group).arg(r % per_group + 1));
    }
    data.t_meta.source_name = QStringLiteral("tiny.csv");
    return data;
}

double mib(double bytes)
{
    return bytes / double(1 << 20);
}

void BM_MemoryAfterReading(benchmark::State &state)
{
    const qsizetype scans = state.range(0);
    const qsizetype per_group = state.range(1);
    const SpectralData data = tiny_rows(scans, per_group);
    const DemoRecipe recipe { QStringLiteral("bench"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
    const double per_scan = 100.0 * double(scans);
    const double row_bytes = double(data.x_vars.size()) * sizeof(double);
    double worst = 0;
    for (auto _ : state) {
        DemoRepeatSummary summary;
        const bench::Peak summary_peak
            = bench::measure_peak([&] { summary = summarize_demo_repeats(data.sample_names); });
        const QStringList selected = groups_to_prepare(summary, {}, std::nullopt);
        const double groups = double(summary.group_count());
        std::vector<PreviewProcessedRow> prepared;
        const bench::Peak prepare_peak = bench::measure_peak(
            [&] { prepared = prepare_preview_groups(data, summary, recipe, selected, "full"); });
        std::vector<PreviewProcessedRow> derived;
        const bench::Peak derive_peak
            = bench::measure_peak([&] { derived = subtract_baseline(prepared, prepared.front()); });
        DemoAnalysis analysis;
        const bench::Peak generate_peak = bench::measure_peak(
            [&] { analysis = generate_preview_aquagram(data, recipe, derived, selected); });
        const bench::Peak tables_peak
            = bench::measure_peak([&] { benchmark::DoNotOptimize(result_sheet(analysis)); });
        const auto ratio = [&](const bench::Peak &peak, double kept) {
            return peak.growth_mib / mib(3 * kept + per_scan);
        };
        const double line_bytes = 12 * sizeof(double);
        const std::pair<const char *, double> steps[] = {
            { "summary", ratio(summary_peak, 0) },
            { "prepare", ratio(prepare_peak, groups * row_bytes) },
            { "derive", ratio(derive_peak, groups * row_bytes) },
            { "generate", ratio(generate_peak, groups * line_bytes) },
            { "tables", ratio(tables_peak, groups * line_bytes) },
        };
        const bench::Peak *peaks[]
            = { &summary_peak, &prepare_peak, &derive_peak, &generate_peak, &tables_peak };
        for (size_t i = 0; i < std::size(steps); ++i) {
            state.counters[std::string(steps[i].first) + "_MB"] = peaks[i]->growth_mib;
            state.counters[std::string(steps[i].first) + "_ratio"] = steps[i].second;
            worst = std::max(worst, steps[i].second);
        }
    }
    state.counters["budget_ratio"] = worst;
}
BENCHMARK(BM_MemoryAfterReading)
    ->Args({ 2'000'000, 5 })
    ->Args({ 1'000'000, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_benchmarks(argc, argv);
}
