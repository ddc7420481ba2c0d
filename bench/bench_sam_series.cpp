// Opening a measurement series: 10,000 MicroNIR .sam files of 125 points each in one folder,
// written once and so read from a warm page cache, to a ready record (listing, natural order,
// parallel reads, the shared axis, validation). Beside it, in the same run and interleaved with
// it, `cat` over the same files: the floor any reader of these files stands on. The counters
// give both medians and their ratio.
#include "bench_support.h"
#include "io/input.h"
#include "series_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace norvessa;

namespace {

constexpr int FILES = 10'000;


double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_OpenSeries10000Sam(benchmark::State &state)
{
    const QString folder = bench::sam_series_folder(FILES).path();
    const std::string cat
        = "cd '" + folder.toStdString() + "' && cat -- *.sam > /dev/null";
    // Memory follows the values kept (10,000 x 125 doubles), not the files read.
    const bench::Peak peak = bench::measure_peak([&] { load_demo_inputs({ folder }); });
    state.counters["open_peak_MB"] = peak.growth_mib;
    state.counters["matrix_MB"] = double(FILES) * 125 * 8 / (1 << 20);
    std::vector<double> open_s, cat_s;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SpectralData data = load_demo_inputs({ folder });
        open_s.push_back(seconds_since(start));
        benchmark::DoNotOptimize(data.y_data.data());
        if (data.y_data.rows() != FILES)
            state.SkipWithError("the series did not open whole");
        state.PauseTiming();
        const auto cat_start = std::chrono::steady_clock::now();
        if (std::system(cat.c_str()) != 0)
            state.SkipWithError("cat failed");
        cat_s.push_back(seconds_since(cat_start));
        state.ResumeTiming();
    }
    state.counters["open_ms"] = median(open_s) * 1e3;
    state.counters["cat_ms"] = median(cat_s) * 1e3;
    state.counters["x_cat"] = median(open_s) / median(cat_s);
}
BENCHMARK(BM_OpenSeries10000Sam)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_benchmarks(argc, argv);
}
