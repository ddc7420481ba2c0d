// The processing page with 1,000 prepared rows of 400 wavelengths: filling the page, creating
// 1,000 differences against a baseline, Select all, the theme rebuild of the inputs list and
// single checks. Each action is timed with the refresh it causes and the events it posts.
#include "bench_window_support.h"
#include "config/settings.h"
#include "widgets/name_list.h"
#include "widgets/processed_rows_list.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"
#include "window/pages/processing_page.h"

#include <QListWidget>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace norvessa {

// Times actions on the processing page using rows built in memory, with no file read and no
// preprocessing run. The struct puts the rows straight into a window's state and wraps the
// window's own actions; each benchmark below builds its own window and drives it through those
// wrappers. The lists have to be filled before their items are used, and pending events are
// settled before each loop so that set-up is not counted. Inside the loop, settling is part of the
// measured time unless the timer is paused.
struct ProcessingPageTestAccess
{
    static constexpr int ROWS = 1000;
    static constexpr int POINTS = 400;

    // Gives a shown window with its rows in place but does not call populate_processing_lists
    // itself; callers use fill for that.
    static std::unique_ptr<DemoWindow> window_with_rows()
    {
        auto w = std::make_unique<DemoWindow>();
        w->resize(1400, 900);
        w->show();
        // An empty record goes in first because the next line writes through data_. Only the
        // wavelength axis is filled, with no spectra.
        w->data_ = SpectralData {};
        w->data_->x_vars = Vector::LinSpaced(POINTS, 900.0, 1700.0);
        for (int i = 0; i < ROWS; ++i) {
            PreviewProcessedRow row;
            // Padded to four digits: i = 0 gives "Group 0001" and i = 999 gives "Group 1000", so
            // names are unique and sort in row order.
            row.name = QStringLiteral("Group %1").arg(i + 1, 4, 10, QLatin1Char('0'));
            // The slope shrinks with i: row 0 runs from -1 to 1, row 500 from -0.5 to 0.5, so no
            // two rows hold the same values.
            row.values = Vector::LinSpaced(POINTS, -1.0 + i * 1e-3, 1.0 - i * 1e-3);
            row.set_source_groups({ row.name });
            row.set_formula(QStringLiteral("SNV (First overtone 1300–1600 nm) + standardization "
                                           "average (%1)")
                                .arg(row.name));
            row.repeat_count = 5;
            w->prepared_rows_.push_back(row);
        }
        w->processed_rows_ = w->prepared_rows_;
        w->set_page(DemoWindow::PROCESS);
        return w;
    }
    static void fill(DemoWindow &w) { w.populate_processing_lists(); }
    // Drops the derived rows and the checks of an earlier pass before refilling the lists. Without
    // it each pass would start with more rows than the one before.
    static void reset(DemoWindow &w)
    {
        w.processed_rows_ = w.prepared_rows_;
        w.checked_processed_names_.clear();
        w.populate_processing_lists();
        w.refresh_state();
    }
    static const ProcessingPage::Widgets &page(const DemoWindow &w)
    {
        return w.process_page->test_view();
    }
    // Signals are blocked for all items but the first, so the list reports one change instead of
    // 1,000. Item 0 must be unchecked beforehand, since setting a state it already has emits
    // nothing.
    static void check_every_operand(DemoWindow &w)
    {
        QListWidget *operands = page(w).prepared_rows_list;
        {
            const QSignalBlocker quiet(operands);
            for (int i = 1; i < operands->count(); ++i)
                operands->item(i)->setCheckState(Qt::Checked);
        }
        operands->item(0)->setCheckState(Qt::Checked); // one change, as a click
    }
    static void choose_baseline(DemoWindow &w, int row)
    {
        page(w).baseline_list->item(row)->setSelected(true);
    }
    // The operation is read from the page at the time of the call, so it must be chosen there
    // first.
    static void create(DemoWindow &w) { w.create_derived_row(w.process_page->operation()); }
    static void select_all(DemoWindow &w) { w.select_all_processed_rows(); }
    static void clear_selection(DemoWindow &w) { w.clear_processed_selection(); }
    static void rebuild_inputs(DemoWindow &w) { w.process_page->show_choice(); }
    static size_t row_count(const DemoWindow &w) { return w.processed_rows_.size(); }
};

} // namespace norvessa

namespace {

using namespace norvessa;
using Access = ProcessingPageTestAccess;

void BM_FillProcessingPage(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    bench::settle();

    for (auto _ : state) {
        Access::fill(*w);
        bench::settle();
    }
}
BENCHMARK(BM_FillProcessingPage)->Unit(benchmark::kMillisecond);

void BM_CreateSubtractionFor1000Operands(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::page(*w).operation_control->set_current(QStringLiteral("subtract"));
    Access::fill(*w);
    bench::settle();
    for (auto _ : state) {
        state.PauseTiming();
        // Reset comes first because it refills the lists in which the next two calls mark operands
        // and baseline.
        Access::reset(*w);
        Access::check_every_operand(*w);
        Access::choose_baseline(*w, 0);
        bench::settle();
        state.ResumeTiming();
        Access::create(*w);
        bench::settle();
    }
    // 1,000 restored rows plus 1,000 derived ones make 2,000. The total holds for any number of
    // passes only because each one starts with a reset.
    if (Access::row_count(*w) != 2u * Access::ROWS)
        state.SkipWithError("the subtraction did not add one row per operand");
}
BENCHMARK(BM_CreateSubtractionFor1000Operands)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::fill(*w);
    bench::settle();
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared with the timer paused, so each pass selects everything from an empty selection.
        Access::clear_selection(*w);
        bench::settle();
        state.ResumeTiming();
        Access::select_all(*w);
        bench::settle();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

// The inputs list rebuilt for a new theme's glyphs, with every row chosen.
void BM_ThemeRebuildOfInputsList(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::fill(*w);
    Access::select_all(*w);
    bench::settle();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        // Sets the theme in the settings instead of through the window's set_theme, which keeps
        // the timing to the inputs list.
        Settings().set_demo_theme(dark ? ThemeName::DARK : ThemeName::LIGHT);
        Access::rebuild_inputs(*w);
        bench::settle();
    }
    // The setting is not tied to this window, so light is put back after an odd number of passes
    // too.
    Settings().set_demo_theme(ThemeName::LIGHT);
}
BENCHMARK(BM_ThemeRebuildOfInputsList)->Unit(benchmark::kMillisecond);

// The whole theme switch of the window with the page full: glyphs, the inputs list rebuilt and
// every widget re-polished.
void BM_ThemeSwitchWithTheRowsShown(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::fill(*w);
    Access::select_all(*w);
    bench::settle();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        w->set_theme(dark ? ThemeName::DARK : ThemeName::LIGHT);
        bench::settle();
    }
    w->set_theme(ThemeName::LIGHT);
}
BENCHMARK(BM_ThemeSwitchWithTheRowsShown)->Unit(benchmark::kMillisecond);

// One click on a row checkbox and one operand check, among 1,000 rows.
void BM_ChooseOneRow(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::fill(*w);
    bench::settle();
    QListWidget *inputs = Access::page(*w).processed_rows_list;
    // Fetched once and clicked in every pass, so it is valid only while the list keeps its row
    // widgets.
    auto *row = qobject_cast<ProcessedRowWidget *>(inputs->itemWidget(inputs->item(1)));
    if (!row) {
        state.SkipWithError("no row widget");
        return;
    }
    for (auto _ : state) {
        // A click toggles the box, so passes alternate between choosing the row and dropping it.
        row->checkbox()->click();
        bench::settle();
    }
}
BENCHMARK(BM_ChooseOneRow)->Unit(benchmark::kMillisecond);

void BM_CheckOneOperand(benchmark::State &state)
{
    auto w = Access::window_with_rows();
    Access::fill(*w);
    bench::settle();
    QListWidgetItem *operand = Access::page(*w).prepared_rows_list->item(1);
    for (auto _ : state) {
        // Flips the current state, because setting the same one again would cause no change to
        // measure.
        operand->setCheckState(operand->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        bench::settle();
    }
}
BENCHMARK(BM_CheckOneOperand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
