// The results page with 1,000 plotted rows: Generate up to the chart shown with its legend,
// showing the overall-mean table, copying it, exporting CSV and XLSX, one chart repaint at
// 1000 x 800 and a hover update.
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "bench_window_support.h"
#include "chart/aquagram_chart.h"
#include "dialogs/overall_mean_dialog.h"
#include "window/demo_window.h"
#include "window/pages/results_page.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <cmath>
#include <random>

namespace norvessa {

// Fills the window's workflow state as Continue and row choice would.
struct ResultsPageTestAccess
{
    static void choose_rows(DemoWindow &w, const SpectralData &data, int lines)
    {
        const std::optional<DemoRecipe> recipe = load_demo_recipe();
        if (!recipe)
            throw std::runtime_error("the bundled recipe is missing");
        w.data_ = data;
        w.repeat_summary_ = summarize_demo_repeats(data.sample_names);
        w.source_path_ = QStringLiteral("bench_1000_groups.csv");
        QStringList groups;
        for (int g = 0; g < lines; ++g)
            groups << QStringLiteral("Group%1").arg(g + 1);
        w.selected_group_names_ = groups;
        w.prepared_rows_ = prepare_preview_groups(data, *recipe, groups, "first_overtone");
        w.processed_rows_ = w.prepared_rows_;
        for (const PreviewProcessedRow &row : w.processed_rows_)
            w.checked_processed_names_.insert(row.name);
        w.refresh_state();
    }
    static void generate(DemoWindow &w) { w.generate(); }
    static void show_table(DemoWindow &w) { w.show_overall_mean_table(); }
    static bool export_to_path(DemoWindow &w, const char *extension, const QString &path)
    {
        return w.export_to_path(QString::fromLatin1(extension), path);
    }
    static DemoAquagramChart *chart(DemoWindow &w) { return w.results_page->test_view().chart; }
};

} // namespace norvessa

namespace {

using namespace norvessa;
using Access = ResultsPageTestAccess;

constexpr int LINES = 1000;

// One window for every case, its rows chosen once (Continue itself is not timed here).
DemoWindow *window_with_rows(benchmark::State &state)
{
    static DemoWindow *window = [] {
        auto *w = new DemoWindow;
        w->resize(1400, 1000);
        w->show();
        bench::settle();
        Access::choose_rows(*w, bench::bench_groups(LINES, 1000, QStringLiteral("bench_1000_groups.csv")), LINES);
        bench::settle();
        return w;
    }();
    return window;
}

DemoWindow *window_with_result(benchmark::State &state)
{
    DemoWindow *w = window_with_rows(state);
    if (!Access::chart(*w)) {
        Access::generate(*w);
        bench::settle();
    }
    if (w->current_page() != DemoWindow::RESULTS)
        state.SkipWithError("generation did not reach the results page");
    return w;
}

void BM_Generate1000Rows(benchmark::State &state)
{
    DemoWindow *w = window_with_rows(state);
    for (auto _ : state) {
        Access::generate(*w);
        bench::settle();
    }
    if (w->current_page() != DemoWindow::RESULTS)
        state.SkipWithError("generation did not reach the results page");
}
BENCHMARK(BM_Generate1000Rows)->Unit(benchmark::kMillisecond);

// The same with the window's painting held back: the page's own work (chart widget, the
// legend's 1,000 entries laid out, table, provenance, layout), apart from drawing the lines.
void BM_Generate1000RowsUnpainted(benchmark::State &state)
{
    DemoWindow *w = window_with_rows(state);
    w->setUpdatesEnabled(false);
    for (auto _ : state) {
        Access::generate(*w);
        bench::settle();
    }
    w->setUpdatesEnabled(true);
    bench::settle();
}
BENCHMARK(BM_Generate1000RowsUnpainted)->Unit(benchmark::kMillisecond);

void BM_ShowTable(benchmark::State &state)
{
    DemoWindow *w = window_with_result(state);
    for (auto _ : state) {
        Access::show_table(*w);
        bench::settle();
        state.PauseTiming();
        w->overall_mean_dialog->hide();
        bench::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowTable)->Unit(benchmark::kMillisecond);

void BM_CopyTable(benchmark::State &state)
{
    DemoWindow *w = window_with_result(state);
    for (auto _ : state) {
        w->overall_mean_dialog->copy_table();
        bench::settle();
    }
}
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond);

void export_format(benchmark::State &state, const char *extension)
{
    DemoWindow *w = window_with_result(state);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.") + QLatin1String(extension));
    for (auto _ : state) {
        if (!Access::export_to_path(*w, extension, path))
            state.SkipWithError("export failed");
        bench::settle();
    }
}
BENCHMARK_CAPTURE(export_format, csv, "csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(export_format, xlsx, "xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(export_format, png, "png")->Unit(benchmark::kMillisecond);

// The chart alone at 1000 x 800 with every line: a repaint of the picture it keeps, a repaint
// after a zoom step (everything drawn again), and a pointer move that changes the hovered point.
// The chart draws its lines on several threads, so CPU is the whole process's.
DemoAquagramChart *standalone_chart(benchmark::State &state)
{
    static DemoAquagramChart *chart = nullptr;
    if (!chart) {
        DemoWindow *w = window_with_result(state);
        chart = new DemoAquagramChart(Access::chart(*w)->analysis(), QColor("#ffffff"), 100);
        chart->resize(1000, 800);
        chart->show();
        bench::settle();
    }
    return chart;
}

void BM_ChartRepaint1000Lines(benchmark::State &state)
{
    DemoAquagramChart *chart = standalone_chart(state);
    for (auto _ : state)
        chart->repaint();
}
BENCHMARK(BM_ChartRepaint1000Lines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Zoom steps in and out, each repainted: everything is drawn again every time.
void redraw_after_zoom_steps(benchmark::State &state, DemoAquagramChart *chart)
{
    int i = 0;
    for (auto _ : state) {
        i++ % 2 ? chart->zoom_out() : chart->zoom_in();
        chart->repaint();
    }
    if (i % 2)
        chart->zoom_out();
    chart->repaint();
}

void BM_ChartRedraw1000Lines(benchmark::State &state)
{
    redraw_after_zoom_steps(state, standalone_chart(state));
}
BENCHMARK(BM_ChartRedraw1000Lines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// 100 of those lines with their interval bands (each ±0.2 around the line, which is what the
// drawing costs whatever the numbers), a redraw after a zoom step as above.
void BM_ChartRedraw100LinesWithBands(benchmark::State &state)
{
    static DemoAquagramChart *chart = nullptr;
    if (!chart) {
        DemoAnalysis analysis = Access::chart(*window_with_result(state))->analysis();
        analysis.data.conservativeResize(100, Eigen::NoChange);
        analysis.group_names = analysis.group_names.mid(0, 100);
        analysis.group_repeat_counts.resize(100);
        analysis.processed_formulas.resize(100);
        auto intervals = std::make_shared<IntervalResult>();
        for (Eigen::Index line = 0; line < 100; ++line) {
            LineInterval band;
            band.available = true;
            band.lower = analysis.data.row(line).transpose().array() - 0.2;
            band.upper = analysis.data.row(line).transpose().array() + 0.2;
            band.significant.assign(12, line % 5 == 0);
            intervals->lines.push_back(band);
        }
        chart = new DemoAquagramChart(analysis, QColor("#ffffff"), 100);
        chart->set_intervals(intervals);
        chart->resize(1000, 800);
        chart->show();
        bench::settle();
    }
    redraw_after_zoom_steps(state, chart);
}
BENCHMARK(BM_ChartRedraw100LinesWithBands)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ChartHoverUpdate(benchmark::State &state)
{
    DemoAquagramChart *chart = standalone_chart(state);
    // Two points of the first line on different axes, so every move changes the card.
    const ChartLayout layout
        = chart_layout(QRectF(chart->rect()), chart->analysis(), chart->view_state());
    const QPointF points[] = { layout.line_points(0)[0], layout.line_points(0)[3] };
    int i = 0;
    for (auto _ : state) {
        const QPointF at = points[i++ % 2];
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        bench::settle(); // paints what the move asked to repaint, as the event loop would
    }
    if (!chart->hover())
        state.SkipWithError("the pointer found no line");
}
BENCHMARK(BM_ChartHoverUpdate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
