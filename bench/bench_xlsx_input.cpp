// Opening the scale workbooks (tools/make_scale_inputs.py) through the input dispatch, as the
// window does, with the peak memory of one open; and the sheet read into a grid of every
// cell, the reader's own stage.
#include "analysis/repeat_groups.h"
#include "bench_support.h"
#include "io/input.h"
#include "io/xlsx/xlsx_reader.h"
#include "util/error.h"

#include <benchmark/benchmark.h>

using namespace norvessa;

namespace {

// Read, validate and summarise the groups: everything before the window shows the table.
void open_xlsx(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    SpectralData data;
    bench::Peak peak;
    try {
        peak = bench::measure_peak([&] {
            data = load_demo_input(path);
            benchmark::DoNotOptimize(summarize_demo_repeats(data.sample_names));
        });
    } catch (const Error &e) {
        state.SkipWithError(e.what());
        return;
    }
    const double record_mib = double(data.y_data.size()) * 8 / (1 << 20);
    data = SpectralData();
    for (auto _ : state) {
        SpectralData opened = load_demo_input(path);
        DemoRepeatSummary summary = summarize_demo_repeats(opened.sample_names);
        benchmark::DoNotOptimize(summary.group_count());
    }
    state.counters["open_peak_MB"] = peak.growth_mib;
    state.counters["process_peak_MB"] = peak.process_mib;
    state.counters["matrix_MB"] = record_mib;
}

void read_sheet_grid(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    qsizetype cells = 0;
    for (auto _ : state) {
        try {
            const CellGrid grid = read_xlsx_active_sheet(path);
            cells = 0;
            for (qsizetype r = 0; r < grid.row_count(); ++r)
                cells += grid.cell_count(r);
            benchmark::DoNotOptimize(cells);
        } catch (const Error &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["cells"] = double(cells);
}

} // namespace

BENCHMARK_CAPTURE(open_xlsx, scale_5000x400, "scale_5000x400.xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_xlsx, scale_50000x400, "scale_50000x400.xlsx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(read_sheet_grid, scale_5000x400, "scale_5000x400.xlsx")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::run_benchmarks(argc, argv);
}
