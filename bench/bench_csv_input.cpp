// Opening the scale CSV tables through the input dispatch (read, validate, with the peak memory
// of one open; then also the group summary, the whole of opening), and the stages apart:
// decoding and splitting the cells, and parsing the vendor layout.
// Needs NORVESSA_SCALE_DIR with the files of tools/make_scale_inputs.py.
#include "analysis/repeat_groups.h"
#include "bench_support.h"
#include "io/csv/csv_reader.h"
#include "io/input.h"
#include "io/vendor_table.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace norvessa;

namespace {

void open_csv(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    double matrix_mib = 0;
    const bench::Peak peak = bench::measure_peak([&] {
        const SpectralData data = load_demo_input(path);
        matrix_mib = double(data.y_data.size()) * 8 / (1 << 20);
    });
    state.counters["open_peak_MB"] = peak.growth_mib;
    state.counters["matrix_MB"] = matrix_mib;
    for (auto _ : state) {
        SpectralData data = load_demo_input(path);
        benchmark::DoNotOptimize(data.y_data.data());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// What opening a table costs before the window shows it: read, validate, group summary.
void open_csv_and_group(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        SpectralData data = load_demo_input(path);
        DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
        benchmark::DoNotOptimize(summary.groups.data());
    }
}

void split_csv(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        CellGrid grid = read_csv_table(path);
        benchmark::DoNotOptimize(grid.row_count());
    }
}

void parse_table(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    const CellGrid grid = read_csv_table(path);
    for (auto _ : state) {
        SpectralData data = parse_vendor_spectral_table(grid, QStringLiteral("scale.csv"));
        benchmark::DoNotOptimize(data.y_data.data());
    }
}

} // namespace

BENCHMARK_CAPTURE(open_csv, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv, scale_20000x125, "scale_20000x125.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv, scale_50000x400, "scale_50000x400.csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(open_csv_and_group, scale_5000x400, "scale_5000x400.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv_and_group, scale_20000x125, "scale_20000x125.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(split_csv, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse_table, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::run_benchmarks(argc, argv);
}
