// A theme switch and a text-scale switch on the real window, offscreen, including the re-polish
// and the layout and repaint they cause. Goal: ≤ 100 ms each (a text-scale change ≤ 150 ms).
//
// "Bare" is the window as it opens with the first bundled workbook. "Busy" adds a results-like
// page in the stack: a chart panel with 100 legend buttons and a 5,000-entry group list with
// check boxes, the most a theme change has to restyle on a real session.
#include "bench_window_support.h"

#include "config/theme_names.h"
#include "io/input.h"
#include "window/demo_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

using namespace norvessa;

std::unique_ptr<DemoWindow> make_window(bool busy)
{
    auto window = std::make_unique<DemoWindow>();
    window->open_input(bundled_demo_path(QStringLiteral("demo_1")));
    if (busy) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *panel = new QFrame(page);
        panel->setObjectName(QStringLiteral("demoChartPanel"));
        auto *legend = new QHBoxLayout(panel);
        for (int i = 0; i < 100; ++i) {
            auto *button = new QToolButton(panel);
            button->setObjectName(QStringLiteral("demoLegendButton"));
            button->setCheckable(true);
            button->setChecked(i % 3 != 0);
            button->setProperty("hidden", i % 3 == 0 ? "true" : "false");
            button->setText(QStringLiteral("● Line %1").arg(i + 1));
            legend->addWidget(button);
        }
        layout->addWidget(panel);
        auto *list = new QListWidget(page);
        list->setObjectName(QStringLiteral("demoGroupSelectionList"));
        list->setProperty("cardsMode", "false");
        for (int i = 0; i < 5000; ++i) {
            auto *item = new QListWidgetItem(QStringLiteral("Group%1  ·  5 scans").arg(i + 1), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(i % 2 ? Qt::Checked : Qt::Unchecked);
        }
        layout->addWidget(list);
        window->page_stack->addWidget(page);
        window->page_stack->setCurrentWidget(page);
    }
    window->resize(1400, 900);
    window->show();
    bench::settle();
    return window;
}

void BM_ThemeSwitch(benchmark::State &state)
{
    auto window = make_window(state.range(0) != 0);
    const ThemeName themes[] = { ThemeName::DARK, ThemeName::AQUA, ThemeName::LIGHT };
    int next = 0;
    for (auto _ : state) {
        window->set_theme(themes[next++ % 3]);
        window->repaint();
        bench::settle();
    }
}
BENCHMARK(BM_ThemeSwitch)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextScaleSwitch(benchmark::State &state)
{
    auto window = make_window(state.range(0) != 0);
    const int scales[] = { 200, 90, 150, 100 };
    int next = 0;
    for (auto _ : state) {
        window->set_font_scale(scales[next++ % 4]);
        window->repaint();
        bench::settle();
    }
}
BENCHMARK(BM_TextScaleSwitch)->ArgName("busy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
