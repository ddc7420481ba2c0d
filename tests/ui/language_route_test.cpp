// The whole route with language switches on the way: the fixed texts follow a switch at once, and
// so do the texts composed from what the route holds (introduction, warnings, the inputs list,
// the provenance line), as their page would compose them.
#include "config/settings.h"
#include "page_views.h"
#include "qt_printers.h"
#include "widgets/legend_strip.h"
#include "widgets/processed_row_widget.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// The names as the settings store them and apply_language() takes them. A name the window does not
// know counts as English, so a misspelt one here would turn a switch to Japanese into a switch to
// English.
const QString EN = QStringLiteral("English");
const QString JA = QStringLiteral("Japanese");

// Three groups: one named like a placeholder, one short of the usual three repeats, and one
// with a doubled and a missing repeat label. Wavelengths cover every Classic-12 coordinate.
QString write_route_table(const QTemporaryDir &dir)
{
    // The part before the dash names the group and the number after it the repeat. Stone has three
    // rows, so its count is right and only its labels draw a warning; Leaf has two and draws the
    // warning about the count.
    const QStringList names = { "{count}-1", "{count}-2", "{count}-3", "Leaf-1", "Leaf-2",
        "Stone-1", "Stone-1", "Stone-3" };
    QString text = QStringLiteral("Sample");
    // 1290 to 1610 in steps of 5 gives 65 wavelength columns.
    for (int nm = 1290; nm <= 1610; nm += 5)
        text += u',' + QString::number(nm);
    text += u'\n';
    for (int r = 0; r < names.size(); ++r) {
        text += names[r];
        // Runs over the same wavelengths as the heading, so each row has a value for each column.
        // The sine starts at 0, so rows 0 and 2 begin at 0.3 and 0.5, and it moves faster from row
        // to row. The scans thus differ in shape as well as level, and none is flat, which SNV
        // could not normalise.
        for (int nm = 1290, c = 0; nm <= 1610; nm += 5, ++c)
            text += u',' + QString::number(0.3 + 0.1 * r + std::sin(0.07 * c * (r + 1)), 'g', 12);
        text += u'\n';
    }
    const QString path = dir.filePath(QStringLiteral("route.csv"));
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed, and its contents written out, when it goes out of scope at the return,
    // before the window opens the path.
    file.write(text.toUtf8());
    return path;
}

// Runs the events already pending, so that work left to the event loop is done before the test
// reads a page just opened. It does not wait for anything that comes later.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Gives the rows in list order and leaves out the section headers, whose items have no such
// widget: the cast yields null for them. The widgets belong to the list, which is rebuilt at a
// language switch, so the pointers must be fetched again after one.
std::vector<ProcessedRowWidget *> row_widgets(const DemoWindow &w)
{
    std::vector<ProcessedRowWidget *> rows;
    for (int i = 0; i < processing_view(w).processed_rows_list->count(); ++i) {
        if (auto *row
            = qobject_cast<ProcessedRowWidget *>(processing_view(w).processed_rows_list->itemWidget(
                processing_view(w).processed_rows_list->item(i))))
            rows.push_back(row);
    }
    return rows;
}

QStringList row_accessible_names(const DemoWindow &w)
{
    QStringList names;
    for (ProcessedRowWidget *row : row_widgets(w))
        names << row->checkbox()->accessibleName();
    return names;
}

// The first item is the header of the first section. An empty list gives an empty string, which
// fails the caller's comparison, where reading the text of a null item would crash.
QString section_header(const DemoWindow &w)
{
    return processing_view(w).processed_rows_list->count()
        ? processing_view(w).processed_rows_list->item(0)->text()
        : QString();
}

// Gathers the tips of everything beneath root, but not root's own. Being a set, it tells whether a
// text occurs, not where or how often; widgets without a tip add an empty string.
QSet<QString> tool_tips(const QWidget *root)
{
    QSet<QString> tips;
    for (const QWidget *widget : root->findChildren<QWidget *>())
        tips.insert(widget->toolTip());
    // The legend paints its entries itself; each entry's tip is its own.
    for (const LegendStrip *strip : root->findChildren<LegendStrip *>()) {
        for (int line = 0; line < strip->count(); ++line)
            tips.insert(strip->tool_tip(line));
    }
    return tips;
}

// Follows the order of values(), so a comparison checks the order of the segments along with their
// wording.
QStringList segment_texts(const SegmentedControl *control)
{
    QStringList texts;
    for (const QString &value : control->values())
        texts << control->button(value)->text();
    return texts;
}

} // namespace

// The selection page is composed in English and switched to Japanese; the processing and results
// pages are composed in Japanese and switched to English. Each page is thus checked both as first
// built and after a switch.
TEST(LanguageRoute, SwitchesChangeFixedAndComposedTextsAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = write_route_table(dir);
    // Set before the window is built, since the window starts in the stored language.
    Settings().set_demo_language(EN);
    DemoWindow w;
    w.resize(1060, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Selection page, opened in English.
    w.open_input(table);
    // A file that cannot be read leads to the error page, and the texts checked below would then
    // not belong to this file; so the test stops here.
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    const QString english_intro = selection_view(w).select_intro_label->text();
    const QString english_warnings = selection_view(w).repeat_warning_label->text();
    EXPECT_TRUE(english_intro.startsWith(u"3 groups found in route.csv."));
    EXPECT_EQ(english_warnings,
        QStringLiteral("Repeat-count warning: expected 3; review Leaf (2). Repeat-label warning: "
                       "Stone: duplicate 1; missing 2."));

    w.apply_language(JA);
    EXPECT_EQ(selection_view(w).loaded_heading->text(), u"処理するサンプル群を選択");
    // Opening a file selects none of its groups, so the counter starts at 0 of 3.
    EXPECT_EQ(selection_view(w).group_selection_counter->text(), u"3 件中 0 件選択");
    EXPECT_EQ(segment_texts(selection_view(w).sort_control), QStringList({ "名前", "元の順序" }));
    EXPECT_EQ(segment_texts(selection_view(w).view_control), QStringList({ "カード", "リスト" }));
    EXPECT_EQ(segment_texts(selection_view(w).snv_range_control),
        QStringList({ "全範囲", "第1倍音 1300–1600", "結合音 1100–1300" }));
    EXPECT_EQ(selection_view(w).generate_button->text(), u"行の演算へ進む");
    EXPECT_EQ(selection_view(w).select_all_button->text(), u"すべて選択");
    // Composed when the file was opened, and again from it at the switch; opened again in
    // Japanese, the same.
    const QString japanese_intro = QStringLiteral(
        "route.csv で 3 個のサンプル群が見つかりました。すべての群を使う必要はありません。"
        "使用する群を選択してください。");
    const QString japanese_warnings
        = QStringLiteral("繰り返し数の警告: 想定値は 3。Leaf (2) を確認してください。"
                         "繰り返し番号の警告: Stone: 重複 1、欠番 2。");
    EXPECT_EQ(selection_view(w).select_intro_label->text(), japanese_intro);
    EXPECT_EQ(selection_view(w).repeat_warning_label->text(), japanese_warnings);
    w.open_input(table);
    EXPECT_EQ(selection_view(w).select_intro_label->text(), japanese_intro);
    EXPECT_EQ(selection_view(w).repeat_warning_label->text(), japanese_warnings);

    QTest::mouseClick(selection_view(w).select_all_button, Qt::LeftButton);
    EXPECT_EQ(selection_view(w).group_selection_counter->text(), u"3 件中 3 件選択");
    // A click on a disabled button does nothing; checking first tells that apart from a button
    // that leads to the wrong page.
    ASSERT_TRUE(selection_view(w).generate_button->isEnabled());
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    ASSERT_EQ(w.current_page(), DemoWindow::PROCESS);
    settle();

    // Processing page, built in Japanese; the group named like a placeholder is shown as is.
    const QStringList japanese_rows = row_accessible_names(w);
    // Were the name put into the text before a {count} of the text itself was filled, the group's
    // name would be replaced as well. The full names show that it is not.
    EXPECT_EQ(japanese_rows,
        QStringList({ "Aquagram® 用に {count} を選択", "Aquagram® 用に Leaf を選択",
            "Aquagram® 用に Stone を選択" }));
    const QString japanese_header = section_header(w);
    EXPECT_TRUE(japanese_header.endsWith(u"元のサンプル群 · SNV 適用済み"))
        << japanese_header.toStdString();

    w.apply_language(EN);
    EXPECT_EQ(processing_view(w).process_heading->text(), u"Process the selected groups");
    // The three groups chosen on the page before arrive here as rows, but none of them is selected
    // yet.
    EXPECT_EQ(processing_view(w).processed_counter_label->text(), u"0 selected");
    EXPECT_EQ(processing_view(w).create_row_button->text(), u"Create average row");
    EXPECT_EQ(segment_texts(processing_view(w).operation_control),
        QStringList({ "Average", "Add", "Subtract" }));
    // The inputs list is rebuilt in the new language.
    EXPECT_EQ(row_accessible_names(w),
        QStringList({ "Select {count} for the Aquagram", "Select Leaf for the Aquagram",
            "Select Stone for the Aquagram" }));
    EXPECT_TRUE(section_header(w).endsWith(u"Original groups · SNV applied"))
        << section_header(w).toStdString();

    // Back to Japanese before the results are generated, so that the provenance line is first
    // composed in Japanese and the switch to English has something to change.
    w.apply_language(JA);
    QTest::mouseClick(processing_view(w).select_all_processed_button, Qt::LeftButton);
    EXPECT_EQ(processing_view(w).processed_counter_label->text(), u"3 件選択");
    ASSERT_TRUE(processing_view(w).process_generate_button->isEnabled());
    QTest::mouseClick(processing_view(w).process_generate_button, Qt::LeftButton);
    ASSERT_EQ(w.current_page(), DemoWindow::RESULTS);
    settle();

    // Results page, generated in Japanese.
    const QString japanese_provenance = results_view(w).provenance_label->text();
    // No average, sum or difference was created on the way, so the 3 inputs are the 3 original
    // groups and 0 processed rows.
    EXPECT_EQ(japanese_provenance,
        QStringLiteral("route.csv  ·  SNV 適用済み  ·  3 件の入力 — 元の群 3 件、処理済み 0 件"));
    EXPECT_EQ(results_view(w).chart_eyebrow->text(), u"AQUAGRAM — 12 WAMACS 座標");
    EXPECT_EQ(results_view(w).export_heading->text(), u"エクスポート");

    EXPECT_TRUE(
        tool_tips(w.results_page).contains(QStringLiteral("この Aquagram の線を非表示にする")));

    w.apply_language(EN);
    // The legend's tips follow at once.
    EXPECT_TRUE(tool_tips(w.results_page).contains(QStringLiteral("Hide this Aquagram line")));
    // Finding the English tip is not enough: with several legend entries, one that kept its
    // Japanese tip would go unnoticed without this second check.
    EXPECT_FALSE(
        tool_tips(w.results_page).contains(QStringLiteral("この Aquagram の線を非表示にする")));
    EXPECT_EQ(results_view(w).results_heading->text(), u"Classic-12 Aquagram®");
    EXPECT_EQ(results_view(w).chart_eyebrow->text(), u"AQUAGRAM — 12 WAMACS COORDINATES");
    EXPECT_EQ(results_view(w).export_heading->text(), u"EXPORT");
    EXPECT_EQ(results_view(w).show_table_button->text(), u"View overall mean table");
    EXPECT_EQ(results_view(w).zoom_in_button->toolTip(), u"Zoom in");
    // Composed again from the kept result.
    EXPECT_EQ(results_view(w).provenance_label->text(),
        QStringLiteral("route.csv  ·  SNV applied  ·  3 inputs — 3 original, 0 processed"));
    w.apply_language(JA);
    // The way back must give the first text exactly, which shows that it is composed from the
    // result again and not from the English text.
    EXPECT_EQ(results_view(w).provenance_label->text(), japanese_provenance);
    // The last switch stored Japanese, and the store outlives this window: a window built later
    // without choosing a language would start in it.
    Settings().set_demo_language(EN);
}
