// Reads the 5,000 x 400 scale workbook (tools/make_scale_inputs.py) into a cell grid.
#include "io/xlsx_reader.h"
#include "util/error.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <cstdlib>
#include <sys/resource.h>

namespace {

void BM_read_xlsx_active_sheet(benchmark::State &state)
{
    const QString path = norvessa::bench::scale_file(state, "scale_5000x400.xlsx");
    if (path.isEmpty())
        return;
    qsizetype cells = 0;
    for (auto _ : state) {
        try {
            const norvessa::CellGrid grid = norvessa::read_xlsx_active_sheet(path);
            cells = 0;
            for (qsizetype r = 0; r < grid.row_count(); ++r)
                cells += grid.cell_count(r);
            benchmark::DoNotOptimize(cells);
        } catch (const norvessa::Error &e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["cells"] = double(cells);
    // Peak resident memory of the whole process; a read of the workbook dominates it.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_read_xlsx_active_sheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
