// Opening a measurement series of 10,000 MicroNIR .sam files (125 points each, 2,000 groups of
// five) in the real window, offscreen: from the request to the selection page filled and
// painted. A 16 ms timer runs meanwhile; the longest gap between its ticks is how long the GUI
// thread stood still at most.
#include "bench_window_support.h"
#include "series_folder.h"
#include "window/demo_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

using namespace norvessa;
using norvessa::bench::settle;

namespace {

constexpr int FILES = 10'000;


void BM_WindowOpenSeries10000Sam(benchmark::State &state)
{
    const QString folder = bench::sam_series_folder(FILES).path();
    DemoWindow w;
    w.resize(1400, 1000);
    w.show();
    settle();
    double longest_gap_ms = 0;
    for (auto _ : state) {
        QElapsedTimer since_tick;
        QTimer tick;
        tick.setInterval(16);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest_gap_ms = std::max(longest_gap_ms, since_tick.nsecsElapsed() / 1e6);
            since_tick.restart();
        });
        since_tick.start();
        tick.start();
        w.open_inputs({ folder });
        settle();
        longest_gap_ms = std::max(longest_gap_ms, since_tick.nsecsElapsed() / 1e6);
        tick.stop();
        if (w.current_page() != DemoWindow::SELECT)
            state.SkipWithError("the series did not open");
    }
    // The timer's own period is in every gap; what is beyond it is the GUI thread held up.
    state.counters["longest_gap_ms"] = longest_gap_ms;
}
BENCHMARK(BM_WindowOpenSeries10000Sam)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return bench::run_window_benchmarks(argc, argv);
}
