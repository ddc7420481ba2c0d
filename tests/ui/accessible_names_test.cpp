// What a screen reader calls the parts of the window that hold no text of their own: each is
// named after the heading a sighted user reads above it, in the language in force.
#include "dialogs/overall_mean_dialog.h"
#include "page_views.h"
#include "results_page_access.h"
#include "widgets/rail_step_frame.h"
#include "widgets/segmented_control.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace norvessa;

TEST(AccessibleNames, TheOverallMeanTableIsNamedByItsHeading)
{
    OverallMeanDialog dialog(nullptr, nullptr);
    for (const QString &title :
        { QStringLiteral("Overall mean table"), QStringLiteral("全体平均の表") }) {
        dialog.set_texts(title, QStringLiteral("note"),
            { QStringLiteral("WAMACS"), QStringLiteral("a"), QStringLiteral("b"),
                QStringLiteral("c") },
            QStringLiteral("Copy"), QStringLiteral("Copied"), QStringLiteral("Close"));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(dialog.table);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->text(QAccessible::Name), title);
    }
}

TEST(AccessibleNames, TheLegendAndThePageAreaAreNamedInEitherLanguage)
{
    auto w = results_test::window_with_demo_rows();
    ResultsPageTestAccess::generate(*w);
    QAccessibleInterface *legend
        = QAccessible::queryAccessibleInterface(ResultsPageTestAccess::legend_strip(*w));
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(w->page_scroll);
    ASSERT_TRUE(legend && page);
    for (const auto &[language, legend_name, page_name] :
        { std::tuple { "English", "Aquagram legend", "Workflow page" },
            std::tuple { "Japanese", "Aquagram の凡例", "作業ページ" } }) {
        w->apply_language(QString::fromLatin1(language));
        EXPECT_EQ(legend->text(QAccessible::Name), QString::fromUtf8(legend_name));
        EXPECT_EQ(page->text(QAccessible::Name), QString::fromUtf8(page_name));
    }
    w->apply_language(QStringLiteral("English"));
}

// Tab goes from control to control: the areas that scroll the page and the legend are no
// stops of their own, on the first page and on the results page.
TEST(AccessibleNames, TabNeverStopsOnTheScrollingAreas)
{
    auto w = results_test::window_with_demo_rows();
    ResultsPageTestAccess::generate(*w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const QWidget *legend_area = results_view(*w).legend_row;
    for (const int page : { DemoWindow::EMPTY, DemoWindow::RESULTS }) {
        w->navigate_rail(page == DemoWindow::EMPTY ? 0 : 3);
        ASSERT_EQ(w->current_page(), page);
        w->rail_steps[0].frame->setFocus(Qt::TabFocusReason);
        bool reached_legend = false;
        for (int press = 0; press < 60; ++press) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            EXPECT_NE(focus, w->page_scroll) << "after " << press << " presses";
            EXPECT_NE(focus, legend_area) << "after " << press << " presses";
            reached_legend |= focus == ResultsPageTestAccess::legend_strip(*w);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        EXPECT_EQ(reached_legend, page == DemoWindow::RESULTS);
    }
}

// Each choice of the pages is a group named as the label a sighted user reads beside it.
TEST(AccessibleNames, EveryChoiceOfThePagesIsANamedGroup)
{
    DemoWindow w;
    for (const auto &[language, names] :
        { std::pair {
              QStringLiteral("English"), QStringList { "Sort", "View", "SNV range", "Operation" } },
            std::pair { QStringLiteral("Japanese"),
                QStringList { "並べ替え", "表示", "SNV 範囲", "操作" } } }) {
        w.apply_language(language);
        const SegmentedControl *controls[]
            = { selection_view(w).sort_control, selection_view(w).view_control,
                  selection_view(w).snv_range_control, processing_view(w).operation_control };
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface *group = QAccessible::queryAccessibleInterface(
                const_cast<SegmentedControl *>(controls[i]));
            ASSERT_TRUE(group);
            EXPECT_EQ(group->role(), QAccessible::Grouping);
            EXPECT_EQ(group->text(QAccessible::Name), names[i]);
        }
    }
}
