// The processing page driven as a user drives it: layout, operations, derived numbers,
// renaming and deleting, the route through Continue and Back.
#include "page_views.h"
#include "processing_page_access.h"

#include "i18n/localization.h"
#include <QFontInfo>
#include <algorithm>

using namespace norvessa;
using namespace norvessa::processing_page_test;

namespace {

// The tests' fixture, not the page class of the same name.
using processing_page_test::ProcessingPage;

// Pins down the page as it stands right after Continue: nothing chosen, no operand checked, no
// baseline, Average preset and both action buttons disabled. The other tests start from this
// state.
TEST_F(ProcessingPage, AfterContinueWithThreeGroups)
{
    start();
    EXPECT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(
        processing_view(*w).process_heading->text(), QStringLiteral("Process the selected groups"));
    EXPECT_EQ(processing_view(*w).process_source_label->text(), QStringLiteral("small_case.csv"));
    // The colours go by position among the rows, so these are the first three line colours, in the
    // order in which the groups were passed.
    EXPECT_EQ(inputs(),
        QStringList({ "▾ Original groups · SNV applied", "Stone1 #0070c0", "Water #b06f00",
            "Stone2 #b4236b" }));
    QListWidgetItem *original = header(QStringLiteral("original"));
    ASSERT_TRUE(original);
    // Exactly this flag and no other: the header reacts to clicks but can be neither selected nor
    // checked by the user.
    EXPECT_EQ(original->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(original->toolTip(), QStringLiteral("Click to expand or collapse this section"));
    EXPECT_EQ(original->foreground().color(), QColor(QStringLiteral("#7e8797")));
    EXPECT_TRUE(original->font().bold());
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_FALSE(processing_view(*w).process_generate_button->isEnabled());
    EXPECT_EQ(processing_view(*w).operation_control->current(), QStringLiteral("average"));
    EXPECT_EQ(processing_view(*w).create_row_button->text(), QStringLiteral("Create average row"));
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled());
    EXPECT_FALSE(processing_view(*w).baseline_controls->isVisible());
    EXPECT_FALSE(processing_view(*w).subtract_caption_label->isVisible());
    EXPECT_FALSE(processing_view(*w).process_error_label->isVisible());
    EXPECT_EQ(processing_view(*w).prepared_rows_list->count(), 3);
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_EQ(processing_view(*w).baseline_list->count(), 3);
    EXPECT_TRUE(processing_view(*w).baseline_list->selectedItems().isEmpty());

    // A prepared row: checkbox, dot and name with its formula, no rename or delete.
    ProcessedRowWidget *stone1 = row_widget(QStringLiteral("Stone1"));
    ASSERT_TRUE(stone1);
    EXPECT_EQ(stone1->objectName(), QStringLiteral("demoProcessedRowWidget"));
    EXPECT_EQ(stone1->height(), 38);
    EXPECT_EQ(stone1->checkbox()->objectName(), QStringLiteral("demoRowCheckbox"));
    EXPECT_EQ(stone1->checkbox()->size(), QSize(16, 16));
    EXPECT_EQ(
        stone1->checkbox()->accessibleName(), QStringLiteral("Select Stone1 for the Aquagram"));
    // An unchecked box has no icon at all; the tick is set only while the row is chosen.
    EXPECT_TRUE(stone1->checkbox()->icon().isNull());
    EXPECT_EQ(stone1->name_label()->objectName(), QStringLiteral("demoProcessedRowName"));
    // When the name fits, the tooltip is the formula alone. Once a name is cut, the whole name
    // comes before it, as the test with the long name shows.
    EXPECT_EQ(stone1->name_label()->toolTip(), Access::rows(*w)[0].formula());
    EXPECT_FALSE(stone1->name_label()->toolTip().isEmpty());
    EXPECT_EQ(stone1->dot_label()->text(), QStringLiteral("●"));
    EXPECT_FALSE(stone1->rename_button());
    EXPECT_FALSE(stone1->delete_button());

    // findChild gives null when no descendant has the name, so renaming one of these objects fails
    // here with the name in the message.
    const QStringList names = { "demoHeading", "demoSubheading", "demoResultPanel",
        "demoWorkflowCard", "demoProcessedRowsList", "demoPreparedRowsList", "demoBaselineList",
        "demoWarning", "demoCounter", "demoSegmented" };
    for (const QString &name : names)
        EXPECT_TRUE(w->process_page->findChild<QWidget *>(name)) << name.toStdString();
}

// Creates an average from two prepared rows, then a sum that uses this average as an operand. It
// shows that a result goes into a section of its own, can be used again at once, and is not chosen
// for the Aquagram by itself.
TEST_F(ProcessingPage, AverageOfTwoOperandsLandsInProcessedUnchosen)
{
    start();
    click_operand(QStringLiteral("Stone1"));
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled())
        << "one operand is not enough for an average";
    click_operand(QStringLiteral("Stone2"));
    EXPECT_TRUE(processing_view(*w).create_row_button->isEnabled());
    press_create();

    const QString average = QStringLiteral("Average (Stone1, Stone2)");
    // The average sits at position 3 and takes the fourth line colour. It has both action buttons
    // but no [x].
    EXPECT_EQ(inputs(),
        QStringList({ "▾ Original groups · SNV applied", "Stone1 #0070c0", "Water #b06f00",
            "Stone2 #b4236b", "▾ Processed results", average + " #16824f +actions" }));
    ProcessedRowWidget *row = row_widget(average);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rename_button()->objectName(), QStringLiteral("demoRowActionButton"));
    EXPECT_EQ(row->delete_button()->objectName(), QStringLiteral("demoRowDeleteButton"));
    EXPECT_EQ(row->rename_button()->size(), QSize(22, 22));
    EXPECT_EQ(row->rename_button()->iconSize(), QSize(13, 13));
    EXPECT_EQ(row->rename_button()->toolTip(), QStringLiteral("Rename"));
    EXPECT_EQ(row->delete_button()->toolTip(), QStringLiteral("Delete"));
    EXPECT_EQ(row->rename_button()->accessibleName(), QStringLiteral("Rename ") + average);
    EXPECT_EQ(row->delete_button()->accessibleName(), QStringLiteral("Delete ") + average);
    // The name lists the operands with commas, the formula joins them with plus signs.
    EXPECT_EQ(row->name_label()->toolTip(), QStringLiteral("Average (Stone1 + Stone2)"));

    // The new row is offered both as an operand and as a baseline, so each of the two lists grows
    // from 3 entries to 4.
    EXPECT_EQ(processing_view(*w).prepared_rows_list->count(), 4);
    EXPECT_EQ(processing_view(*w).prepared_rows_list->item(3)->text(), average);
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_EQ(processing_view(*w).baseline_list->count(), 4);
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled());

    // Add: a sum row, labelled by its operation.
    choose_operation(QStringLiteral("add"));
    EXPECT_EQ(processing_view(*w).create_row_button->text(), QStringLiteral("Create sum row"));
    click_operand(QStringLiteral("Water"));
    // A derived row as an operand. Its full name is nested in the new one: "Add (Water, Average
    // (Stone1, Stone2))".
    click_operand(average);
    press_create();
    EXPECT_EQ(Access::row_names(*w).last(), QStringLiteral("Add (Water, ") + average + u')');
    EXPECT_EQ(dot_color(row_widget(Access::row_names(*w).last())), QStringLiteral("#7357a8"));
}

// One click anywhere on an operand entry toggles it exactly once.
TEST_F(ProcessingPage, OperandClicksToggleOnce)
{
    start();
    QListWidget *list = processing_view(*w).prepared_rows_list;
    // Asks the style where it draws the check box of an entry, from an option filled in with the
    // entry's rectangle and check state. The result counts from the entry's top left corner, which
    // is the form click_entry takes.
    const auto indicator_centre = [list](QListWidgetItem *item) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features
            = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        const QRect indicator
            = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        return indicator.center() - option.rect.topLeft();
    };
    QListWidgetItem *water = entry(list, QStringLiteral("Water"));
    // The empty point makes click_entry use the centre. The last spot lies 4 pixels in from the
    // right edge and 6 down, well away from the box and the text's start.
    const std::vector<std::pair<const char *, QPoint>> spots = {
        { "indicator", indicator_centre(water) },
        { "text", QPoint() },
        { "right end", QPoint(list->visualItemRect(water).width() - 4, 6) },
    };
    for (const auto &[where, spot] : spots) {
        // Two clicks for each spot, one to check and one to uncheck. If a click toggled twice, the
        // first would leave the entry unchecked and fail. Each spot hands the entry on unchecked.
        for (const Qt::CheckState expected : { Qt::Checked, Qt::Unchecked }) {
            click_entry(list, water, spot);
            EXPECT_EQ(water->checkState(), expected) << where;
            // The checked look is drawn through the selection, which follows the check alone.
            EXPECT_EQ(water->isSelected(), expected == Qt::Checked) << where;
        }
    }
    // A press on one entry and a release on another toggles neither.
    QListWidgetItem *stone1 = entry(list, QStringLiteral("Stone1"));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(stone1).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(water).center());
    // No operand was left checked by the loop above, so an empty list shows that neither the press
    // nor the release changed anything.
    EXPECT_TRUE(checked_operands().isEmpty());
}

// The left panel's buttons keep their whole width (text and padding) at every window width:
// where one line cannot hold them, Select all and Clear selection take a line of their own.
TEST_F(ProcessingPage, ActionButtonsKeepTheirTextAtEveryWidth)
{
    start();
    // From wide to narrow on one window, so the layout has to change while the page is showing.
    for (const int width : { 1900, 1400, 1060 }) {
        w->resize(width, 800);
        settle();
        QWidget *panel = processing_view(*w).processed_panel;
        for (QPushButton *button :
            { processing_view(*w).process_back_button, processing_view(*w).process_generate_button,
                processing_view(*w).select_all_processed_button,
                processing_view(*w).clear_processed_button }) {
            // A button narrower than its size hint would cut its text or padding.
            EXPECT_GE(button->width(), button->sizeHint().width())
                << width << " " << button->text().toStdString();
            // Full width alone is not enough, as a button could still run past the panel's edge.
            // Its rectangle is therefore mapped into the panel and has to lie inside it.
            const QRect in_panel(button->mapTo(panel, QPoint(0, 0)), button->size());
            EXPECT_TRUE(panel->rect().contains(in_panel))
                << width << " " << button->text().toStdString();
        }
        // The same y for Generate and Clear selection means that all share one line; when the
        // selection buttons wrap, their y differs.
        const bool one_line = processing_view(*w).process_generate_button->y()
            == processing_view(*w).clear_processed_button->y();
        EXPECT_EQ(one_line, width == 1900) << width;
    }
}

// Nested derived rows get long names; the rename and delete buttons stay in reach.
TEST_F(ProcessingPage, ALongNameLeavesTheButtonsInView)
{
    start();
    // Each average contains the one before, so the names nest: the second holds the first, and the
    // third holds both the first and the second.
    create_average({ "Stone1", "Water", "Stone2" });
    const QString first = Access::row_names(*w).last();
    create_average({ "Stone1", first });
    create_average({ first, Access::row_names(*w).last() });
    // Even the nested name might fit on a wide list, so the rename doubles it: the third name, a
    // space, and the third name again.
    const QString longest = Access::row_names(*w).last() + u' ' + Access::row_names(*w).last();
    rename(Access::row_names(*w).last(), longest);
    ProcessedRowWidget *row = row_widget(longest);
    ASSERT_TRUE(row);
    settle();
    const int width = processing_view(*w).processed_rows_list->viewport()->width();
    // The name must really be wider than the list, or nothing would be cut and the checks below
    // would prove nothing.
    ASSERT_GT(row->name_label()->fontMetrics().horizontalAdvance(longest), width);
    EXPECT_LE(row->geometry().right(), width);
    // The button's geometry counts from the row, so its corner is mapped to the viewport before it
    // is compared with the viewport's width.
    EXPECT_LE(row->mapTo(processing_view(*w).processed_rows_list->viewport(),
                     row->delete_button()->geometry().bottomRight())
                  .x(),
        width);
    EXPECT_TRUE(row->delete_button()->isVisible());
    // The cut name ends with an ellipsis; the tooltip gives the whole name, then the formula.
    EXPECT_TRUE(row->name_label()->text().endsWith(u'…'))
        << row->name_label()->text().toStdString();
    EXPECT_EQ(row->name_label()->toolTip(), longest + u'\n' + Access::rows(*w).back().formula());
}

// Follows Subtract from the choice of operation to the finished rows. The baseline is cleared by
// every change of the operands, so it has to be chosen last, and the create button and the caption
// appear only once both parts are there.
TEST_F(ProcessingPage, SubtractionAgainstABaseline)
{
    start();
    choose_operation(QStringLiteral("subtract"));
    EXPECT_TRUE(processing_view(*w).baseline_controls->isVisible());
    EXPECT_EQ(processing_view(*w).baseline_label->text(), QStringLiteral("Baseline group"));
    EXPECT_EQ(
        processing_view(*w).create_row_button->text(), QStringLiteral("Create subtract row(s)"));
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled());

    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    // Two operands would do for an average; Subtract still waits for its baseline.
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled()) << "no baseline yet";
    EXPECT_FALSE(processing_view(*w).subtract_caption_label->isVisible());
    choose_baseline(QStringLiteral("Water"));
    EXPECT_TRUE(processing_view(*w).create_row_button->isEnabled());
    ASSERT_TRUE(processing_view(*w).subtract_caption_label->isVisible());
    // One result for each operand, in list order, and all of them against the same baseline.
    EXPECT_EQ(processing_view(*w).subtract_caption_label->text(),
        QStringLiteral("Creates 2 results: Stone1 ") + MINUS + " Water, Stone2 " + MINUS
            + " Water");

    // Another operand asks for the baseline again.
    click_operand(QStringLiteral("Water"));
    EXPECT_TRUE(processing_view(*w).baseline_list->selectedItems().isEmpty());
    EXPECT_FALSE(processing_view(*w).subtract_caption_label->isVisible());
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled());
    // Takes Water out of the operands again, which leaves Stone1 and Stone2. Both of the clicks
    // clear the baseline, so it is chosen anew below.
    click_operand(QStringLiteral("Water"));
    EXPECT_TRUE(processing_view(*w).baseline_list->selectedItems().isEmpty())
        << "unchecking clears it as well";

    choose_baseline(QStringLiteral("Water"));
    press_create();
    // The two results are appended behind the three prepared rows, in the order of their operands.
    EXPECT_EQ(Access::row_names(*w),
        QStringList({ "Stone1", "Water", "Stone2", "Stone1 " + MINUS + " Water",
            "Stone2 " + MINUS + " Water" }));
    EXPECT_EQ(Access::rows(*w)[3].formula(), QStringLiteral("Subtract (Stone1 ") + MINUS + " Water)");
    // The refill unchecks the operands and clears the baseline; the operation stays.
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_TRUE(processing_view(*w).baseline_list->selectedItems().isEmpty());
    EXPECT_FALSE(processing_view(*w).subtract_caption_label->isVisible());
    EXPECT_EQ(processing_view(*w).operation_control->current(), QStringLiteral("subtract"));
    EXPECT_TRUE(processing_view(*w).baseline_controls->isVisible());

    // The baseline row as its own operand: that row minus itself, all zeros.
    click_operand(QStringLiteral("Water"));
    // The baseline may be among the operands. The row is then subtracted from itself, and the
    // caption counts one result.
    choose_baseline(QStringLiteral("Water"));
    EXPECT_EQ(processing_view(*w).subtract_caption_label->text(),
        QStringLiteral("Creates 1 result: Water ") + MINUS + " Water");
    press_create();
    const PreviewProcessedRow &self = Access::rows(*w).back();
    EXPECT_EQ(self.name, QStringLiteral("Water ") + MINUS + " Water");
    // Water is on both sides of the subtraction but is listed once as a source.
    EXPECT_EQ(self.source_groups(), QStringList({ "Water" }));
    // maxCoeff needs at least one value, so an empty row has to stop the test here.
    ASSERT_GT(self.values.size(), 0);
    // An exact comparison is right here: a finite number minus itself is exactly zero, with no
    // rounding.
    EXPECT_EQ(self.values.cwiseAbs().maxCoeff(), 0.0);

    // Leaving Subtract hides the baseline and the caption.
    choose_operation(QStringLiteral("average"));
    EXPECT_FALSE(processing_view(*w).baseline_controls->isVisible());
    EXPECT_EQ(processing_view(*w).create_row_button->text(), QStringLiteral("Create average row"));
}

// Rows made through the page hold the numbers numpy computed for the same inputs
// (tests/fixtures/analysis/make_expected.py).
TEST_F(ProcessingPage, DerivedValuesMatchTheIndependentCalculation)
{
    // Leaf comes in as a fourth group because one of the expected averages contains it.
    start({ "Stone1", "Water", "Stone2", "Leaf" });
    choose_operation(QStringLiteral("subtract"));
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    choose_baseline(QStringLiteral("Water"));
    press_create();
    // The operands are the two rows just created, so this checks numbers that went through two
    // operations, a subtraction and then an average.
    create_average({ "Stone1 " + MINUS + " Water", "Stone2 " + MINUS + " Water" });
    create_average({ "Stone1", "Stone2", "Leaf" });
    choose_operation(QStringLiteral("add"));
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    press_create();

    const QJsonObject expected
        = norvessa::testing::load_json_fixture(QStringLiteral("small_case.json"))
              .value(QStringLiteral("derived"))
              .toObject();
    // These strings are both the names the page gives its rows and the keys of the expected
    // values, so a change in the naming has to be made in the JSON fixture too.
    const QStringList fixture_names = { "Stone1 " + MINUS + " Water",
        "Average (Stone1 " + MINUS + " Water, Stone2 " + MINUS + " Water)",
        "Average (Stone1, Stone2, Leaf)", "Add (Stone1, Stone2)" };
    int compared = 0;
    for (const PreviewProcessedRow &row : Access::rows(*w)) {
        // Nine rows exist by now: four prepared, two subtractions, two averages and a sum. Only
        // the four named above are compared; the others are passed over.
        if (!fixture_names.contains(row.name))
            continue;
        ++compared;
        EXPECT_TRUE(norvessa::testing::agrees(
            row.values, norvessa::testing::json_vector(expected.value(row.name))))
            << row.name.toStdString();
    }
    // A row whose name matched nothing would be passed over silently in the loop. The count makes
    // sure that all four were really compared.
    EXPECT_EQ(compared, fixture_names.size());
}

// Collapsing takes a section's rows out of the list but must not touch what is chosen. The test
// therefore compares the visible entries with the counter and with the rows the window would
// generate from, while sections are collapsed and expanded in turn.
TEST_F(ProcessingPage, CollapsedSectionsKeepTheirChoices)
{
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(row_widget(QStringLiteral("Stone1"))->checkbox(), Qt::LeftButton);
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("1 selected"));

    click_entry(processing_view(*w).processed_rows_list, header(QStringLiteral("original")));
    EXPECT_EQ(inputs(),
        QStringList({ "▸ Original groups · SNV applied", "▾ Processed results",
            "Average (Stone1, Water) #16824f +actions" }));
    EXPECT_EQ(Access::collapsed(*w), QSet<QString>({ "original" }));
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("1 selected"));
    // Stone1 has no entry in the list at this point and is still generated, because the choice is
    // kept by name in the window and not in the row widgets.
    EXPECT_EQ(Access::generated_names(*w), QStringList({ "Stone1" }));
    EXPECT_TRUE(processing_view(*w).process_generate_button->isEnabled());

    // Select all also chooses the rows of the collapsed section.
    QTest::mouseClick(processing_view(*w).select_all_processed_button, Qt::LeftButton);
    // Three rows of the collapsed section and the one average in view.
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("4 selected"));
    EXPECT_EQ(Access::generated_names(*w),
        QStringList({ "Stone1", "Water", "Stone2", "Average (Stone1, Water)" }));

    // The collapse survives a creation, a theme rebuild and collapsing the other section.
    create_average({ "Stone1", "Stone2" });
    // Writes only the stored theme and then refills the list, instead of calling set_theme on the
    // window. TearDown puts the light theme back.
    Settings().set_demo_theme(ThemeName::DARK);
    Access::refill_inputs(*w);
    click_entry(processing_view(*w).processed_rows_list, header(QStringLiteral("processed")));
    EXPECT_EQ(inputs(), QStringList({ "▸ Original groups · SNV applied", "▸ Processed results" }));
    click_entry(processing_view(*w).processed_rows_list, header(QStringLiteral("original")));
    // The three rows come back with their ticks, although their widgets were gone while the
    // section was collapsed. The other section stays collapsed.
    EXPECT_EQ(inputs(),
        QStringList({ "▾ Original groups · SNV applied", "Stone1 #0070c0 [x]", "Water #b06f00 [x]",
            "Stone2 #b4236b [x]", "▸ Processed results" }));

    // The processed section is still collapsed here, so a count of zero shows that Clear selection
    // reaches hidden rows as well.
    QTest::mouseClick(processing_view(*w).clear_processed_button, Qt::LeftButton);
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_FALSE(processing_view(*w).process_generate_button->isEnabled());
}

// Where a press lands on a row decides whether it flips the row's checkbox.
TEST_F(ProcessingPage, RowWidgetClickRules)
{
    start();
    create_average({ "Stone1", "Water" });
    const QString name = QStringLiteral("Average (Stone1, Water)");
    // One way of pressing on the row, a label for failure messages, and whether the checkbox
    // should have changed afterwards.
    struct Case
    {
        const char *where;
        std::function<void(ProcessedRowWidget *)> press;
        bool flips;
    };
    const std::vector<Case> cases = {
        { "name", [](ProcessedRowWidget *r) { QTest::mouseClick(r->name_label(), Qt::LeftButton); },
            true },
        { "dot", [](ProcessedRowWidget *r) { QTest::mouseClick(r->dot_label(), Qt::LeftButton); },
            true },
        { "empty space",
            [](ProcessedRowWidget *r) {
                // Two pixels from the left edge at half height, a click on the row widget itself
                // and not on one of its labels or buttons.
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(2, r->height() / 2));
            },
            true },
        { "checkbox",
            [](ProcessedRowWidget *r) { QTest::mouseClick(r->checkbox(), Qt::LeftButton); }, true },
        { "right button on the name",
            [](ProcessedRowWidget *r) { QTest::mouseClick(r->name_label(), Qt::RightButton); },
            false },
        { "rename, cancelled",
            [this, name](ProcessedRowWidget *r) {
                // Cancelling keeps the name, so the loop can find the row again under it; the
                // check is that a press on Rename does not also choose the row.
                answer_rename(std::nullopt, name,
                    [r] { QTest::mouseClick(r->rename_button(), Qt::LeftButton); });
            },
            false },
    };
    for (const Case &c : cases) {
        ProcessedRowWidget *row = row_widget(name);
        ASSERT_TRUE(row);
        // The cases run on from each other without a reset, so each compares with the state it
        // found. The four flips take the box from off to on, off, on and off again, and the last
        // two cases leave it off.
        const bool before = row->checkbox()->isChecked();
        c.press(row);
        settle();
        // Looked up again, because the press may have rebuilt the list and the old pointer would
        // then point to a deleted widget.
        row = row_widget(name);
        ASSERT_TRUE(row) << c.where;
        EXPECT_EQ(row->checkbox()->isChecked(), c.flips ? !before : before) << c.where;
        EXPECT_EQ(Access::chosen(*w).contains(name), row->checkbox()->isChecked()) << c.where;
        // The glyph follows the state.
        EXPECT_EQ(row->checkbox()->icon().isNull(), !row->checkbox()->isChecked()) << c.where;
    }

    // A delete press removes the row and flips nothing else.
    QTest::mouseClick(row_widget(QStringLiteral("Stone1"))->checkbox(), Qt::LeftButton);
    // The average ended the loop unchecked, so only Stone1 is chosen here and the set must be the
    // same after the delete. Removing the name from the expected set keeps the check right if
    // cases are added that leave it chosen.
    const QSet<QString> chosen = Access::chosen(*w);
    QTest::mouseClick(row_widget(name)->delete_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(Access::row_names(*w), groups3());
    QSet<QString> expected = chosen;
    expected.remove(name);
    EXPECT_EQ(Access::chosen(*w), expected);
}

// Covers what a rename may change and what it must leave alone. The chosen state is kept by name,
// so it has to move to the new name, and the operand and baseline lists have to show that name as
// well.
TEST_F(ProcessingPage, RenamingThroughTheDialog)
{
    start();
    create_average({ "Stone1", "Water" });
    const QString old_name = QStringLiteral("Average (Stone1, Water)");
    QTest::mouseClick(row_widget(old_name)->checkbox(), Qt::LeftButton);
    // A copy, not a reference: a reference would show the renamed row and the comparison below
    // would compare it with itself.
    const PreviewProcessedRow before = Access::rows(*w).back();

    // Nothing changes for a cancel, the same name, or only spaces.
    for (const std::optional<QString> &answer :
        { std::optional<QString>(), std::optional<QString>(old_name),
            std::optional<QString>("  " + old_name + " "), std::optional<QString>("   ") }) {
        // After trimming, the third answer equals the old name and the last one is empty, so both
        // count as no change. Each round finds the row under its old name, which also checks that
        // the round before changed nothing.
        rename(old_name, answer);
        EXPECT_EQ(Access::row_names(*w).last(), old_name);
        EXPECT_EQ(Access::chosen(*w), QSet<QString>({ old_name }));
    }

    // A chosen row stays chosen under its trimmed new name; only the name changes.
    rename(old_name, QStringLiteral("  Baseline corrected\t"));
    // This reference is used only up to the next creation, which adds to the vector and may move
    // its rows.
    const PreviewProcessedRow &after = Access::rows(*w).back();
    EXPECT_EQ(after.name, QStringLiteral("Baseline corrected"));
    EXPECT_EQ(after.formula(), before.formula());
    EXPECT_EQ(after.source_groups(), before.source_groups());
    // Equal to the last bit: a rename does not calculate the values again.
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Baseline corrected" }));
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("1 selected"));
    ProcessedRowWidget *row = row_widget(QStringLiteral("Baseline corrected"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->checkbox()->isChecked());
    EXPECT_EQ(row->checkbox()->accessibleName(),
        QStringLiteral("Select Baseline corrected for the Aquagram"));
    // Index 3 is the first place after the three prepared rows. These two lists have no section
    // headers, so an entry's index is the row's position.
    EXPECT_EQ(processing_view(*w).prepared_rows_list->item(3)->text(),
        QStringLiteral("Baseline corrected"));
    EXPECT_EQ(
        processing_view(*w).baseline_list->item(3)->text(), QStringLiteral("Baseline corrected"));

    // A screen reader's press on Rename returns at once; the dialog follows.
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(
        row_widget(QStringLiteral("Baseline corrected"))->rename_button());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Rename Baseline corrected"));
    // The answer is the name the row already has, so this part checks only when the dialog opens
    // and leaves the rows as they are.
    answer_rename(
        QStringLiteral("Baseline corrected"), QStringLiteral("Baseline corrected"), [button] {
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
    // Each answered dialog sets this flag anew, so it has to be read before the next rename.
    EXPECT_TRUE(dialog_after_press_returned);

    // New rows are named from the operands' current names.
    create_average({ "Stone2", "Baseline corrected" });
    EXPECT_EQ(Access::row_names(*w).last(), QStringLiteral("Average (Stone2, Baseline corrected)"));

    // A name that another row already has is accepted.
    rename(QStringLiteral("Average (Stone2, Baseline corrected)"), QStringLiteral("Stone1"));
    EXPECT_EQ(Access::row_names(*w).count(QStringLiteral("Stone1")), 2);
}

// Names need not be unique, and the chosen state is a set of names, so rows of one name are always
// chosen and cleared together. The counter and the generated rows still count each row by itself.
TEST_F(ProcessingPage, RowsOfTheSameNameAreChosenTogether)
{
    start();
    create_average({ "Stone1", "Water" });
    // The same operands again give a second row with the same name; no number is added to tell
    // them apart.
    create_average({ "Stone1", "Water" });
    const QString name = QStringLiteral("Average (Stone1, Water)");
    ASSERT_EQ(Access::row_names(*w).count(name), 2);

    // Index 1 is the second of the twins. The check that follows looks at the first, which was not
    // clicked.
    QTest::mouseClick(row_widget(name, 1)->checkbox(), Qt::LeftButton);
    EXPECT_TRUE(row_widget(name, 0)->checkbox()->isChecked()) << "the twin follows at once";
    // Two rows, though chosen() would hold just one name.
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("2 selected"));
    Access::refill_inputs(*w);
    EXPECT_TRUE(row_widget(name, 0)->checkbox()->isChecked());
    EXPECT_TRUE(row_widget(name, 1)->checkbox()->isChecked());
    EXPECT_EQ(Access::generated_names(*w), QStringList({ name, name }));

    // Renaming or deleting one of them leaves the other chosen.
    rename(name, QStringLiteral("Kept apart"), 1);
    // The old name stays in the set because the first twin still has it, and the new name joins it
    // for the renamed row.
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ name, "Kept apart" }));
    EXPECT_TRUE(row_widget(name)->checkbox()->isChecked());
    create_average({ "Stone1", "Water" });
    // The rows of this name are now the first twin and the one just created, so index 1 picks the
    // newest. Its name must stay chosen, because the first twin still has it.
    QTest::mouseClick(row_widget(name, 1)->delete_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(Access::row_names(*w).count(name), 1);
    EXPECT_TRUE(row_widget(name)->checkbox()->isChecked());
    // The remaining twin and "Kept apart".
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("2 selected"));
}

// A colour belongs to a position and not to a row, so the rows behind a deleted one move up and
// take over its colour. The choice goes by name and stays with its row.
TEST_F(ProcessingPage, DeletingMovesTheLaterRowsUpWithTheirColours)
{
    start();
    create_average({ "Stone1", "Water" });
    create_average({ "Stone1", "Stone2" });
    create_average({ "Water", "Stone2" });
    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Stone1, Stone2)"))->checkbox(), Qt::LeftButton);
    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Water, Stone2)"))->checkbox(), Qt::LeftButton);
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("2 selected"));

    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Stone1, Stone2)"))->delete_button(), Qt::LeftButton);
    settle();
    // The first four entries, the original header and its three rows, are left out. The average of
    // Water and Stone2 has moved from position 5 to 4 and now has the colour of the deleted row,
    // with its tick kept.
    EXPECT_EQ(inputs().mid(4),
        QStringList({ "▾ Processed results", "Average (Stone1, Water) #16824f +actions",
            "Average (Water, Stone2) #7357a8 +actions [x]" }));
    // The deleted row was chosen too, so its name had to leave the set with it: the counter goes
    // from 2 to 1.
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("1 selected"));
    // Three prepared rows and the two averages that are left.
    EXPECT_EQ(processing_view(*w).prepared_rows_list->count(), 5);

    // The last derived row gone, its section goes too.
    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Stone1, Water)"))->delete_button(), Qt::LeftButton);
    settle();
    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Water, Stone2)"))->delete_button(), Qt::LeftButton);
    settle();
    // The original header and its three rows.
    EXPECT_EQ(inputs().size(), 4);
    EXPECT_FALSE(header(QStringLiteral("processed")));
    // The last chosen row has just been deleted, so there is nothing left to generate from.
    EXPECT_FALSE(processing_view(*w).process_generate_button->isEnabled());
}

// Going back leaves the rows and the choice in the window, and the rail leads back to them. Only a
// new Continue replaces them; the second start() on the same window stands for it.
TEST_F(ProcessingPage, BackKeepsTheRowsAndANewContinueDropsDerivedOnes)
{
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(
        row_widget(QStringLiteral("Average (Stone1, Water)"))->checkbox(), Qt::LeftButton);
    QTest::mouseClick(processing_view(*w).process_back_button, Qt::LeftButton);
    EXPECT_EQ(w->current_page(), DemoWindow::SELECT);
    // Three prepared rows and the average, counted while the selection page is showing.
    EXPECT_EQ(Access::row_names(*w).size(), 4);
    // The rail counts from zero, and index 2 is the processing step. The step loses its mark as
    // the current one but can still be entered.
    EXPECT_EQ(w->rail_steps[2].mark->text(), QStringLiteral("○"));
    EXPECT_TRUE(w->rail_steps[2].frame->isEnabled());

    // Forward through the rail: the same rows and choices.
    w->navigate_rail(2);
    EXPECT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Average (Stone1, Water)" }));
    EXPECT_TRUE(row_widget(QStringLiteral("Average (Stone1, Water)"))->checkbox()->isChecked());

    start();
    // Only the prepared rows are left. The set of chosen names is emptied as well, or a later row
    // with an old name would come up already chosen.
    EXPECT_EQ(Access::row_names(*w), groups3());
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_FALSE(header(QStringLiteral("processed")));
}

// The real route: groups checked on the selection page, Continue, a derived row, Back and a
// second Continue.
TEST_F(ProcessingPage, BackShowsTheSelectionChecksAndContinueStartsAfresh)
{
    w->open_input(norvessa::testing::analysis_fixture(QStringLiteral("workbook_twin.csv")));
    ASSERT_EQ(w->current_page(), DemoWindow::SELECT);
    GroupSelectionList *groups = selection_view(*w).group_selection_list;
    // The loop below clicks rows 0 and 2, so there must be at least three groups.
    ASSERT_GE(groups->count(), 3);
    QStringList picked;
    // Row 1 is left out on purpose, so a page that took the first two groups instead of the
    // checked ones would fail.
    for (int row : { 0, 2 }) {
        // The rectangle is in viewport coordinates, so the entry has to be scrolled into view
        // before the click.
        groups->scrollTo(groups->entry(row));
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->entry_rect(row).center());
        picked.append(groups->name(row));
    }
    QTest::mouseClick(selection_view(*w).generate_button, Qt::LeftButton);
    settle();
    ASSERT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::row_names(*w), picked);
    EXPECT_EQ(
        processing_view(*w).process_source_label->text(), QStringLiteral("workbook_twin.csv"));
    // The two picked groups are just enough for an average, which makes three rows in all.
    create_average(picked);
    QTest::mouseClick(row_widget(picked[0])->checkbox(), Qt::LeftButton);
    ASSERT_EQ(Access::row_names(*w).size(), 3);

    QTest::mouseClick(processing_view(*w).process_back_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->current_page(), DemoWindow::SELECT);
    QStringList still_checked;
    // Collects the checks in list order, the order in which the groups were picked, so the two
    // lists can be compared directly.
    for (int i = 0; i < groups->count(); ++i) {
        if (groups->is_checked(i))
            still_checked.append(groups->name(i));
    }
    EXPECT_EQ(still_checked, picked);

    // No check was changed since the first Continue, so the same two groups are prepared again.
    QTest::mouseClick(selection_view(*w).generate_button, Qt::LeftButton);
    settle();
    ASSERT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::row_names(*w), picked) << "a new Continue discards every derived row";
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_FALSE(header(QStringLiteral("processed")));
    EXPECT_EQ(processing_view(*w).processed_counter_label->text(), QStringLiteral("0 selected"));
}

// The button is disabled in each of these states, so the creation is started through the access
// struct. A failed creation has to leave the rows as they were and give its reason in the label.
TEST_F(ProcessingPage, CreationFailuresShowInTheWarningLabel)
{
    start();
    choose_operation(QStringLiteral("subtract"));
    struct Case
    {
        QStringList operands;
        QString baseline;
        QString message;
    };
    // Each case has one half of a subtraction: an operand without a baseline, then a baseline
    // without an operand.
    const std::vector<Case> cases = {
        { { "Stone1" }, {}, "Choose a baseline group." },
        { {}, "Water", "Choose at least one group to adjust." },
    };
    for (const Case &c : cases) {
        for (const QString &operand : c.operands)
            click_operand(operand);
        if (!c.baseline.isEmpty())
            choose_baseline(c.baseline);
        EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled());
        Access::create(*w); // the button is disabled; creation is started another way
        EXPECT_TRUE(processing_view(*w).process_error_label->isVisible());
        EXPECT_EQ(processing_view(*w).process_error_label->text(), c.message);
        EXPECT_EQ(Access::row_names(*w), groups3());
        // A second click unchecks the operand, so the next case starts with none.
        for (const QString &operand : c.operands)
            click_operand(operand);
    }
    // An average with one operand fails in the core, with its own message.
    choose_operation(QStringLiteral("average"));
    click_operand(QStringLiteral("Stone1"));
    Access::create(*w);
    EXPECT_EQ(processing_view(*w).process_error_label->text(),
        QStringLiteral("Average requires two or more selected rows."));
    Access::set_language(*w, QStringLiteral("Japanese"));
    // Created again after the switch, so that the message is built in the new language. Japanese
    // puts a general line before the detail, while the English label holds the detail alone.
    Access::create(*w);
    EXPECT_EQ(processing_view(*w).process_error_label->text(),
        w->t(QStringLiteral("input_error_detail"),
            QStringLiteral("Check the input data format or values."))
            + QStringLiteral("\n平均には、2 つ以上の行を選択してください。"));
    Access::set_language(*w, QStringLiteral("English"));

    // The next successful creation hides the label.
    click_operand(QStringLiteral("Water"));
    press_create();
    EXPECT_FALSE(processing_view(*w).process_error_label->isVisible());
}

// Headers stay one point below the entries (at least 8) at every text scale, at once.
TEST_F(ProcessingPage, SectionHeadersFollowTheTextScale)
{
    // One step (a point) smaller than the entries under them, measured on the fonts the
    // entries' names and the headers are drawn in, at every text scale.
    start();
    // Up to 200 and then straight back to 100, so that a header font which only ever grew would be
    // noticed.
    for (const int scale : { 90, 100, 110, 120, 130, 150, 175, 200, 100 }) {
        Access::set_font_scale(*w, scale);
        settle();
        QListWidgetItem *original = header(QStringLiteral("original"));
        ASSERT_TRUE(original);
        ProcessedRowWidget *water = row_widget(QStringLiteral("Water"));
        ASSERT_TRUE(water);
        // QFontInfo gives the font that is really used for drawing, which can differ from the size
        // a QFont asks for.
        const QFontInfo entry(water->name_label()->font());
        const QFontInfo shown(original->font());
        EXPECT_LT(shown.pixelSize(), entry.pixelSize()) << scale << " %";
        // The tolerance leaves room for rounding in the real font sizes, a little over a quarter
        // of a point, and is still far from hiding a whole point.
        EXPECT_NEAR(shown.pointSizeF(), entry.pointSizeF() - 1.0, 0.26)
            << scale << " % entry " << entry.pointSizeF();
        EXPECT_TRUE(original->font().bold()) << scale;
    }
}

// Each list is announced by the heading or caption above it, in the interface language.
TEST_F(ProcessingPage, ListsAreNamedByTheTextAboveThem)
{
    start();
    for (const QString language : { QStringLiteral("Japanese"), QStringLiteral("English") }) {
        Access::set_language(*w, language);
        // The last pair is on the selection page, which is not showing here; its list must be
        // named as well.
        const std::pair<QWidget *, QLabel *> lists[] = {
            { processing_view(*w).processed_rows_list, processing_view(*w).processed_heading },
            { processing_view(*w).prepared_rows_list, processing_view(*w).operation_heading },
            { processing_view(*w).baseline_list, processing_view(*w).baseline_label },
            { selection_view(*w).group_selection_list, selection_view(*w).loaded_heading },
        };
        for (const auto &[list, label] : lists) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
            ASSERT_TRUE(face) << list->objectName().toStdString();
            // Two empty texts would be equal, so the label has to hold something for the
            // comparison to mean anything.
            EXPECT_FALSE(label->text().isEmpty());
            EXPECT_EQ(face->text(QAccessible::Name), label->text())
                << list->objectName().toStdString() << ' ' << language.toStdString();
        }
    }
}

// Many results: the caption names three and counts the rest; the tooltip lists every one.
TEST_F(ProcessingPage, TheSubtractionCaptionStaysShort)
{
    start();
    // Three prepared and seven derived rows make ten operands, and so ten results.
    Access::add_derived_rows(*w, 7);
    choose_operation(QStringLiteral("subtract"));
    for (const QString &name : Access::row_names(*w))
        click_operand(name);
    // Chosen after all the operands, because each click on one of them would clear it again.
    choose_baseline(QStringLiteral("Water"));
    QStringList all;
    for (const QString &name : Access::row_names(*w))
        all << name + u' ' + MINUS + QStringLiteral(" Water");
    // The first three results, in list order.
    const QStringList named = { QStringLiteral("Stone1 ") + MINUS + " Water",
        QStringLiteral("Water ") + MINUS + " Water", QStringLiteral("Stone2 ") + MINUS + " Water" };
    // The caption names the first three of ten results, which leaves 10 - 3 = 7 for the count at
    // its end.
    const struct
    {
        QString language;
        QString caption;
    } cases[] = {
        { QStringLiteral("English"),
            "Creates 10 results: " + named.join(QStringLiteral(", ")) + " … and 7 more" },
        // A Japanese list takes 「、」 between its items, not the English comma and space.
        { QStringLiteral("Japanese"),
            "10 件の結果を作成します: " + named.join(QStringLiteral("、")) + " …ほか 7 件" },
    };
    for (const auto &c : cases) {
        Access::set_language(*w, c.language);
        EXPECT_EQ(processing_view(*w).subtract_caption_label->text(), c.caption);
        // One result to a line and no other words, so the tooltip is the same in both languages.
        EXPECT_EQ(processing_view(*w).subtract_caption_label->toolTip(), all.join(u'\n'));
    }
    // SetUp resets only the theme, so a test that changes the language puts English back itself.
    Access::set_language(*w, QStringLiteral("English"));
}

// A creation at the end of a long list shows its row: the list scrolls to it.
TEST_F(ProcessingPage, NewRowsAreScrolledIntoView)
{
    start();
    // Enough rows for the end of the list to lie well below the visible part.
    Access::add_derived_rows(*w, 40);
    // Without this the list might already stand at its end, and the test would pass without any
    // scrolling.
    processing_view(*w).processed_rows_list->scrollToTop();
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Water"));
    press_create();
    QListWidget *list = processing_view(*w).processed_rows_list;
    QListWidgetItem *newest = list->item(list->count() - 1);
    ProcessedRowWidget *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(newest));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name(), Access::row_names(*w).last());
    // The whole entry has to be in view, not just its upper edge.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(newest)))
        << list->visualItemRect(newest).y() << " in " << list->viewport()->height();
}

// The note says what the table and the exports hold, in both languages.
TEST_F(ProcessingPage, TheNoteSaysTheExportsHoldEachLine)
{
    start();
    const std::pair<QString, QString> notes[] = {
        { QStringLiteral("English"),
            QStringLiteral("Choose one or more rows. Multiple selections create multiple "
                           "Aquagram® lines; the table shows their overall mean and the exports "
                           "hold each line.") },
        { QStringLiteral("Japanese"),
            QStringLiteral(
                "1 つ以上の行を選択してください。複数選択すると Aquagram® の線が複数"
                "になり、表にはそれらの全体平均が、エクスポートには各線が含まれます。") },
    };
    for (const auto &[language, note] : notes) {
        Access::set_language(*w, language);
        EXPECT_EQ(processing_view(*w).processed_note->text(), note);
    }
    Access::set_language(*w, QStringLiteral("English"));
}

} // namespace

namespace {

// A state of the operation panel and whether it may create: Average and Add need two or more
// checked operands, Subtract at least one operand and a baseline.
struct Enabling
{
    const char *operation;
    // In list order (Stone1, Water, Stone2), because the walk compares them with
    // checked_operands().
    QStringList operands;
    QString baseline; // empty: none chosen
    bool enabled;
};

// The table is walked in order, each state reached from the one before by clicks (checks,
// unchecks, operation switches, baseline choices); on every state the button must agree with
// the rule, and again after the changes that leave the operands alone.
TEST_F(ProcessingPage, CreateIsEnabledExactlyWhenTheOperationsRuleIsMet)
{
    start();
    // The order is part of the test. Once Stone1 is the baseline for Water, the switch to average
    // and back shows that the baseline survives a change of operation: average ignores it and
    // stays disabled, and subtract is enabled again at once.
    const std::vector<Enabling> table = {
        { "average", {}, {}, false },
        { "average", { "Stone1" }, {}, false },
        { "average", { "Stone1", "Stone2" }, {}, true },
        { "add", { "Stone1", "Stone2" }, {}, true },
        { "add", { "Stone1" }, {}, false },
        { "add", { "Stone1", "Water" }, {}, true },
        { "add", { "Stone1", "Water", "Stone2" }, {}, true },
        { "average", { "Stone1", "Water", "Stone2" }, {}, true },
        { "average", { "Water" }, {}, false },
        { "subtract", { "Water" }, {}, false },
        { "subtract", { "Water" }, "Stone1", true },
        { "average", { "Water" }, "Stone1", false },
        { "subtract", { "Water" }, "Stone1", true },
        { "subtract", {}, {}, false },
        { "subtract", {}, "Stone2", false },
        { "subtract", { "Stone1", "Water" }, {}, false },
        { "subtract", { "Stone1", "Water" }, "Stone2", true },
        { "add", { "Stone1", "Water" }, "Stone2", true },
        { "add", {}, {}, false },
    };
    const auto chosen_baseline = [this] {
        const QList<QListWidgetItem *> chosen = processing_view(*w).baseline_list->selectedItems();
        return chosen.isEmpty() ? QString() : chosen.first()->text();
    };
    for (size_t step = 0; step < table.size(); ++step) {
        const Enabling &state = table[step];
        const std::string at = "state " + std::to_string(step) + " (" + state.operation + ")";
        if (processing_view(*w).operation_control->current() != QLatin1String(state.operation))
            choose_operation(QString::fromLatin1(state.operation));
        // Surplus operands are unchecked first, then the missing ones are checked, and the
        // baseline comes last because operand clicks clear it. The loop runs over a copy of the
        // names, so the clicks cannot disturb it.
        for (const QString &name : checked_operands()) {
            if (!state.operands.contains(name))
                click_operand(name);
        }
        for (const QString &name : state.operands) {
            if (!checked_operands().contains(name))
                click_operand(name);
        }
        if (chosen_baseline() != state.baseline) {
            if (state.baseline.isEmpty()) {
                // Control and a click let go of the choice.
                QListWidgetItem *chosen
                    = processing_view(*w).baseline_list->selectedItems().first();
                QTest::mouseClick(processing_view(*w).baseline_list->viewport(), Qt::LeftButton,
                    Qt::ControlModifier,
                    processing_view(*w).baseline_list->visualItemRect(chosen).center());
            } else {
                choose_baseline(state.baseline);
            }
        }
        // The state must really have been reached before the button is judged; otherwise a failed
        // click would look like a broken rule.
        ASSERT_EQ(processing_view(*w).operation_control->current(), QLatin1String(state.operation))
            << at;
        ASSERT_EQ(checked_operands(), state.operands) << at;
        ASSERT_EQ(chosen_baseline(), state.baseline) << at;
        EXPECT_EQ(processing_view(*w).create_row_button->isEnabled(), state.enabled) << at;

        // Choosing the inputs for the aquagram and refilling that list leave the rule alone.
        QTest::mouseClick(processing_view(*w).select_all_processed_button, Qt::LeftButton);
        EXPECT_EQ(processing_view(*w).create_row_button->isEnabled(), state.enabled)
            << at << " after Select all";
        QTest::mouseClick(processing_view(*w).clear_processed_button, Qt::LeftButton);
        EXPECT_EQ(processing_view(*w).create_row_button->isEnabled(), state.enabled)
            << at << " after Clear";
        Access::refill_inputs(*w);
        EXPECT_EQ(processing_view(*w).create_row_button->isEnabled(), state.enabled)
            << at << " after a refill";
    }

    // A refill of the whole page (here after a rename) unchecks every operand.
    choose_operation(QStringLiteral("average"));
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    ASSERT_TRUE(processing_view(*w).create_row_button->isEnabled());
    // The same names as before: only the refill that comes with it matters here.
    Access::name_rows(*w, { "Stone1", "Water", "Stone2" });
    ASSERT_TRUE(checked_operands().isEmpty());
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled())
        << "after a refill of the page";
    // One new check must not add up with the two from before the refill and enable the button.
    click_operand(QStringLiteral("Stone1"));
    EXPECT_FALSE(processing_view(*w).create_row_button->isEnabled())
        << "one operand after a refill";
}

// Every button of the page carries its own text, in both languages.
TEST_F(ProcessingPage, ButtonsCarryTheirOwnTextsInBothLanguages)
{
    start();
    const auto ja = [](const char *key) {
        return demo_text(QString::fromLatin1(key), QStringLiteral("Japanese"));
    };
    // The English text is written out here, while the Japanese one is looked up by its key. The
    // English strings are read as UTF-8 because one of them contains ®.
    const struct
    {
        QAbstractButton *button;
        const char *english;
        const char *key;
    } buttons[] = {
        { processing_view(*w).select_all_processed_button, "Select all", "select_all" },
        { processing_view(*w).clear_processed_button, "Clear selection", "clear_selection" },
        { processing_view(*w).process_back_button, "Back", "back" },
        { processing_view(*w).process_generate_button, "Generate Classic-12 Aquagram®",
            "generate" },
        { processing_view(*w).create_row_button, "Create average row", "create_row_average" },
    };
    for (const auto &b : buttons)
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.english)) << b.key;
    Access::set_language(*w, QStringLiteral("Japanese"));
    for (const auto &b : buttons) {
        // An empty text would match a button without any, so a key that gives nothing has to fail
        // first.
        ASSERT_FALSE(ja(b.key).isEmpty()) << b.key;
        EXPECT_EQ(b.button->text(), ja(b.key)) << b.key;
    }
    Access::set_language(*w, QStringLiteral("English"));
    EXPECT_EQ(
        processing_view(*w).clear_processed_button->text(), QStringLiteral("Clear selection"));
}

} // namespace
