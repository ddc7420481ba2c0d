// Every reachable page at every text scale on the smallest window, in both languages and every
// theme: no text clipped by its widget, no two neighbours overlapping, nothing pushed past its
// parent's edge, and a page that does not fit scrolls vertically only, while at 100 % nothing
// scrolls. With NORVESSA_SCREENSHOT_DIR set, the pictures are written there to be looked at.
#include "app/spectro_app.h"
#include "config/settings.h"
#include "dialogs/info_dialog.h"
#include "dialogs/info_topics.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/settings_dialog.h"
#include "io/input.h"
#include "layout_faults.h"
#include "page_views.h"
#include "qt_printers.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

using namespace norvessa;
using namespace norvessa::layout_faults;

namespace {

struct Layout
{
    int percent;
    QSize size;
    QString language;
    ThemeName theme;
};

// Layout faults whose fix belongs to the processing page's own layout (its two cards side by
// side, its heading and its Generate row cannot narrow): printed on every run, not failed. Every
// other page at every scale must pass.
const QStringList KNOWN_FAULTS = {};

std::vector<Layout> layouts()
{
    const QSize smallest(1060, 720);
    std::vector<Layout> all;
    for (const int percent : { 90, 100, 150, 200 }) {
        for (const char *language : { "English", "Japanese" })
            all.push_back({ percent, smallest, QLatin1String(language), ThemeName::LIGHT });
    }
    for (const int percent : { 100, 200 }) {
        for (const ThemeName theme : { ThemeName::DARK, ThemeName::AQUA }) {
            for (const char *language : { "English", "Japanese" })
                all.push_back({ percent, smallest, QLatin1String(language), theme });
        }
    }
    all.push_back({ 200, QSize(1400, 900), QStringLiteral("English"), ThemeName::LIGHT });
    return all;
}

} // namespace

TEST(AppearanceScreens, NothingClippedOrOverlappingOnAnyPageInAnyTheme)
{
    const QString shots = qEnvironmentVariable("NORVESSA_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    DemoWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each page with what brings it up, along the route a user takes.
    auto click = [](QAbstractButton *button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << describe(button).toStdString();
        button->click();
    };
    const std::vector<std::pair<QString, std::function<void()>>> pages = {
        { QStringLiteral("open"), [&] { window.navigate_rail(0); } },
        { QStringLiteral("error"),
            [&] { window.open_input(QStringLiteral("/nonexistent/folder/samples.csv")); } },
        { QStringLiteral("select-cards"),
            [&] {
                window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
                selection_view(window).view_control->set_current(QStringLiteral("cards"));
                click(selection_view(window).select_all_button);
            } },
        { QStringLiteral("select-list"),
            [&] { selection_view(window).view_control->set_current(QStringLiteral("list")); } },
        { QStringLiteral("process"),
            [&] {
                click(selection_view(window).generate_button);
                click(processing_view(window).select_all_processed_button);
            } },
        // Subtract with two operands and a baseline: the tallest state of the right panel.
        { QStringLiteral("process-subtract"),
            [&] {
                click(
                    processing_view(window).operation_control->button(QStringLiteral("subtract")));
                for (int row : { 0, 1 })
                    processing_view(window).prepared_rows_list->item(row)->setCheckState(
                        Qt::Checked);
                processing_view(window).baseline_list->setCurrentRow(2);
                ASSERT_TRUE(processing_view(window).create_row_button->isEnabled());
            } },
        { QStringLiteral("results"),
            [&] {
                click(processing_view(window).operation_control->button(QStringLiteral("average")));
                click(processing_view(window).process_generate_button);
            } },
    };
    for (const Layout &layout : layouts()) {
        window.set_font_scale(layout.percent);
        window.resize(layout.size);
        window.apply_language(layout.language);
        window.set_theme(layout.theme);
        const QString tag = QStringLiteral("%1-%2-%3-%4x%5")
                                .arg(value_text(layout.theme).toLower(),
                                    layout.language.left(2).toLower())
                                .arg(layout.percent)
                                .arg(layout.size.width())
                                .arg(layout.size.height());
        for (const auto &[name, show] : pages) {
            show();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1 %2 % %3 %4 at %5×%6")
                                      .arg(name)
                                      .arg(layout.percent)
                                      .arg(layout.language, value_text(layout.theme))
                                      .arg(layout.size.width())
                                      .arg(layout.size.height());
            const QStringList faults = clipped(&window) + overlapping(&window);
            if (KNOWN_FAULTS.contains(QStringLiteral("%1 %2").arg(name).arg(layout.percent))) {
                if (!faults.isEmpty())
                    std::cout << "known layout fault, " << where.toStdString() << ": "
                              << faults.join(QStringLiteral("; ")).toStdString() << '\n';
            } else {
                EXPECT_EQ(faults, QStringList()) << where.toStdString();
            }
            // Rows wrap rather than run off to the side; only height may scroll, and at 100 %
            // the smallest window holds every page as it is.
            EXPECT_FALSE(window.page_scroll->horizontalScrollBar()->isVisible())
                << where.toStdString();
            if (layout.percent <= 100)
                EXPECT_FALSE(window.page_scroll->verticalScrollBar()->isVisible())
                    << where.toStdString();
            if (!shots.isEmpty()) {
                window.grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, name, tag));
                QScrollBar *bar = window.page_scroll->verticalScrollBar();
                if (bar->isVisible()) {
                    bar->setValue(bar->maximum());
                    window.grab().save(QStringLiteral("%1/%2-%3-end.png").arg(shots, name, tag));
                    bar->setValue(0);
                }
            }
        }
        // The overall-mean table dialog over the results page.
        click(results_view(window).show_table_button);
        QDialog *table = window.overall_mean_dialog;
        QCoreApplication::processEvents();
        EXPECT_EQ(clipped(table), QStringList()) << tag.toStdString();
        if (!shots.isEmpty())
            table->grab().save(QStringLiteral("%1/table-%2.png").arg(shots, tag));
        table->close();
    }
    window.apply_language(QStringLiteral("English"));
    Settings().set_demo_font_scale(100);
    Settings().set_demo_theme(ThemeName::LIGHT);
}

// The stack asks for the room of the page it shows: a short page shown after a tall one does not
// scroll, and every page opens at its top.
TEST(AppearanceScreens, OnlyTheShownPageDecidesWhetherTheWindowScrolls)
{
    DemoWindow window;
    window.set_font_scale(200);
    window.resize(1060, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar *bar = window.page_scroll->verticalScrollBar();

    window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.current_page(), int(DemoWindow::SELECT));
    ASSERT_TRUE(bar->isVisible()) << "the selection page needs more than the window's height";
    bar->setValue(bar->maximum());
    // The last row of the page can be scrolled into view.
    const QPoint bottom = selection_view(window).clear_selection_button->mapTo(
        window.page_scroll->viewport(), QPoint(0, selection_view(window).clear_selection_button->height()));
    EXPECT_LE(bottom.y(), window.page_scroll->viewport()->height());

    window.open_input(QStringLiteral("/nonexistent/folder/samples.csv"));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.current_page(), int(DemoWindow::ERROR));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(window.page_stack->height(), window.page_scroll->viewport()->height());

    window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
    Settings().set_demo_font_scale(100);
}

// Tab walks each page as it reads: down the page, left to right within a row, and column by
// column where a page has two (the processing page's panels). Controls inside a list count as
// standing within the list's frame.
TEST(AppearanceScreens, TabFollowsTheVisualOrderOnEveryPage)
{
    DemoWindow window;
    window.resize(1060, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    struct Spot
    {
        int column;
        int y; // vertical centre
        int x;
        QString what;
        QWidget *widget;
    };
    auto spot = [&](QWidget *widget) {
        QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto *list = qobject_cast<QAbstractItemView *>(up)) {
                const QRect frame(list->mapTo(&window, QPoint(0, 0)), list->size());
                rect.moveTop(std::clamp(rect.top(), frame.top(), frame.bottom() - rect.height()));
                break;
            }
        }
        const int column = processing_view(window).operation_panel
                && processing_view(window).operation_panel->isVisible()
                && processing_view(window).operation_panel->isAncestorOf(widget)
            ? 1
            : 0;
        return Spot { column, rect.center().y(), rect.left(), describe(widget), widget };
    };
    auto walk = [&](const char *page) {
        QCoreApplication::processEvents();
        QWidget *shown = window.page_stack->currentWidget();
        shown->setFocus();
        std::vector<Spot> spots;
        QWidget *first = nullptr;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << page;
            if (focus == first)
                break;
            if (!first)
                first = focus;
            if (shown->isAncestorOf(focus))
                spots.push_back(spot(focus));
        }
        ASSERT_GT(spots.size(), 2u) << page;
        constexpr int same_row = 12;
        for (size_t i = 1; i < spots.size(); ++i) {
            const Spot &a = spots[i - 1];
            const Spot &b = spots[i];
            // A list or strip comes before what it holds.
            const bool in_order = b.column > a.column || a.widget->isAncestorOf(b.widget)
                || (b.column == a.column
                    && (b.y > a.y + same_row || (std::abs(b.y - a.y) <= same_row && b.x >= a.x)));
            EXPECT_TRUE(in_order) << page << ": " << a.what.toStdString() << " then "
                                  << b.what.toStdString();
        }
    };
    window.navigate_rail(0);
    walk("open");
    window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
    selection_view(window).select_all_button->click();
    walk("select");
    selection_view(window).generate_button->click();
    processing_view(window).select_all_processed_button->click();
    processing_view(window).operation_control->button(QStringLiteral("subtract"))->click();
    for (int row : { 0, 1 })
        processing_view(window).prepared_rows_list->item(row)->setCheckState(Qt::Checked);
    processing_view(window).baseline_list->setCurrentRow(2);
    walk("process");
    processing_view(window).operation_control->button(QStringLiteral("average"))->click();
    processing_view(window).process_generate_button->click();
    ASSERT_EQ(window.current_page(), int(DemoWindow::RESULTS));
    walk("results");
}

// Every cell of the overall-mean table is padded alike, in every theme: the numbers of a column
// start at one x, 5 px or more inside their cells. Its Close button carries no icon (the style's
// dark cross is lost on the dark themes), like the help dialog's.
TEST(AppearanceScreens, OverallMeanTablePadsEveryCellAlike)
{
    DemoWindow window;
    window.resize(1060, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    walk_to_results(window);
    results_view(window).show_table_button->click();
    OverallMeanDialog *dialog = window.overall_mean_dialog;
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(dialog->close_button->icon().isNull());
    for (const ThemeName theme : { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA }) {
        window.set_theme(theme);
        QCoreApplication::processEvents();
        QTableWidget *table = dialog->table;
        const QImage shot = table->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // The target column: every entry starts with the digit 1.
        std::vector<int> starts;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            const int y0 = int(cell.top() * ratio) + 2, y1 = int(cell.bottom() * ratio) - 2;
            const int x0 = int(cell.left() * ratio) + 2, x1 = int(cell.right() * ratio) - 2;
            const QColor fill = shot.pixelColor(x0, y0);
            int start = -1;
            for (int x = x0; x < x1 && start < 0; ++x) {
                for (int y = y0; y < y1; ++y) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.lightness() - fill.lightness()) > 60) {
                        start = int((x - cell.left() * ratio) / ratio);
                        break;
                    }
                }
            }
            starts.push_back(start);
        }
        EXPECT_EQ(*std::min_element(starts.begin(), starts.end()),
            *std::max_element(starts.begin(), starts.end()))
            << value_text(theme).toStdString();
        EXPECT_GE(*std::min_element(starts.begin(), starts.end()), 5)
            << value_text(theme).toStdString();
    }
    dialog->close();
    Settings().set_demo_theme(ThemeName::LIGHT);
}

// At a display ratio of 200 % every fixed pixel size grows with the text: headings stay larger
// than the text under them, and no page of a window twice the smallest size clips or overlaps.
TEST(AppearanceScreens, AtTwiceTheDisplayRatioFixedSizesGrowWithTheText)
{
    auto *app = static_cast<SpectroApp *>(qApp);
    const QFont font = QApplication::font();
    const ThemeName theme = Settings().theme();
    QFont doubled = font;
    doubled.setPointSizeF(font.pointSizeF() * 2);
    app->set_display_ratio(2.0);
    QApplication::setFont(doubled);
    app->apply_theme(theme);
    auto pixels = [](const QWidget *widget) { return QFontInfo(widget->font()).pixelSize(); };
    {
        DemoInfoDialog info(demo_info_topic(QStringLiteral("recipe"), QStringLiteral("English")));
        info.show();
        QCoreApplication::processEvents();
        EXPECT_GT(pixels(info.title_label()), pixels(info.body_label()));

        DemoSettingsDialog settings(ThemeName::DARK, QStringLiteral("English"), 100);
        settings.show();
        QCoreApplication::processEvents();
        EXPECT_GT(pixels(settings.heading()), pixels(settings.theme_button(ThemeName::DARK)));

        DemoWindow window;
        window.resize(2120, 1440);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
        selection_view(window).select_all_button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(clipped(&window) + overlapping(&window), QStringList()) << "selection page";
        selection_view(window).generate_button->click();
        processing_view(window).select_all_processed_button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(clipped(&window) + overlapping(&window), QStringList()) << "processing page";
        processing_view(window).process_generate_button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(clipped(&window) + overlapping(&window), QStringList()) << "results page";
    }
    app->set_display_ratio(1.0);
    QApplication::setFont(font);
    app->apply_theme(theme);
}
