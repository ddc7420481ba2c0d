// The prepared-spectra dialog with 1,000 plotted lines over 400 wavelengths: opening it from the
// results page (first paint included), a wheel step while the wheel turns and a full redraw once
// it pauses, a repaint of the picture it keeps, a pointer move that changes the hovered line, and
// the lines alone.
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "bench_window_support.h"
#include "chart/spectra_chart.h"
#include "dialogs/spectra_dialog.h"
#include "render/spectra_lines.h"
#include "window/demo_window.h"
#include "window/pages/results_page.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <random>

namespace norvessa {

struct ResultsPageTestAccess
{
    static void choose_rows(DemoWindow &w, const SpectralData &data)
    {
        const std::optional<DemoRecipe> recipe = load_demo_recipe();
        if (!recipe)
            throw std::runtime_error("the bundled recipe is missing");
        w.data_ = data;
        w.repeat_summary_ = summarize_demo_repeats(data.sample_names);
        w.source_path_ = QStringLiteral("bench_spectra.csv");
        w.selected_group_names_ << w.repeat_summary_->group_names();
        w.prepared_rows_ = prepare_preview_groups(data, *recipe, w.selected_group_names_, "first_overtone");
        w.processed_rows_ = w.prepared_rows_;
        for (const PreviewProcessedRow &row : w.processed_rows_)
            w.checked_processed_names_.insert(row.name);
        w.refresh_state();
    }
    static void generate(DemoWindow &w) { w.generate(); }
};

} // namespace norvessa

namespace {

using namespace norvessa;

constexpr int LINES = 1000;
constexpr int POINTS = 400;

// 1,000 groups of two scans over 400 channels, 1000–1798 nm. Each group has a water band of its
// own (centre, width, height) and a baseline slope; its scans add an offset and a little noise.
// After SNV and standardisation the lines are smooth curves that cross each other, as the
// prepared rows of distinct samples are.
SpectralData spectra_input()
{
    SpectralData data;
    data.x_vars = Vector::LinSpaced(POINTS, 1000.0, 1798.0);
    std::mt19937_64 rng(400);
    std::uniform_real_distribution<double> centre(1420.0, 1480.0), width(45.0, 75.0),
        height(0.8, 1.2), slope(-0.0003, 0.0003);
    std::normal_distribution<double> offset(0.0, 0.05), noise(0.0, 0.0005);
    data.y_data.resize(2 * LINES, POINTS);
    for (int g = 0; g < LINES; ++g) {
        const double c0 = centre(rng), w0 = width(rng), h0 = height(rng), s0 = slope(rng);
        for (int repeat = 0; repeat < 2; ++repeat) {
            const int r = 2 * g + repeat;
            const double o = offset(rng);
            for (int c = 0; c < POINTS; ++c) {
                const double x = data.x_vars[c];
                data.y_data(r, c) = o + s0 * (x - 1000.0)
                    + h0 * std::exp(-std::pow((x - c0) / w0, 2)) + noise(rng);
            }
            data.sample_names << QStringLiteral("Group%1-%2").arg(g + 1).arg(repeat + 1);
        }
    }
    data.t_meta.source_name = QStringLiteral("bench_spectra.csv");
    return data;
}

DemoWindow *window_with_result(benchmark::State &state)
{
    static DemoWindow *window = [] {
        auto *w = new DemoWindow;
        w->resize(1400, 1000);
        w->show();
        bench::settle();
        ResultsPageTestAccess::choose_rows(*w, spectra_input());
        ResultsPageTestAccess::generate(*w);
        bench::settle();
        w->spectra_dialog->resize(1000, 700);
        return w;
    }();
    if (window->current_page() != DemoWindow::RESULTS || window->spectra_dialog->chart->data().lines.size() != size_t(LINES))
        state.SkipWithError("the result does not hold 1,000 lines");
    return window;
}

// Pressing "View spectra" until the dialog has painted its chart of every line.
void BM_SpectraDialogOpen1000x400(benchmark::State &state)
{
    DemoWindow *w = window_with_result(state);
    SpectraDialog *dialog = w->spectra_dialog;
    for (auto _ : state) {
        state.PauseTiming();
        dialog->hide();
        // A new result: nothing kept from the last opening.
        dialog->chart->set_font_scale(dialog->chart->font_scale() == 100 ? 110 : 100);
        bench::settle();
        state.ResumeTiming();
        w->results_page->test_view().view_spectra_button->click();
        dialog->chart->repaint();
        bench::settle();
    }
    dialog->hide();
}
BENCHMARK(BM_SpectraDialogOpen1000x400)->Unit(benchmark::kMillisecond);

SpectraChart *shown_chart(benchmark::State &state)
{
    DemoWindow *w = window_with_result(state);
    w->spectra_dialog->show();
    bench::settle();
    return w->spectra_dialog->chart;
}

// A wheel step in or out around the middle of the plot and the repaint it causes, while the
// wheel turns (the last drawing of the lines stretched to the view), and once it pauses (every
// line drawn anew for the view, as after a new result).
void wheel_steps(benchmark::State &state, SpectraChart *chart, bool settled)
{
    const QPointF at = chart->plot_rect().center();
    int i = 0;
    for (auto _ : state) {
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, i++ % 2 ? -120 : 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart, &wheel);
        if (settled)
            chart->finish_interaction();
        chart->repaint();
    }
    chart->finish_interaction();
    chart->reset_view();
    chart->repaint();
}
void spectra_wheel_steps(benchmark::State &state, bool settled)
{
    wheel_steps(state, shown_chart(state), settled);
}
void BM_SpectraWheelFrame1000x400(benchmark::State &state)
{
    spectra_wheel_steps(state, false);
}
void BM_SpectraRedraw1000x400(benchmark::State &state)
{
    spectra_wheel_steps(state, true);
}
BENCHMARK(BM_SpectraWheelFrame1000x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectraRedraw1000x400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SpectraRepaint1000x400(benchmark::State &state)
{
    SpectraChart *chart = shown_chart(state);
    for (auto _ : state)
        chart->repaint();
}
BENCHMARK(BM_SpectraRepaint1000x400)->Unit(benchmark::kMillisecond);

void BM_SpectraHover1000x400(benchmark::State &state)
{
    SpectraChart *chart = shown_chart(state);
    const QRectF plot = chart->plot_rect();
    const QPointF points[] = { plot.center() - QPointF(0, plot.height() / 4),
        plot.center() + QPointF(40, plot.height() / 4) };
    int i = 0;
    for (auto _ : state) {
        const QPointF at = points[i++ % 2];
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        chart->repaint();
    }
}
BENCHMARK(BM_SpectraHover1000x400)->Unit(benchmark::kMillisecond);

// The lines alone over the plot, as one redraw draws them.
void BM_SpectraLines1000x400(benchmark::State &state)
{
    SpectraChart *chart = shown_chart(state);
    const QRectF plot = chart->plot_rect();
    const SpectraChartData &data = chart->data();
    const auto [low, high] = chart->value_range();
    const int width = int(plot.width()), height = int(plot.height());
    const int n = int(data.wavelengths.size());
    std::vector<QPointF> points(data.lines.size() * size_t(n));
    std::vector<OpenLine> lines;
    for (size_t l = 0; l < data.lines.size(); ++l) {
        for (int i = 0; i < n; ++i)
            points[l * n + i] = QPointF((data.wavelengths[i] - data.wavelengths[0])
                    / (data.wavelengths[n - 1] - data.wavelengths[0]) * width,
                height - (data.lines[l].values[i] - low) / (high - low) * height);
        lines.push_back({ points.data() + l * n, n, data.lines[l].color.rgb() });
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        draw_open_lines(image, lines, SpectraChart::LINE_WIDTH);
    }
}
BENCHMARK(BM_SpectraLines1000x400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// 5,000 scans behind 100 lines (50 each) over 400 wavelengths in the dialog's chart, at the
// Raw stage with "Show scans": a wheel step once the wheel pauses, every scan and line drawn
// anew for the view.
SpectraChart *scans_chart()
{
    static SpectraChart *chart = [] {
        constexpr int SCAN_LINES = 100, PER_LINE = 50;
        SpectraChartData data;
        data.wavelengths = Vector::LinSpaced(POINTS, 1000.0, 1798.0);
        data.stage = SpectraStage::Raw;
        std::mt19937_64 rng(5000);
        std::uniform_real_distribution<double> centre(1420.0, 1480.0), height(0.8, 1.2);
        std::normal_distribution<double> offset(0.0, 0.05), noise(0.0, 0.002);
        const char *colours[] = { "#0070c0", "#b06f00", "#b4236b", "#16824f", "#7357a8" };
        for (int l = 0; l < SCAN_LINES; ++l) {
            const double c0 = centre(rng), h0 = height(rng);
            Vector mean(POINTS);
            for (int c = 0; c < POINTS; ++c)
                mean[c] = h0 * std::exp(-std::pow((data.wavelengths[c] - c0) / 60.0, 2));
            Vector sum = Vector::Zero(POINTS);
            for (int k = 0; k < PER_LINE; ++k) {
                Vector scan = mean.array() + offset(rng);
                for (int c = 0; c < POINTS; ++c)
                    scan[c] += noise(rng);
                sum += scan;
                data.scans.push_back({ QStringLiteral("Scan%1-%2").arg(l + 1).arg(k + 1), l, scan });
            }
            data.lines.push_back({ QStringLiteral("Line%1").arg(l + 1),
                QColor(QLatin1String(colours[l % 5])), sum / PER_LINE, Vector() });
        }
        auto *c = new SpectraChart;
        c->resize(1000, 560);
        c->set_data(std::move(data));
        c->show();
        bench::settle();
        return c;
    }();
    return chart;
}

void BM_SpectraScans5000x400(benchmark::State &state)
{
    SpectraChart *chart = scans_chart();
    if (chart->data().scans.size() != 5000)
        state.SkipWithError("the chart does not hold 5,000 scans");
    wheel_steps(state, chart, true);
}
BENCHMARK(BM_SpectraScans5000x400)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
