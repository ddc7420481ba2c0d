// The results page in the real window: generation, the chart with its legend and zoom, the
// provenance line and the overall-mean table dialog with its tab-separated copy.
#include "results_page_access.h"

#include "model/wamacs.h"
#include "qt_printers.h"
#include "widgets/rail_step_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace norvessa;
using namespace norvessa::results_test;
using Access = ResultsPageTestAccess;

namespace {

// Joins the marks of the rail's steps in rail order, so one string comparison checks every step at
// once: "✓✓✓●" is three ticks and then the dot of the last step.
QString marks(const DemoWindow &w)
{
    QString text;
    for (const auto &step : w.rail_steps)
        text += step.mark->text();
    return text;
}

QString cell(const DemoWindow &w, int row, int column)
{
    const QTableWidgetItem *item = w.overall_mean_dialog->table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Measured wavelength (two decimals) and mean over all 13 plotted lines (%.6g) per coordinate,
// computed by numpy from the independently made route of the first demonstration workbook
// (tests/fixtures/analysis/make_expected.py).
QStringList independent_measured_and_means()
{
    // With `-c`, Python puts "-c" in argv[0], so the fixture path is argv[1]. The data holds one
    // list per plotted line; averaging over axis 0 runs across the lines and leaves one mean per
    // coordinate. Each printed line has the form of table columns 2 and 3 joined by a tab.
    static const char *script = R"(
import json, sys
import numpy as np
aquagram = json.load(open(sys.argv[1]))['aquagram']
means = np.array(aquagram['data']).mean(axis=0)
for measured, mean in zip(aquagram['measured_nm'], means):
    print('%.2f\t%.6g' % (measured, mean))
)";
    const QByteArray out = run_program(python3(),
        { QStringLiteral("-c"), QString::fromLatin1(script),
            QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/demo_1_expected.json") });
    // Trimming drops the newline after the last printed line, which would otherwise add an empty
    // thirteenth entry. Output that is empty splits into a single empty string, so the caller's
    // check for 12 entries catches a script that printed nothing.
    return QString::fromUtf8(out).trimmed().split(u'\n');
}

} // namespace

// Walks one window through a whole session, so the order matters: each block starts from the state
// the block before it left, such as the zoom of 90% and the hidden line that the second generation
// has to reset.
TEST(ResultsPage, GenerateShowsTheChartLegendZoomAndProvenance)
{
    auto w = window_with_demo_rows();
    EXPECT_FALSE(results_view(*w).show_table_button->isEnabled());
    Access::generate(*w);

    // Asserted rather than expected, because the checks below read the chart and its analysis and
    // mean nothing without a result.
    ASSERT_TRUE(Access::analysis(*w).has_value());
    EXPECT_EQ(w->current_page(), DemoWindow::RESULTS);
    EXPECT_EQ(marks(*w), QStringLiteral("✓✓✓●"));
    DemoAquagramChart *chart = Access::chart(*w);
    ASSERT_NE(chart, nullptr);
    // prepare() was called without group names and so took every group of the workbook, which
    // makes 13 lines.
    EXPECT_EQ(chart->analysis().group_names.size(), 13);
    EXPECT_EQ(chart->font_scale(), w->font_scale());
    EXPECT_TRUE(chart->isVisible());
    EXPECT_FALSE(results_view(*w).chart_placeholder->isVisible());
    EXPECT_TRUE(results_view(*w).legend_row->isVisible());

    EXPECT_EQ(results_view(*w).results_heading->text(), QStringLiteral("Classic-12 Aquagram®"));
    EXPECT_EQ(results_view(*w).provenance_label->text(),
        QStringLiteral("DEMO_1.xlsx  ·  SNV applied  ·  13 inputs — 13 original, 0 processed"));
    EXPECT_EQ(
        results_view(*w).chart_eyebrow->text(), QStringLiteral("AQUAGRAM — 12 WAMACS COORDINATES"));
    EXPECT_TRUE(results_view(*w).show_table_button->isEnabled());
    for (const auto &[extension, button] : results_view(*w).export_buttons) {
        EXPECT_TRUE(button->isEnabled()) << extension.toStdString();
        EXPECT_EQ(button->text(), QStringLiteral("Export ") + extension.toUpper());
    }

    const auto legend = Access::legend(*w);
    ASSERT_EQ(legend.size(), 13u);
    // A copy, not a reference, so the names do not depend on the life of the chart they came from.
    // The line number indexes both this list and the legend.
    const QStringList names = chart->analysis().group_names;
    for (const auto &[line, button] : legend) {
        EXPECT_EQ(button->objectName(), QStringLiteral("demoLegendButton"));
        EXPECT_TRUE(button->isCheckable() && button->isChecked());
        EXPECT_EQ(button->text(), QStringLiteral("● ") + names[line]);
        EXPECT_EQ(
            button->accessibleName(), QStringLiteral("Show or hide Aquagram line: ") + names[line]);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Hide this Aquagram line"));
        EXPECT_EQ(button->property("hidden").toString(), QStringLiteral("false"));
        EXPECT_TRUE(button->icon().isNull());
    }
    // The text takes the line's colour, drawn over whatever the window sheet gives the panel.
    for (const auto &[line, expected] : std::vector<std::pair<int, const char *>> {
             { 0, "#0070c0" }, { 1, "#b06f00" }, { 8, "#007e86" }, { 9, "#0070c0" } }) {
        EXPECT_EQ(legend.at(line)->palette().color(QPalette::ButtonText), QColor(expected))
            << "line " << line;
    }

    // The zoom pill follows the buttons and the wheel alike.
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("100%"));
    // Each press moves the zoom by ten points: 100 to 110 here, then three presses out give 110 -
    // 30 = 80.
    results_view(*w).zoom_in_button->click();
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("110%"));
    for (int i = 0; i < 3; ++i)
        results_view(*w).zoom_out_button->click();
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("80%"));
    // Calls the chart itself with no button involved, so the label has to follow the chart's own
    // zoom and cannot merely count button presses: 80 becomes 90.
    chart->zoom_in();
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("90%"));
    // The expected text is the minus sign U+2212, not the keyboard's hyphen; the two look alike
    // but compare unequal.
    EXPECT_EQ(results_view(*w).zoom_out_button->text(), QStringLiteral("−"));
    EXPECT_EQ(
        results_view(*w).zoom_out_button->accessibleName(), QStringLiteral("Zoom out Aquagram"));
    EXPECT_EQ(results_view(*w).zoom_in_button->toolTip(), QStringLiteral("Zoom in"));

    // A new generation starts over: zoom 1, every line shown.
    legend.at(2)->click();
    Access::generate(*w);
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("100%"));
    EXPECT_NE(Access::chart(*w), nullptr);
    for (const auto &[line, button] : Access::legend(*w))
        EXPECT_TRUE(button->isChecked() && Access::chart(*w)->is_line_visible(line));

    // The chart is made at the window's text scale.
    w->set_font_scale(150);
    // Two routes are checked: a chart generated while the scale is already 150, and below it an
    // existing chart that must follow a change back to 100.
    Access::generate(*w);
    EXPECT_EQ(Access::chart(*w)->font_scale(), 150);
    w->set_font_scale(100);
    EXPECT_EQ(Access::chart(*w)->font_scale(), 100);

    // Back leads to the processing page; the result stays.
    results_view(*w).results_back_button->click();
    EXPECT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_TRUE(Access::analysis(*w).has_value());
}

// Each case picks rows by name and states the whole count text, including the singular "1 input".
// The two numbers after the dash add up to the first.
TEST(ResultsPage, ProvenanceCountsPlottedLinesByName)
{
    struct Case
    {
        const char *what;
        std::function<void(DemoWindow &)> choose;
        const char *expected;
    };
    const std::vector<Case> cases = {
        { "one prepared row", [](DemoWindow &w) { Access::choose_only(w, { "Basalt" }); },
            "1 input — 1 original, 0 processed" },
        { "two prepared rows",
            [](DemoWindow &w) {
                Access::choose_only(w, { "Basalt", "Quartz" });
            },
            "2 inputs — 2 original, 0 processed" },
        { "a prepared row and a derived one",
            [](DemoWindow &w) {
                // The choice comes before derive(), since choose_only() replaces the whole set of
                // names and would drop the derived row's name. Granite and Quartz serve as
                // operands although they are not chosen, because derive() looks among all
                // processed rows.
                Access::choose_only(w, { "Basalt" });
                Access::derive(w, "average", { "Granite", "Quartz" });
            },
            "2 inputs — 1 original, 1 processed" },
        // Choices go by name, so the prepared Opal is plotted beside the renamed row.
        { "a derived row renamed to a prepared group's name",
            [](DemoWindow &w) {
                // Starts from no choice; the two derive() calls then add "Opal" and the
                // difference's own name. Three rows match: the prepared Opal, the sum renamed to
                // Opal and the difference. Both Opals count as original because their name is that
                // of a prepared group, which gives 2 original and 1 processed.
                Access::choose_only(w, {});
                Access::derive(w, "add", { "Granite", "Quartz" }, "Opal");
                Access::derive(w, "subtract", { "Granite", "Quartz" });
            },
            "3 inputs — 2 original, 1 processed" },
    };
    for (const Case &c : cases) {
        // A fresh window for each case, as derived rows are appended to the window's rows and
        // would otherwise still be there, and possibly chosen, in the next case.
        auto w = window_with_demo_rows();
        c.choose(*w);
        Access::generate(*w);
        ASSERT_TRUE(Access::analysis(*w).has_value()) << c.what;
        EXPECT_EQ(results_view(*w).provenance_label->text(),
            QStringLiteral("DEMO_1.xlsx  ·  SNV applied  ·  ") + QString::fromUtf8(c.expected))
            << c.what;
    }
}

// Succeeds once with the table open and then fails, so that there is a chart, a filled table and a
// set of enabled buttons for the failure to clear.
TEST(ResultsPage, AFailedGenerationShowsTheErrorPageAndLeavesNoResult)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    Access::show_table(*w);
    ASSERT_TRUE(Access::analysis(*w).has_value());

    // An empty choice is what makes the next generation fail; the input and the prepared rows are
    // untouched.
    Access::choose_only(*w, {});
    Access::generate(*w);
    EXPECT_FALSE(Access::analysis(*w).has_value());
    EXPECT_EQ(w->current_page(), DemoWindow::ERROR);
    EXPECT_EQ(w->error_file_label->text(), QStringLiteral("DEMO_1.xlsx"));
    // The status text is a fixed lead-in followed by the reason for the failure, and both parts
    // are compared.
    EXPECT_EQ(w->status_label->text(),
        QStringLiteral("Norvessa could not generate the Aquagram®: Select at least one processed "
                       "row for the Aquagram®."));
    EXPECT_FALSE(results_view(*w).show_table_button->isEnabled());
    for (const auto &[extension, button] : results_view(*w).export_buttons)
        EXPECT_FALSE(button->isEnabled());
    // Nothing of the earlier result stays on show.
    EXPECT_EQ(Access::chart(*w), nullptr);
    // The dialog is not closed by the failure. It stays open and its mean column falls back to the
    // dash.
    EXPECT_TRUE(w->overall_mean_dialog->isVisible());
    EXPECT_EQ(cell(*w, 0, 3), QStringLiteral("—"));
    // The rail still leads back to the kept selection and rows, but not to a result.
    EXPECT_TRUE(w->rail_steps[2].frame->isEnabled());
    EXPECT_FALSE(w->rail_steps[3].frame->isEnabled());
    w->overall_mean_dialog->close();
}

TEST(ResultsPage, WithoutAnInputGenerateOnlyRefreshes)
{
    // Built directly instead of through window_with_demo_rows(), so no input has been opened and
    // no row prepared. Unlike an empty choice of rows, this is not treated as an error: the page
    // stays EMPTY and the status line stays blank.
    DemoWindow w;
    Access::generate(w);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    EXPECT_FALSE(Access::analysis(w).has_value());
    EXPECT_EQ(w.status_label->text(), QString());
    EXPECT_TRUE(results_view(w).chart_placeholder->text()
        == QStringLiteral("Your Aquagram® will appear here."));
}

// Compares the table's text with means computed outside the application, so an error in its own
// averaging or number format cannot hide behind itself.
TEST(ResultsPage, OverallMeanTableHoldsTheIndependentlyComputedMeans)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    const QStringList expected = independent_measured_and_means();
    // Must hold before the loop, which indexes `expected` by row.
    ASSERT_EQ(expected.size(), 12);
    QTableWidget *table = w->overall_mean_dialog->table;
    ASSERT_EQ(table->rowCount(), 12);
    ASSERT_EQ(table->columnCount(), 4);
    for (int row = 0; row < 12; ++row) {
        const WamacsCoordinate &c = CLASSIC_12[size_t(row)];
        EXPECT_EQ(cell(*w, row, 0), assignment_text(c));
        EXPECT_EQ(cell(*w, row, 1), QString::number(c.target_nm));
        // The two cells are joined by a tab to match one line of the script's output, so the
        // rounding to two decimals and to six significant digits is compared along with the
        // values.
        EXPECT_EQ(cell(*w, row, 2) + u'\t' + cell(*w, row, 3), expected[row]) << "row " << row;
        const QTableWidgetItem *item = table->item(row, 3);
        // Equality, not a bit test: an extra flag such as Qt::ItemIsEditable would fail here.
        EXPECT_EQ(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled) << "read-only";
        EXPECT_EQ(item->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    // The loop above takes its expected assignment from assignment_text() itself, so this literal
    // pins what that function really returns for the first coordinate.
    EXPECT_EQ(cell(*w, 0, 0), QStringLiteral("ν1+ν3 free water"));

    // Hidden lines still count: the means cover every plotted line.
    const QString before = overall_mean_table_tsv(*table);
    for (const auto &[line, button] : Access::legend(*w))
        if (line % 2 == 0)
            button->click();
    EXPECT_EQ(overall_mean_table_tsv(*table), before);
}

// Follows one dialog through its life: refused without a result, opened from the button, kept open
// while another input and then a failed open replace the state, and closed by its own button.
TEST(ResultsPage, TableDialogIsNonModalAndStaysOpenAcrossNewInputs)
{
    auto w = window_with_demo_rows();
    OverallMeanDialog *dialog = w->overall_mean_dialog;
    Access::show_table(*w);
    EXPECT_FALSE(dialog->isVisible()) << "no table without a result";

    Access::generate(*w);
    results_view(*w).show_table_button->click();
    // Asserted, since the checks after it are about a dialog that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("demoOverallMeanDialog"));
    EXPECT_EQ(dialog->parentWidget(), w.get());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_GE(dialog->width(), 700);
    EXPECT_GE(dialog->height(), 520);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Overall mean result table"));
    EXPECT_EQ(dialog->heading->text(), QStringLiteral("Overall mean result table"));
    EXPECT_EQ(dialog->note->text(), QStringLiteral("Overall mean of the selected processed rows"));
    EXPECT_EQ(dialog->copy_button->text(), QStringLiteral("Copy table"));
    EXPECT_EQ(dialog->copy_button->accessibleName(),
        QStringLiteral("Copy the overall mean table to the clipboard"));
    EXPECT_EQ(dialog->close_button->text(), QStringLiteral("Close"));
    QTableWidget *table = dialog->table;
    EXPECT_EQ(table->objectName(), QStringLiteral("demoResultsTable"));
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({ "WAMACS", "Target (nm)", "Measured (nm)", "Overall mean" }));
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(table->alternatingRowColors());
    EXPECT_TRUE(table->isCornerButtonEnabled());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    EXPECT_TRUE(table->horizontalHeader()->stretchLastSection());
    // The window stays usable beside it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Another input: the dialog stays, with assignments, targets and dashes; selection kept.
    table->setRangeSelected(QTableWidgetSelectionRange(4, 1, 5, 2), true);
    // Goes through the window's own open_input(), not the test access, because the clearing of the
    // old result is what is being tested.
    w->open_input(demo_path("demo_2"));
    EXPECT_EQ(w->current_page(), DemoWindow::SELECT);
    EXPECT_TRUE(dialog->isVisible());
    // The first two columns depend on the fixed coordinate list alone and keep their text without
    // a result. The measured wavelength and the mean come from an analysis, so they turn into
    // dashes.
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(cell(*w, row, 0), assignment_text(CLASSIC_12[size_t(row)]));
        EXPECT_EQ(cell(*w, row, 1), QString::number(CLASSIC_12[size_t(row)].target_nm));
        EXPECT_EQ(cell(*w, row, 2), QStringLiteral("—"));
        EXPECT_EQ(cell(*w, row, 3), QStringLiteral("—"));
    }
    // Rows 4 to 5 by columns 1 to 2 make 2 x 2 = 4 cells. They are still selected although some of
    // their texts changed, so refreshing the table must not clear its selection.
    EXPECT_EQ(table->selectedItems().size(), 4);
    EXPECT_EQ(Access::chart(*w), nullptr);
    EXPECT_TRUE(results_view(*w).legend_row->isHidden());
    EXPECT_EQ(results_view(*w).provenance_label->text(), QString());
    EXPECT_EQ(results_view(*w).zoom_percent_label->text(), QStringLiteral("100%"));
    EXPECT_FALSE(results_view(*w).show_table_button->isEnabled());

    // A failed open clears the same way.
    w->open_input(QStringLiteral("/nonexistent/input.csv"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(cell(*w, 7, 3), QStringLiteral("—"));
    dialog->close_button->click();
    EXPECT_FALSE(dialog->isVisible());
}

// Checks the copy rule three ways: the text function, copy_table(), and the Copy key with the
// focus on the table and on a button.
TEST(ResultsPage, TableCopiesItsSelectionRectangleAsTabSeparatedText)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    OverallMeanDialog *dialog = w->overall_mean_dialog;
    QTableWidget *table = dialog->table;
    auto c = [&](int row, int column) { return cell(*w, row, column); };

    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> selected; // (row, column), 0-based
        QString expected;
    };
    // The expected text for an empty selection: the header line and then the 12 rows. A selection,
    // by contrast, is copied without the header.
    QStringList all = { QStringLiteral("WAMACS\tTarget (nm)\tMeasured (nm)\tOverall mean") };
    for (int row = 0; row < 12; ++row)
        all << QStringList({ c(row, 0), c(row, 1), c(row, 2), c(row, 3) }).join(u'\t');
    // Rows and columns without a selected cell are left out, and unselected cells inside the
    // remaining grid become empty. Cells (0, 0) and (2, 3) therefore give a 2 x 2 grid: the first
    // text and a tab, a newline, then a tab and the second text. In the L shape the last line ends
    // in a tab because (2, 2) is not selected.
    const std::vector<Case> cases = {
        { "nothing selected: header and every row", {}, all.join(u'\n') },
        { "two cells apart: their rectangle with the other corners empty", { { 0, 0 }, { 2, 3 } },
            c(0, 0) + QStringLiteral("\t\n\t") + c(2, 3) },
        { "one cell", { { 5, 2 } }, c(5, 2) },
        { "a column", { { 3, 3 }, { 4, 3 }, { 5, 3 } },
            c(3, 3) + u'\n' + c(4, 3) + u'\n' + c(5, 3) },
        { "an L shape", { { 1, 1 }, { 1, 2 }, { 2, 1 } },
            c(1, 1) + u'\t' + c(1, 2) + u'\n' + c(2, 1) + u'\t' },
        { "rows apart keep no line for the rows between", { { 0, 1 }, { 11, 1 } },
            c(0, 1) + u'\n' + c(11, 1) },
    };
    for (const Case &k : cases) {
        // Without this the selection of one case would carry over into the next.
        table->clearSelection();
        for (const auto &[row, column] : k.selected)
            table->item(row, column)->setSelected(true);
        EXPECT_EQ(overall_mean_table_tsv(*table), k.expected) << k.what;
        dialog->copy_table();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), k.expected) << k.what;
    }
    // Thirteen lines, the header and 12 rows, have 12 newlines between them and none at the end.
    EXPECT_EQ(all.join(u'\n').count(u'\n'), 12);
    EXPECT_FALSE(all.join(u'\n').endsWith(u'\n'));

    // The Copy key anywhere in the dialog copies by the same rule, not only the current cell.
    dialog->show();
    QApplication::setActiveWindow(dialog);
    // Key events depend on focus, and focus on the dialog being the active window, so the test
    // stops here if activation does not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
    table->clearSelection();
    // NoUpdate makes (3, 3) the current cell without selecting it. Qt's item views by default copy
    // the current cell's text on the Copy key, so the full table on the clipboard shows that the
    // dialog's rule took over.
    table->selectionModel()->setCurrentIndex(
        table->model()->index(3, 3), QItemSelectionModel::NoUpdate);
    table->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(table, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all.join(u'\n'));
    // The clipboard already holds exactly the text expected next, so without clearing it the
    // second key press could do nothing and still pass.
    QGuiApplication::clipboard()->clear();
    dialog->copy_button->setFocus();
    QTest::keySequence(dialog->copy_button, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all.join(u'\n'));
    dialog->close();
}

TEST(ResultsPage, CopiedShowsUntil1400MsAfterTheFirstPress)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    OverallMeanDialog *dialog = w->overall_mean_dialog;
    QTimer *timer = dialog->copy_feedback_timer;
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1400);

    // Started before the click, so the time it reports is at least the time since the press.
    QElapsedTimer since_first;
    since_first.start();
    dialog->copy_button->click();
    EXPECT_EQ(dialog->copy_button->text(), QStringLiteral("Copied"));
    ASSERT_TRUE(timer->isActive());
    // Some of the 1400 ms gone (polled, so a slow machine only waits longer), then a second press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->remainingTime() <= 1300; }, 5000));
    // remainingTime() is -1 for a stopped timer, which also satisfies the wait for 1300 or less.
    // This check tells a timer that is still running from one that has run out.
    ASSERT_TRUE(timer->isActive()) << "the machine paused past the whole feedback";
    // Read before the second press and at most 1300 here, so a restart to 1400 would clearly
    // exceed it.
    const int left = timer->remainingTime();
    dialog->copy_button->click();
    EXPECT_EQ(dialog->copy_button->text(), QStringLiteral("Copied"));
    // The second press does not start the 1400 ms again: what is left is at most what the first
    // press left (a restart would leave 1400 ms).
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), left);
    // The restore comes 1400 ms after the first press, never earlier.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog->copy_button->text() != QStringLiteral("Copied"); }, 5000));
    EXPECT_GE(since_first.elapsed(), 1400);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(dialog->copy_button->text(), QStringLiteral("Copy table"));

    // A language switch during the feedback shows that language's "Copy table" at once, and
    // the restore leaves it there.
    dialog->copy_button->click();
    w->apply_language(QStringLiteral("Japanese"));
    const QString japanese_copy = w->t(QStringLiteral("copy_table"), QStringLiteral("Copy table"));
    EXPECT_EQ(dialog->copy_button->text(), japanese_copy);
    // Waits for the timer itself and not for the text, since the text is already the Japanese one
    // and must still be the same after the timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    EXPECT_EQ(dialog->copy_button->text(), japanese_copy);
    // Puts English back. WithoutAnInputGenerateOnlyRefreshes builds a window without choosing a
    // language and expects an English text, so a language left behind could matter there.
    w->apply_language(QStringLiteral("English"));
    EXPECT_EQ(dialog->copy_button->text(), QStringLiteral("Copy table"));
}

TEST(ResultsPage, HidingALegendLineHidesOnlyItsChartLine)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    DemoAquagramChart *chart = Access::chart(*w);
    // The handle stores the strip and a line number and no state, so the same `granite` reports
    // the new text, tooltip and icon after each click.
    const auto granite = Access::legend(*w).at(1);
    granite->click();
    EXPECT_FALSE(chart->is_line_visible(1));
    // The neighbours on both sides are checked, which would reveal an index that is off by one.
    EXPECT_TRUE(chart->is_line_visible(0) && chart->is_line_visible(2));
    EXPECT_EQ(granite->text(), QStringLiteral("○ Granite"));
    EXPECT_EQ(granite->property("hidden").toString(), QStringLiteral("true"));
    EXPECT_EQ(granite->toolTip(), QStringLiteral("Show this Aquagram line"));
    EXPECT_EQ(granite->iconSize(), QSize(12, 12));
    EXPECT_FALSE(granite->icon().isNull());
    // The panel is light in every theme, so the glyph is the one drawn dark for light surfaces.
    auto dark_pixels = [](const QIcon &icon) {
        const QImage image = icon.pixmap(12, 12).toImage();
        int dark = 0;
        // Counts pixels that are more than half opaque and whose grey value is below 96.
        // Transparent background does not count whatever its colour, and neither does a light
        // glyph.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 96;
        return dark;
    };
    // The line stays hidden throughout, because a shown line has a null icon and there would be no
    // pixels to count. The icon is asked for again after each theme change.
    for (ThemeName theme : { ThemeName::DARK, ThemeName::AQUA, ThemeName::LIGHT }) {
        w->set_theme(theme);
        EXPECT_GT(dark_pixels(granite->icon()), 4) << value_text(theme).toStdString();
    }
    granite->click();
    EXPECT_TRUE(chart->is_line_visible(1));
    EXPECT_EQ(granite->text(), QStringLiteral("● Granite"));
    EXPECT_EQ(granite->property("hidden").toString(), QStringLiteral("false"));
    EXPECT_TRUE(granite->icon().isNull());
}

// Checks the layout twice with the same 53 lines, 13 prepared and 40 derived: first at the 1400 x
// 900 of window_with_demo_rows(), then at the window's minimum size.
TEST(ResultsPage, ManyLinesWrapTheLegendWithoutWideningTheWindow)
{
    auto w = window_with_demo_rows();
    // Thirteen rows plus derived ones: far more legend than one row holds.
    for (int i = 0; i < 40; ++i)
        Access::derive(
            *w, "average", { "Granite", "Quartz" }, QStringLiteral("Average number %1").arg(i));
    Access::generate(*w);
    // Lets pending layout requests run, so the sizes read below are those of the finished layout.
    QCoreApplication::processEvents();
    EXPECT_EQ(Access::legend(*w).size(), 53u);
    EXPECT_LE(w->minimumSizeHint().width(), 1400);
    EXPECT_LE(results_view(*w).legend_row->height(), 200);
    EXPECT_GE(Access::chart(*w)->height(), 460);

    // At the window's minimum size the chart gives way, so it never covers the legend, and at
    // least a row of legend buttons stays in view.
    w->resize(w->minimumSize());
    QCoreApplication::processEvents();
    ASSERT_EQ(w->size(), QSize(1060, 720));
    // geometry() is relative to a widget's parent, so comparing these two rectangles relies on the
    // chart and the legend row having the same parent.
    const QRect chart = Access::chart(*w)->geometry();
    const QRect legend = results_view(*w).legend_row->geometry();
    EXPECT_LE(chart.bottom(), legend.top());
    EXPECT_GE(legend.height(), Access::legend(*w).at(0)->height());
    EXPECT_LE(legend.bottom(), results_view(*w).chart_panel->contentsRect().bottom());
}

// Eighty lines at the opening size: the legend scrolls within its bounded strip and the page
// does not scroll, so every button of the export row stays in view, View spectra the last.
TEST(ResultsPage, EightyLinesLeaveTheWholeRouteInViewAtTheOpeningSize)
{
    auto w = window_with_demo_rows();
    // 67 derived rows on top of the 13 prepared ones make 80.
    for (int i = 0; i < 67; ++i)
        Access::derive(
            *w, "average", { "Granite", "Quartz" }, QStringLiteral("Average number %1").arg(i));
    w->resize(1060, 720);
    Access::generate(*w);
    QCoreApplication::processEvents();
    ASSERT_EQ(Access::legend(*w).size(), 80u);
    ASSERT_EQ(w->size(), QSize(1060, 720));
    // A scroll bar maximum of 0 means the page's content fits its viewport at this size.
    EXPECT_EQ(w->page_scroll->verticalScrollBar()->maximum(), 0) << "the page scrolls";
    const QWidget *viewport = w->page_scroll->viewport();
    for (QWidget *button : std::initializer_list<QWidget *> { results_view(*w).view_spectra_button,
             results_view(*w).show_table_button, results_view(*w).results_back_button }) {
        // Each button's position is mapped into the viewport's coordinates, so buttons in
        // different parents can be tested alike. contains() needs the whole rectangle inside; a
        // button cut off at the edge fails.
        const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << button->objectName().toStdString();
    }
    LegendStrip *strip = Access::legend_strip(*w);
    // heightForWidth() is the height the strip would need to show all 80 entries at its present
    // width. A lower row shows that the strip scrolls and did not push the page taller.
    EXPECT_LT(results_view(*w).legend_row->height(), strip->heightForWidth(strip->width()));
}

TEST(ResultsPage, LegendEntriesFollowTheTextScaleAtOnce)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    LegendStrip *strip = Access::legend_strip(*w);
    // The entry font is the window sheet's 12 px at 100 %; an entry is as tall as the push
    // buttons the legend had (their 25 px least text height, 4 px padding and 1 px border).
    struct Case
    {
        int scale, pixels, height;
    };
    // The order matters: the window starts at 100, so beginning with 200 makes each step a real
    // change, which the width check needs. Font sizes are 12 px times the scale, so 150 gives 18.
    // The height is 25 + 2 x 4 + 2 x 1 = 35 while the text fits in 25 px; at 200 the expected 40
    // leaves 30 px for the text.
    for (const Case &c : { Case { 200, 24, 40 }, Case { 100, 12, 35 }, Case { 150, 18, 35 } }) {
        const int before = strip->entry_rect(0).width();
        w->set_font_scale(c.scale);
        QCoreApplication::processEvents();
        EXPECT_EQ(QFontInfo(strip->font()).pixelSize(), c.pixels) << c.scale;
        EXPECT_EQ(strip->entry_rect(0).height(), c.height) << c.scale;
        EXPECT_NE(strip->entry_rect(0).width(), before) << c.scale;
        // However large the text, the legend row may be at most three rows of entries high.
        EXPECT_LE(results_view(*w).legend_row->height(), strip->rows_height(strip->width(), 3))
            << c.scale;
    }
    w->set_font_scale(100);
}
