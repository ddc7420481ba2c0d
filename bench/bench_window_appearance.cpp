// A theme switch and a text-scale switch on the real window, offscreen, including the re-polish,
// the glyph repaint, the rows-list rebuild and the layout and repaint they cause.
// Goals: a theme switch ≤ 100 ms, a text-scale change ≤ 150 ms, with the results page showing
// 100 lines (and the processing page holding their 100 rows).
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "bench_window_support.h"
#include "window/demo_window.h"
#include "window/pages/selection_page.h"

#include <cmath>
#include <random>

namespace norvessa {

// Fills the window's workflow state as Continue and the row choice would, then generates.
struct AppearanceTestAccess
{
    static void show_result(DemoWindow &w, const SpectralData &data, int lines)
    {
        const std::optional<DemoRecipe> recipe = load_demo_recipe();
        if (!recipe)
            throw std::runtime_error("the bundled recipe is missing");
        w.data_ = data;
        w.repeat_summary_ = summarize_demo_repeats(data.sample_names);
        w.source_path_ = QStringLiteral("bench_100_groups.csv");
        w.populate_loaded_view();
        w.loaded_page->show_groups(*w.repeat_summary_);
        QStringList groups;
        for (int g = 0; g < lines; ++g)
            groups << QStringLiteral("Group%1").arg(g + 1);
        w.selected_group_names_ = groups;
        w.prepared_rows_ = prepare_preview_groups(data, *recipe, groups, "first_overtone");
        w.processed_rows_ = w.prepared_rows_;
        for (const PreviewProcessedRow &row : w.processed_rows_)
            w.checked_processed_names_.insert(row.name);
        w.populate_processing_lists();
        w.refresh_state();
        w.generate();
        w.refresh_state();
    }
};

} // namespace norvessa

namespace {

using namespace norvessa;

constexpr int LINES = 100;

// Lets the window finish an action as the event loop would, including the deletion of the widgets
// a rebuilt list left behind (processEvents alone leaves deferred deletions queued).
void finish()
{
    bench::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window as it opens (range 0), or showing a 100-line result (range 1).
std::unique_ptr<DemoWindow> make_window(benchmark::State &state)
{
    auto w = std::make_unique<DemoWindow>();
    w->resize(1400, 900);
    w->show();
    bench::settle();
    if (state.range(0) != 0) {
        AppearanceTestAccess::show_result(*w, bench::bench_groups(LINES, 100, QStringLiteral("bench_100_groups.csv")), LINES);
        if (w->current_page() != DemoWindow::RESULTS)
            state.SkipWithError("the result did not show");
    }
    bench::settle();
    return w;
}

void BM_ThemeSwitch(benchmark::State &state)
{
    auto w = make_window(state);
    const ThemeName themes[] = { ThemeName::DARK, ThemeName::AQUA, ThemeName::LIGHT };
    int next = 0;
    for (auto _ : state) {
        w->set_theme(themes[next++ % 3]);
        w->repaint();
        finish();
    }
}
BENCHMARK(BM_ThemeSwitch)
    ->ArgName("results_100_lines")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_TextScaleSwitch(benchmark::State &state)
{
    auto w = make_window(state);
    const int scales[] = { 200, 90, 150, 100 };
    int next = 0;
    for (auto _ : state) {
        w->set_font_scale(scales[next++ % 4]);
        w->repaint();
        finish();
    }
    w->set_font_scale(100);
}
BENCHMARK(BM_TextScaleSwitch)
    ->ArgName("results_100_lines")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
