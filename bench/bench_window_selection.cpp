// The selection page's actions on an input of 5,000 sample groups, each timed with the refresh
// it causes and the layout and painting it queues: fill, sort, view switch, Select all and
// Clear selection, a box drag across about 500 entries, and Continue with every group; and the
// fill and Select all on a million groups.
#include "analysis/preprocessing.h"
#include "bench_window_support.h"
#include "widgets/group_list_model.h"
#include "widgets/group_selection_list.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"
#include "window/pages/selection_page.h"

#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

namespace norvessa {

// The page's private steps that no single button reaches on its own.
struct SelectionPageTestAccess
{
    static void fill(DemoWindow &w) { w.loaded_page->show_groups(*w.repeat_summary_); }
    static size_t prepared_count(const DemoWindow &w) { return w.prepared_rows_.size(); }
    // Continue's core step alone, for telling it apart from the pages it fills.
    static size_t prepare(const DemoWindow &w, const QStringList &names)
    {
        return prepare_preview_groups(*w.data_, *w.recipe_, names, QStringLiteral("first_overtone"))
            .size();
    }
    static void fill_processing_page(DemoWindow &w) { w.populate_processing_lists(); }
};

} // namespace norvessa

using namespace norvessa;
using norvessa::bench::settle;

namespace {

const SelectionPage::Widgets &selection_view(const DemoWindow &w)
{
    return w.loaded_page->test_view();
}

constexpr int GROUPS = 5000;
constexpr int REPEATS = 2;
// A desktop window, and one big enough that about 500 cards show at once for the box drag.
constexpr QSize DESK(1400, 1000);
constexpr QSize WALL(3800, 2000);

// 5,000 groups of two scans over 1100-1700 nm in 5 nm steps. The names mix case and are not
// in name order, so sorting has work to do.
QString write_groups_table(const QTemporaryDir &dir)
{
    static const char *const stems[] = { "Stone", "leaf", "WATER", "Quartz", "basalt" };
    QByteArray text = "Sample";
    for (int nm = 1100; nm <= 1700; nm += 5)
        text += ',' + QByteArray::number(nm);
    text += '\n';
    for (int g = 0; g < GROUPS; ++g) {
        const int number = (g * 7919) % GROUPS; // a fixed shuffle of 0..4999
        const QByteArray name = QByteArray(stems[g % 5]) + QByteArray::number(number);
        for (int r = 1; r <= REPEATS; ++r) {
            text += name + '-' + QByteArray::number(r);
            const int row = g * REPEATS + r;
            for (int nm = 1100, col = 0; nm <= 1700; nm += 5, ++col)
                text += ','
                    + QByteArray::number(0.5 + 0.3 * std::sin(col * 0.05 + row * 0.7), 'g', 12);
            text += '\n';
        }
    }
    const QString path = dir.filePath(QStringLiteral("groups_5000.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A window with `path` opened, shown offscreen. Never deleted: the fixtures holding it are
// statics, which outlive the application object, and a window must not.
DemoWindow *window_with_input(const QString &path)
{
    auto *window = new DemoWindow;
    window->resize(DESK);
    window->show();
    window->open_input(path);
    settle();
    return window;
}

// One window with the table opened, shown offscreen, shared by the benchmarks.
struct Fixture
{
    Fixture()
    {
        path = write_groups_table(dir);
        window = window_with_input(path);
    }
    QTemporaryDir dir;
    QString path;
    DemoWindow *window = nullptr;
};

Fixture &fixture()
{
    static Fixture shared;
    return shared;
}

int checked_count(const DemoWindow &w)
{
    int count = 0;
    for (int row = 0; row < selection_view(w).group_selection_list->count(); ++row)
        count += selection_view(w).group_selection_list->is_checked(row);
    return count;
}

void reset_page(DemoWindow &w, QSize size = DESK)
{
    w.resize(size);
    w.navigate_rail(1);
    selection_view(w).sort_control->set_current(QStringLiteral("original"));
    selection_view(w).view_control->set_current(QStringLiteral("cards"));
    selection_view(w).clear_selection_button->click();
    settle();
}

void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_Fill(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    for (auto _ : state) {
        SelectionPageTestAccess::fill(w);
        w.refresh_state();
        settle();
    }
    state.counters["entries"] = selection_view(w).group_selection_list->count();
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

void BM_SortSwitch(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    bool by_name = false;
    for (auto _ : state) {
        by_name = !by_name;
        selection_view(w).sort_control->set_current(by_name ? QStringLiteral("name") : QStringLiteral("original"));
        settle();
    }
}
BENCHMARK(BM_SortSwitch)->Unit(benchmark::kMillisecond);

void BM_ViewSwitch(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    bool list = false;
    for (auto _ : state) {
        list = !list;
        selection_view(w).view_control->set_current(list ? QStringLiteral("list") : QStringLiteral("cards"));
        settle();
    }
}
BENCHMARK(BM_ViewSwitch)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    for (auto _ : state) {
        selection_view(w).select_all_button->click();
        settle();
        state.PauseTiming();
        selection_view(w).clear_selection_button->click();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_ClearSelection(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    for (auto _ : state) {
        state.PauseTiming();
        selection_view(w).select_all_button->click();
        settle();
        state.ResumeTiming();
        selection_view(w).clear_selection_button->click();
        settle();
    }
}
BENCHMARK(BM_ClearSelection)->Unit(benchmark::kMillisecond);

// Press, two moves and a release on the viewport, as the mouse sends them, from the first
// card's centre to the bottom right of the visible part.
void BM_BoxDrag(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w, WALL);
    QWidget *viewport = selection_view(w).group_selection_list->viewport();
    const QPoint from = selection_view(w).group_selection_list->entry_rect(0).center();
    const QPoint to(viewport->width() - 2, viewport->height() - 2);
    int checked = 0;
    // unpainted:1 leaves the viewport's painting out, to tell the gesture from the repaint.
    if (state.range(0))
        viewport->setUpdatesEnabled(false);
    for (auto _ : state) {
        mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
        settle();
        state.PauseTiming();
        checked = checked_count(w);
        selection_view(w).clear_selection_button->click();
        settle();
        state.ResumeTiming();
    }
    state.counters["checked"] = checked;
    viewport->setUpdatesEnabled(true);
}
BENCHMARK(BM_BoxDrag)->ArgName("unpainted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ContinueAllGroups(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    for (auto _ : state) {
        state.PauseTiming();
        w.navigate_rail(1);
        selection_view(w).select_all_button->click();
        settle();
        state.ResumeTiming();
        selection_view(w).generate_button->click();
        settle();
    }
    state.counters["rows"] = double(SelectionPageTestAccess::prepared_count(w));
}
BENCHMARK(BM_ContinueAllGroups)->Unit(benchmark::kMillisecond);

// The two parts of Continue: preparing the rows, and filling the processing page with them.
void BM_ContinuePrepareOnly(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    selection_view(w).select_all_button->click();
    QStringList names;
    for (int row = 0; row < selection_view(w).group_selection_list->count(); ++row)
        names << selection_view(w).group_selection_list->name(row);
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectionPageTestAccess::prepare(w, names));
}
BENCHMARK(BM_ContinuePrepareOnly)->Unit(benchmark::kMillisecond);

void BM_ContinueFillProcessingPage(benchmark::State &state)
{
    DemoWindow &w = *fixture().window;
    reset_page(w);
    selection_view(w).select_all_button->click();
    selection_view(w).generate_button->click();
    settle();
    for (auto _ : state) {
        SelectionPageTestAccess::fill_processing_page(w);
        settle();
    }
}
BENCHMARK(BM_ContinueFillProcessingPage)->Unit(benchmark::kMillisecond);

// A million groups of one scan each over six wavelengths: the fill of the list and Select all
// at that scale (each within 100 ms is the goal), and the sort by name.
struct MillionFixture
{
    MillionFixture()
    {
        QByteArray text = "Sample,1300,1342,1400,1450,1512,1550\n";
        text.reserve(40 << 20);
        for (int g = 0; g < 1'000'000; ++g)
            text += "G" + QByteArray::number(g) + ",0.1,0.2,0." + QByteArray::number(g % 7 + 3)
                + ",0.4,0.5,0.6\n";
        path = dir.filePath(QStringLiteral("groups_1000000.csv"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        file.close();
        window = window_with_input(path);
    }
    QTemporaryDir dir;
    QString path;
    DemoWindow *window = nullptr;
};

MillionFixture &million()
{
    static MillionFixture shared;
    return shared;
}

void BM_Fill1MGroups(benchmark::State &state)
{
    DemoWindow &w = *million().window;
    reset_page(w);
    for (auto _ : state) {
        SelectionPageTestAccess::fill(w);
        w.refresh_state();
        settle();
    }
    state.counters["entries"] = selection_view(w).group_selection_list->count();
}
BENCHMARK(BM_Fill1MGroups)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectAll1MGroups(benchmark::State &state)
{
    DemoWindow &w = *million().window;
    reset_page(w);
    for (auto _ : state) {
        selection_view(w).select_all_button->click();
        settle();
        state.PauseTiming();
        selection_view(w).clear_selection_button->click();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll1MGroups)->Unit(benchmark::kMillisecond)->Iterations(10);

// The fill of a million groups while every one is checked: the check marks carry over by name.
void BM_Fill1MGroupsAllChecked(benchmark::State &state)
{
    DemoWindow &w = *million().window;
    reset_page(w);
    selection_view(w).select_all_button->click();
    settle();
    for (auto _ : state) {
        SelectionPageTestAccess::fill(w);
        w.refresh_state();
        settle();
    }
    state.counters["checked"] = checked_count(w);
    selection_view(w).clear_selection_button->click();
    settle();
}
BENCHMARK(BM_Fill1MGroupsAllChecked)->Unit(benchmark::kMillisecond)->Iterations(5);

// A switch between cards and list rows with a million groups.
void BM_ViewSwitch1MGroups(benchmark::State &state)
{
    DemoWindow &w = *million().window;
    reset_page(w);
    bool list = false;
    for (auto _ : state) {
        list = !list;
        selection_view(w).view_control->set_current(
            list ? QStringLiteral("list") : QStringLiteral("cards"));
        settle();
    }
    selection_view(w).view_control->set_current(QStringLiteral("cards"));
    settle();
}
BENCHMARK(BM_ViewSwitch1MGroups)->Unit(benchmark::kMillisecond)->Iterations(6);

// The marks of a million checked groups carried by name to another million names, half of them
// the same: the list's model alone.
void BM_CarryChecks1MGroups(benchmark::State &state)
{
    QStringList first, second;
    for (int g = 0; g < 1'000'000; ++g) {
        first << QStringLiteral("G") + QString::number(g);
        second << (g % 2 ? QStringLiteral("H") : QStringLiteral("G")) + QString::number(g);
    }
    GroupListModel model;
    int carried = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.set_groups(first, std::vector<int>(first.size(), 1));
        model.set_range_checked(0, model.rowCount() - 1, true);
        state.ResumeTiming();
        model.set_groups(second, std::vector<int>(second.size(), 1));
        carried = model.checked_count();
    }
    state.counters["carried"] = carried;
}
BENCHMARK(BM_CarryChecks1MGroups)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sort by name of a million groups, each switch from the file's order.
void BM_SortByName1MGroups(benchmark::State &state)
{
    DemoWindow &w = *million().window;
    reset_page(w);
    for (auto _ : state) {
        selection_view(w).sort_control->set_current(QStringLiteral("name"));
        settle();
        state.PauseTiming();
        selection_view(w).sort_control->set_current(QStringLiteral("original"));
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByName1MGroups)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return norvessa::bench::run_window_benchmarks(argc, argv);
}
