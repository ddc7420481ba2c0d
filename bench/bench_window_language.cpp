// A language switch on a window whose results page shows 100 lines: every page re-texted, the
// info buttons, and (second case) the open settings dialog kept in step.
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "bench_window_support.h"
#include "dialogs/settings_dialog.h"
#include "window/demo_window.h"
#include "window/pages/selection_page.h"

#include <cmath>
#include <random>

namespace norvessa {

// Fills the window's workflow state as Continue and row choice would, then generates.
struct LanguageTestAccess
{
    // Throws std::runtime_error when the recipe cannot be loaded, before any of the window's state
    // has been touched; switch_language turns that into a skipped benchmark.
    static void show_result(DemoWindow &w, const SpectralData &data, int lines)
    {
        const std::optional<DemoRecipe> recipe = load_demo_recipe();
        if (!recipe)
            throw std::runtime_error("the bundled recipe is missing");
        w.data_ = data;
        w.repeat_summary_ = summarize_demo_repeats(data.sample_names);
        w.source_path_ = QStringLiteral("bench_100_groups.csv");
        w.populate_loaded_view();
        // The summary is dereferenced here, so it has to be assigned before this call.
        w.loaded_page->show_groups(*w.repeat_summary_);
        QStringList groups;
        for (int g = 0; g < lines; ++g)
            groups << QStringLiteral("Group%1").arg(g + 1);
        w.selected_group_names_ = groups;
        w.prepared_rows_ = prepare_preview_groups(data, *recipe, groups, "first_overtone");
        w.processed_rows_ = w.prepared_rows_;
        // Checks each row by name, so that all 100 lines are chosen when generate runs.
        for (const PreviewProcessedRow &row : w.processed_rows_)
            w.checked_processed_names_.insert(row.name);
        w.populate_processing_lists();
        w.refresh_state();
        w.generate();
        w.refresh_state();
    }
    static void open_settings(DemoWindow &w) { w.open_settings_dialog(); }
};

} // namespace norvessa

namespace {

using namespace norvessa;

constexpr int LINES = 100;

// Body of both benchmarks. The window, its result and the optional dialog are set up before the
// loop, so only the switches are timed.
void switch_language(benchmark::State &state, bool with_settings_dialog)
{
    DemoWindow w;
    w.resize(1060, 720);
    w.show();
    bench::settle();
    try {
        LanguageTestAccess::show_result(w, bench::bench_groups(LINES, 100, QStringLiteral("bench_100_groups.csv")), LINES);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    // A window on another page is still measured; the label marks the figure as not comparable.
    if (w.current_page() != DemoWindow::RESULTS)
        state.SetLabel("results page not built yet: shell and info buttons only");
    if (with_settings_dialog)
        LanguageTestAccess::open_settings(w);
    bench::settle();

    // Flipped before use: pass 1 asks for Japanese, pass 2 for English, so no two passes in a row
    // ask for the same language.
    bool japanese = false;
    for (auto _ : state) {
        japanese = !japanese;
        w.apply_language(japanese ? QStringLiteral("Japanese") : QStringLiteral("English"));
        // Inside the timing, so the events the switch posts count towards it.
        bench::settle();
    }
    // An odd number of passes ends in Japanese; this returns to English whatever the count.
    w.apply_language(QStringLiteral("English"));
}

void BM_SwitchLanguage(benchmark::State &state)
{
    switch_language(state, false);
}
BENCHMARK(BM_SwitchLanguage)->Unit(benchmark::kMillisecond);

void BM_SwitchLanguageWithSettingsOpen(benchmark::State &state)
{
    switch_language(state, true);
}
BENCHMARK(BM_SwitchLanguageWithSettingsOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
