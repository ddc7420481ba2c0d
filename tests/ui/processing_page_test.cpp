// The processing page driven as a user drives it: real widgets, real mouse and key events, rows
// prepared from the numpy fixture of the analysis tests.
#include "../core/analysis_fixtures.h"
#include "analysis/preprocessing.h"
#include "config/settings.h"
#include "qt_printers.h"
#include "report/palette.h"
#include "resources.h"
#include "widgets/group_selection_list.h"
#include "widgets/processed_row_widget.h"
#include "widgets/rail_step_frame.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace norvessa {

// Fills the window's workflow state the way a successful Continue does, from the small numpy
// fixture, so these tests do not lean on the selection page.
struct ProcessingPageTestAccess
{
    static void continue_with(DemoWindow &w, const QStringList &groups)
    {
        const QJsonObject fixture = norvessa::testing::load_json_fixture(QStringLiteral("small_case.json"));
        w.data_ = norvessa::testing::small_case_data(fixture);
        w.source_path_ = QStringLiteral("/data/bench/small_case.csv");
        ASSERT_TRUE(w.recipe_.has_value());
        const std::vector<PreviewProcessedRow> rows
            = prepare_preview_groups(*w.data_, *w.recipe_, groups, QStringLiteral("first_overtone"));
        w.selected_group_names_ = groups;
        w.prepared_rows_ = rows;
        w.processed_rows_ = rows;
        w.checked_processed_names_.clear();
        w.populate_processing_lists();
        w.set_page(DemoWindow::PROCESS);
        w.refresh_state();
    }
    static const std::vector<PreviewProcessedRow> &rows(const DemoWindow &w)
    {
        return w.processed_rows_;
    }
    static QStringList row_names(const DemoWindow &w)
    {
        QStringList names;
        for (const PreviewProcessedRow &row : w.processed_rows_)
            names.append(row.name);
        return names;
    }
    static QSet<QString> chosen(const DemoWindow &w) { return w.checked_processed_names_; }
    static QSet<QString> collapsed(const DemoWindow &w) { return w.collapsed_input_sections_; }
    static QStringList generated_names(const DemoWindow &w)
    {
        QStringList names;
        for (const PreviewProcessedRow &row : w.checked_processed_rows())
            names.append(row.name);
        return names;
    }
    static void refill_inputs(DemoWindow &w) { w.populate_processed_rows_list(); }
    // Appends `count` derived rows named "Row 1" ... as creations would, and fills the page.
    static void add_derived_rows(DemoWindow &w, int count)
    {
        for (int i = 1; i <= count; ++i) {
            PreviewProcessedRow row = w.prepared_rows_.front();
            row.name = QStringLiteral("Row %1").arg(i);
            row.repeat_count.reset();
            w.processed_rows_.push_back(row);
        }
        w.populate_processing_lists();
        w.refresh_state();
    }
    static void create(DemoWindow &w) { w.create_derived_row(); }
    static void set_language(DemoWindow &w, const QString &language) { w.apply_language(language); }
};

} // namespace norvessa

using namespace norvessa;
using Access = ProcessingPageTestAccess;

namespace {

const QString MINUS = QString(QChar(0x2212));

QStringList groups3() { return { "Stone1", "Water", "Stone2" }; }

class ProcessingPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings().set_demo_theme(ThemeName::LIGHT);
        w = std::make_unique<DemoWindow>();
        w->resize(1400, 900);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        w.reset();
        Settings().set_demo_theme(ThemeName::LIGHT);
    }

    void start(const QStringList &groups = groups3())
    {
        Access::continue_with(*w, groups);
        settle();
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The row widgets of the inputs list, in list order.
    std::vector<ProcessedRowWidget *> row_widgets() const
    {
        std::vector<ProcessedRowWidget *> widgets;
        QListWidget *list = w->processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            if (auto *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(list->item(i))))
                widgets.push_back(row);
        }
        return widgets;
    }
    ProcessedRowWidget *row_widget(const QString &name, int nth = 0) const
    {
        for (ProcessedRowWidget *row : row_widgets()) {
            if (row->name_label()->text() == name && nth-- == 0)
                return row;
        }
        ADD_FAILURE() << "no row widget " << name.toStdString();
        return nullptr;
    }
    // What the inputs list shows: header texts, and rows as "name colour [+actions] [x]".
    QStringList inputs() const
    {
        QStringList shown;
        QListWidget *list = w->processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            auto *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(item));
            if (!row) {
                shown.append(item->text());
                continue;
            }
            QString text = row->name_label()->text() + u' ' + dot_color(row);
            if (row->rename_button() && row->delete_button())
                text += QStringLiteral(" +actions");
            if (row->checkbox()->isChecked())
                text += QStringLiteral(" [x]");
            shown.append(text);
        }
        return shown;
    }
    static QString dot_color(ProcessedRowWidget *row)
    {
        const QString sheet = row->dot_label()->styleSheet();
        const qsizetype at = sheet.indexOf(u'#');
        return at < 0 ? QString() : sheet.mid(at, 7);
    }

    static void click_entry(QListWidget *list, QListWidgetItem *item, QPoint offset = {})
    {
        ASSERT_TRUE(item);
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        const QPoint at = offset.isNull() ? rect.center() : rect.topLeft() + offset;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QListWidgetItem *entry(QListWidget *list, const QString &text) const
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        EXPECT_FALSE(found.isEmpty()) << text.toStdString();
        return found.value(0);
    }
    void click_operand(const QString &name)
    {
        click_entry(w->prepared_rows_list, entry(w->prepared_rows_list, name));
    }
    void choose_baseline(const QString &name)
    {
        click_entry(w->baseline_list, entry(w->baseline_list, name));
    }
    void choose_operation(const QString &value)
    {
        QTest::mouseClick(w->operation_control->button(value), Qt::LeftButton);
    }
    void press_create()
    {
        ASSERT_TRUE(w->create_row_button->isEnabled());
        QTest::mouseClick(w->create_row_button, Qt::LeftButton);
        settle();
    }
    QListWidgetItem *header(const QString &key) const
    {
        QListWidget *list = w->processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(DemoWindow::SECTION_ROLE).toString() == key)
                return list->item(i);
        }
        return nullptr;
    }
    QStringList checked_operands() const
    {
        QStringList names;
        for (int i = 0; i < w->prepared_rows_list->count(); ++i) {
            if (w->prepared_rows_list->item(i)->checkState() == Qt::Checked)
                names.append(w->prepared_rows_list->item(i)->text());
        }
        return names;
    }
    // Answers the next rename dialog with `text` (or cancels it), after checking what it asks.
    void answer_rename(std::optional<QString> text, const QString &expected_initial)
    {
        QTimer::singleShot(0, [text, expected_initial] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename row"));
            EXPECT_EQ(dialog->labelText(), QStringLiteral("Name"));
            EXPECT_EQ(dialog->textValue(), expected_initial);
            if (text) {
                dialog->setTextValue(*text);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }
    void rename(const QString &name, std::optional<QString> text, int nth = 0)
    {
        answer_rename(text, name);
        ProcessedRowWidget *row = row_widget(name, nth);
        ASSERT_TRUE(row && row->rename_button());
        QTest::mouseClick(row->rename_button(), Qt::LeftButton);
        settle();
    }
    void create_average(const QStringList &names)
    {
        choose_operation(QStringLiteral("average"));
        for (const QString &name : names)
            click_operand(name);
        press_create();
    }

    std::unique_ptr<DemoWindow> w;
};

TEST_F(ProcessingPage, AfterContinueWithThreeGroups)
{
    start();
    EXPECT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(w->process_heading->text(), QStringLiteral("Process the selected groups"));
    EXPECT_EQ(w->process_source_label->text(), QStringLiteral("small_case.csv"));
    EXPECT_EQ(inputs(),
        QStringList({ "▾ Original groups · SNV applied", "Stone1 #0070c0", "Water #b06f00",
            "Stone2 #b4236b" }));
    QListWidgetItem *original = header(QStringLiteral("original"));
    ASSERT_TRUE(original);
    EXPECT_EQ(original->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(original->toolTip(), QStringLiteral("Click to expand or collapse this section"));
    EXPECT_EQ(original->foreground().color(), QColor(QStringLiteral("#7e8797")));
    EXPECT_TRUE(original->font().bold());
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_FALSE(w->process_generate_button->isEnabled());
    EXPECT_EQ(w->operation_control->current(), QStringLiteral("average"));
    EXPECT_EQ(w->create_row_button->text(), QStringLiteral("Create average row"));
    EXPECT_FALSE(w->create_row_button->isEnabled());
    EXPECT_FALSE(w->baseline_controls->isVisible());
    EXPECT_FALSE(w->subtract_caption_label->isVisible());
    EXPECT_FALSE(w->process_error_label->isVisible());
    EXPECT_EQ(w->prepared_rows_list->count(), 3);
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_EQ(w->baseline_list->count(), 3);
    EXPECT_TRUE(w->baseline_list->selectedItems().isEmpty());

    // A prepared row: checkbox, dot and name with its formula, no rename or delete.
    ProcessedRowWidget *stone1 = row_widget(QStringLiteral("Stone1"));
    ASSERT_TRUE(stone1);
    EXPECT_EQ(stone1->objectName(), QStringLiteral("demoProcessedRowWidget"));
    EXPECT_EQ(stone1->height(), 38);
    EXPECT_EQ(stone1->checkbox()->objectName(), QStringLiteral("demoRowCheckbox"));
    EXPECT_EQ(stone1->checkbox()->size(), QSize(16, 16));
    EXPECT_EQ(stone1->checkbox()->accessibleName(), QStringLiteral("Select Stone1 for the Aquagram"));
    EXPECT_TRUE(stone1->checkbox()->icon().isNull());
    EXPECT_EQ(stone1->name_label()->objectName(), QStringLiteral("demoProcessedRowName"));
    EXPECT_EQ(stone1->name_label()->toolTip(), Access::rows(*w)[0].formula);
    EXPECT_FALSE(stone1->name_label()->toolTip().isEmpty());
    EXPECT_EQ(stone1->dot_label()->text(), QStringLiteral("●"));
    EXPECT_FALSE(stone1->rename_button());
    EXPECT_FALSE(stone1->delete_button());

    const QStringList names = { "demoHeading", "demoSubheading", "demoResultPanel",
        "demoWorkflowCard", "demoProcessedRowsList", "demoPreparedRowsList", "demoBaselineList",
        "demoWarning", "demoCounter", "demoSegmented" };
    for (const QString &name : names)
        EXPECT_TRUE(w->process_page->findChild<QWidget *>(name)) << name.toStdString();
}

TEST_F(ProcessingPage, AverageOfTwoOperandsLandsInProcessedUnchosen)
{
    start();
    click_operand(QStringLiteral("Stone1"));
    EXPECT_FALSE(w->create_row_button->isEnabled()) << "one operand is not enough for an average";
    click_operand(QStringLiteral("Stone2"));
    EXPECT_TRUE(w->create_row_button->isEnabled());
    press_create();

    const QString average = QStringLiteral("Average (Stone1, Stone2)");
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
    EXPECT_EQ(row->name_label()->toolTip(), QStringLiteral("Average (Stone1 + Stone2)"));

    EXPECT_EQ(w->prepared_rows_list->count(), 4);
    EXPECT_EQ(w->prepared_rows_list->item(3)->text(), average);
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_EQ(w->baseline_list->count(), 4);
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_FALSE(w->create_row_button->isEnabled());

    // Add: a sum row, labelled by its operation.
    choose_operation(QStringLiteral("add"));
    EXPECT_EQ(w->create_row_button->text(), QStringLiteral("Create sum row"));
    click_operand(QStringLiteral("Water"));
    click_operand(average);
    press_create();
    EXPECT_EQ(Access::row_names(*w).last(), QStringLiteral("Add (Water, ") + average + u')');
    EXPECT_EQ(dot_color(row_widget(Access::row_names(*w).last())), QStringLiteral("#7357a8"));
}

// One click anywhere on an operand entry toggles it exactly once.
TEST_F(ProcessingPage, OperandClicksToggleOnce)
{
    start();
    QListWidget *list = w->prepared_rows_list;
    const auto indicator_centre = [list](QListWidgetItem *item) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        const QRect indicator
            = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        return indicator.center() - option.rect.topLeft();
    };
    QListWidgetItem *water = entry(list, QStringLiteral("Water"));
    const std::vector<std::pair<const char *, QPoint>> spots = {
        { "indicator", indicator_centre(water) },
        { "text", QPoint() },
        { "right end", QPoint(list->visualItemRect(water).width() - 4, 6) },
    };
    for (const auto &[where, spot] : spots) {
        for (const Qt::CheckState expected : { Qt::Checked, Qt::Unchecked }) {
            click_entry(list, water, spot);
            EXPECT_EQ(water->checkState(), expected) << where;
        }
    }
    // A press on one entry and a release on another toggles neither.
    QListWidgetItem *stone1 = entry(list, QStringLiteral("Stone1"));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(stone1).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(water).center());
    EXPECT_TRUE(checked_operands().isEmpty());
}

TEST_F(ProcessingPage, SubtractionAgainstABaseline)
{
    start();
    choose_operation(QStringLiteral("subtract"));
    EXPECT_TRUE(w->baseline_controls->isVisible());
    EXPECT_EQ(w->baseline_label->text(), QStringLiteral("Baseline group"));
    EXPECT_EQ(w->create_row_button->text(), QStringLiteral("Create subtract row(s)"));
    EXPECT_FALSE(w->create_row_button->isEnabled());

    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    EXPECT_FALSE(w->create_row_button->isEnabled()) << "no baseline yet";
    EXPECT_FALSE(w->subtract_caption_label->isVisible());
    choose_baseline(QStringLiteral("Water"));
    EXPECT_TRUE(w->create_row_button->isEnabled());
    ASSERT_TRUE(w->subtract_caption_label->isVisible());
    EXPECT_EQ(w->subtract_caption_label->text(),
        QStringLiteral("Creates 2 results: Stone1 ") + MINUS + " Water, Stone2 " + MINUS
            + " Water");

    // Another operand asks for the baseline again.
    click_operand(QStringLiteral("Water"));
    EXPECT_TRUE(w->baseline_list->selectedItems().isEmpty());
    EXPECT_FALSE(w->subtract_caption_label->isVisible());
    EXPECT_FALSE(w->create_row_button->isEnabled());
    click_operand(QStringLiteral("Water"));
    EXPECT_TRUE(w->baseline_list->selectedItems().isEmpty()) << "unchecking clears it as well";

    choose_baseline(QStringLiteral("Water"));
    press_create();
    EXPECT_EQ(Access::row_names(*w),
        QStringList({ "Stone1", "Water", "Stone2", "Stone1 " + MINUS + " Water",
            "Stone2 " + MINUS + " Water" }));
    EXPECT_EQ(Access::rows(*w)[3].formula, QStringLiteral("Subtract (Stone1 ") + MINUS + " Water)");
    // The refill unchecks the operands and clears the baseline; the operation stays.
    EXPECT_TRUE(checked_operands().isEmpty());
    EXPECT_TRUE(w->baseline_list->selectedItems().isEmpty());
    EXPECT_FALSE(w->subtract_caption_label->isVisible());
    EXPECT_EQ(w->operation_control->current(), QStringLiteral("subtract"));
    EXPECT_TRUE(w->baseline_controls->isVisible());

    // The baseline row as its own operand: that row minus itself, all zeros.
    click_operand(QStringLiteral("Water"));
    choose_baseline(QStringLiteral("Water"));
    EXPECT_EQ(w->subtract_caption_label->text(),
        QStringLiteral("Creates 1 results: Water ") + MINUS + " Water");
    press_create();
    const PreviewProcessedRow &self = Access::rows(*w).back();
    EXPECT_EQ(self.name, QStringLiteral("Water ") + MINUS + " Water");
    EXPECT_EQ(self.source_groups, QStringList({ "Water" }));
    ASSERT_GT(self.values.size(), 0);
    EXPECT_EQ(self.values.cwiseAbs().maxCoeff(), 0.0);

    // Leaving Subtract hides the baseline and the caption.
    choose_operation(QStringLiteral("average"));
    EXPECT_FALSE(w->baseline_controls->isVisible());
    EXPECT_EQ(w->create_row_button->text(), QStringLiteral("Create average row"));
}

// Rows made through the page hold the numbers numpy computed for the same inputs
// (tests/fixtures/analysis/make_expected.py).
TEST_F(ProcessingPage, DerivedValuesMatchTheIndependentCalculation)
{
    start({ "Stone1", "Water", "Stone2", "Leaf" });
    choose_operation(QStringLiteral("subtract"));
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    choose_baseline(QStringLiteral("Water"));
    press_create();
    create_average({ "Stone1 " + MINUS + " Water", "Stone2 " + MINUS + " Water" });
    create_average({ "Stone1", "Stone2", "Leaf" });
    choose_operation(QStringLiteral("add"));
    click_operand(QStringLiteral("Stone1"));
    click_operand(QStringLiteral("Stone2"));
    press_create();

    const QJsonObject expected = norvessa::testing::load_json_fixture(QStringLiteral("small_case.json"))
                                     .value(QStringLiteral("derived"))
                                     .toObject();
    const QStringList fixture_names = { "Stone1 " + MINUS + " Water",
        "Average (Stone1 " + MINUS + " Water, Stone2 " + MINUS + " Water)",
        "Average (Stone1, Stone2, Leaf)", "Add (Stone1, Stone2)" };
    int compared = 0;
    for (const PreviewProcessedRow &row : Access::rows(*w)) {
        if (!fixture_names.contains(row.name))
            continue;
        ++compared;
        EXPECT_TRUE(norvessa::testing::agrees(row.values, norvessa::testing::json_vector(expected.value(row.name))))
            << row.name.toStdString();
    }
    EXPECT_EQ(compared, fixture_names.size());
}

TEST_F(ProcessingPage, CollapsedSectionsKeepTheirChoices)
{
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(row_widget(QStringLiteral("Stone1"))->checkbox(), Qt::LeftButton);
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("1 selected"));

    click_entry(w->processed_rows_list, header(QStringLiteral("original")));
    EXPECT_EQ(inputs(),
        QStringList({ "▸ Original groups · SNV applied", "▾ Processed results",
            "Average (Stone1, Water) #16824f +actions" }));
    EXPECT_EQ(Access::collapsed(*w), QSet<QString>({ "original" }));
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("1 selected"));
    EXPECT_EQ(Access::generated_names(*w), QStringList({ "Stone1" }));
    EXPECT_TRUE(w->process_generate_button->isEnabled());

    // Select all also chooses the rows of the collapsed section.
    QTest::mouseClick(w->select_all_processed_button, Qt::LeftButton);
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("4 selected"));
    EXPECT_EQ(Access::generated_names(*w),
        QStringList({ "Stone1", "Water", "Stone2", "Average (Stone1, Water)" }));

    // The collapse survives a creation, a theme rebuild and collapsing the other section.
    create_average({ "Stone1", "Stone2" });
    Settings().set_demo_theme(ThemeName::DARK);
    Access::refill_inputs(*w);
    click_entry(w->processed_rows_list, header(QStringLiteral("processed")));
    EXPECT_EQ(inputs(),
        QStringList({ "▸ Original groups · SNV applied", "▸ Processed results" }));
    click_entry(w->processed_rows_list, header(QStringLiteral("original")));
    EXPECT_EQ(inputs(),
        QStringList({ "▾ Original groups · SNV applied", "Stone1 #0070c0 [x]",
            "Water #b06f00 [x]", "Stone2 #b4236b [x]", "▸ Processed results" }));

    QTest::mouseClick(w->clear_processed_button, Qt::LeftButton);
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("0 selected"));
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_FALSE(w->process_generate_button->isEnabled());
}

// Where a press lands on a row decides whether it flips the row's checkbox.
TEST_F(ProcessingPage, RowWidgetClickRules)
{
    start();
    create_average({ "Stone1", "Water" });
    const QString name = QStringLiteral("Average (Stone1, Water)");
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
                answer_rename(std::nullopt, name);
                QTest::mouseClick(r->rename_button(), Qt::LeftButton);
            },
            false },
    };
    for (const Case &c : cases) {
        ProcessedRowWidget *row = row_widget(name);
        ASSERT_TRUE(row);
        const bool before = row->checkbox()->isChecked();
        c.press(row);
        settle();
        row = row_widget(name);
        ASSERT_TRUE(row) << c.where;
        EXPECT_EQ(row->checkbox()->isChecked(), c.flips ? !before : before) << c.where;
        EXPECT_EQ(Access::chosen(*w).contains(name), row->checkbox()->isChecked()) << c.where;
        // The glyph follows the state (once the glyph files are drawn).
        if (!row->checkbox()->isChecked())
            EXPECT_TRUE(row->checkbox()->icon().isNull()) << c.where;
        else if (QFileInfo::exists(resource_path(QStringLiteral("icons/check_mark_light.svg"))))
            EXPECT_FALSE(row->checkbox()->icon().isNull()) << c.where;
    }

    // A delete press removes the row and flips nothing else.
    QTest::mouseClick(row_widget(QStringLiteral("Stone1"))->checkbox(), Qt::LeftButton);
    const QSet<QString> chosen = Access::chosen(*w);
    QTest::mouseClick(row_widget(name)->delete_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(Access::row_names(*w), groups3());
    QSet<QString> expected = chosen;
    expected.remove(name);
    EXPECT_EQ(Access::chosen(*w), expected);
}

TEST_F(ProcessingPage, RenamingThroughTheDialog)
{
    start();
    create_average({ "Stone1", "Water" });
    const QString old_name = QStringLiteral("Average (Stone1, Water)");
    QTest::mouseClick(row_widget(old_name)->checkbox(), Qt::LeftButton);
    const PreviewProcessedRow before = Access::rows(*w).back();

    // Nothing changes for a cancel, the same name, or only spaces.
    for (const std::optional<QString> &answer :
        { std::optional<QString>(), std::optional<QString>(old_name),
            std::optional<QString>("  " + old_name + " "), std::optional<QString>("   ") }) {
        rename(old_name, answer);
        EXPECT_EQ(Access::row_names(*w).last(), old_name);
        EXPECT_EQ(Access::chosen(*w), QSet<QString>({ old_name }));
    }

    // A chosen row stays chosen under its trimmed new name; only the name changes.
    rename(old_name, QStringLiteral("  Baseline corrected\t"));
    const PreviewProcessedRow &after = Access::rows(*w).back();
    EXPECT_EQ(after.name, QStringLiteral("Baseline corrected"));
    EXPECT_EQ(after.formula, before.formula);
    EXPECT_EQ(after.source_groups, before.source_groups);
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Baseline corrected" }));
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("1 selected"));
    ProcessedRowWidget *row = row_widget(QStringLiteral("Baseline corrected"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->checkbox()->isChecked());
    EXPECT_EQ(row->checkbox()->accessibleName(),
        QStringLiteral("Select Baseline corrected for the Aquagram"));
    EXPECT_EQ(w->prepared_rows_list->item(3)->text(), QStringLiteral("Baseline corrected"));
    EXPECT_EQ(w->baseline_list->item(3)->text(), QStringLiteral("Baseline corrected"));

    // New rows are named from the operands' current names.
    create_average({ "Stone2", "Baseline corrected" });
    EXPECT_EQ(Access::row_names(*w).last(), QStringLiteral("Average (Stone2, Baseline corrected)"));

    // A name that another row already has is accepted.
    rename(QStringLiteral("Average (Stone2, Baseline corrected)"), QStringLiteral("Stone1"));
    EXPECT_EQ(Access::row_names(*w).count(QStringLiteral("Stone1")), 2);
}

TEST_F(ProcessingPage, RowsOfTheSameNameAreChosenTogether)
{
    start();
    create_average({ "Stone1", "Water" });
    create_average({ "Stone1", "Water" });
    const QString name = QStringLiteral("Average (Stone1, Water)");
    ASSERT_EQ(Access::row_names(*w).count(name), 2);

    QTest::mouseClick(row_widget(name, 1)->checkbox(), Qt::LeftButton);
    EXPECT_TRUE(row_widget(name, 0)->checkbox()->isChecked()) << "the twin follows at once";
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("2 selected"));
    Access::refill_inputs(*w);
    EXPECT_TRUE(row_widget(name, 0)->checkbox()->isChecked());
    EXPECT_TRUE(row_widget(name, 1)->checkbox()->isChecked());
    EXPECT_EQ(Access::generated_names(*w), QStringList({ name, name }));

    // Renaming or deleting one of them leaves the other chosen.
    rename(name, QStringLiteral("Kept apart"), 1);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ name, "Kept apart" }));
    EXPECT_TRUE(row_widget(name)->checkbox()->isChecked());
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(row_widget(name, 1)->delete_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(Access::row_names(*w).count(name), 1);
    EXPECT_TRUE(row_widget(name)->checkbox()->isChecked());
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("2 selected"));
}

TEST_F(ProcessingPage, DeletingMovesTheLaterRowsUpWithTheirColours)
{
    start();
    create_average({ "Stone1", "Water" });
    create_average({ "Stone1", "Stone2" });
    create_average({ "Water", "Stone2" });
    QTest::mouseClick(row_widget(QStringLiteral("Average (Stone1, Stone2)"))->checkbox(),
        Qt::LeftButton);
    QTest::mouseClick(row_widget(QStringLiteral("Average (Water, Stone2)"))->checkbox(),
        Qt::LeftButton);
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("2 selected"));

    QTest::mouseClick(row_widget(QStringLiteral("Average (Stone1, Stone2)"))->delete_button(),
        Qt::LeftButton);
    settle();
    EXPECT_EQ(inputs().mid(4),
        QStringList({ "▾ Processed results", "Average (Stone1, Water) #16824f +actions",
            "Average (Water, Stone2) #7357a8 +actions [x]" }));
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("1 selected"));
    EXPECT_EQ(w->prepared_rows_list->count(), 5);

    // The last derived row gone, its section goes too.
    QTest::mouseClick(row_widget(QStringLiteral("Average (Stone1, Water)"))->delete_button(),
        Qt::LeftButton);
    settle();
    QTest::mouseClick(row_widget(QStringLiteral("Average (Water, Stone2)"))->delete_button(),
        Qt::LeftButton);
    settle();
    EXPECT_EQ(inputs().size(), 4);
    EXPECT_FALSE(header(QStringLiteral("processed")));
    EXPECT_FALSE(w->process_generate_button->isEnabled());
}

TEST_F(ProcessingPage, BackKeepsTheRowsAndANewContinueDropsDerivedOnes)
{
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(row_widget(QStringLiteral("Average (Stone1, Water)"))->checkbox(),
        Qt::LeftButton);
    QTest::mouseClick(w->process_back_button, Qt::LeftButton);
    EXPECT_EQ(w->current_page(), DemoWindow::SELECT);
    EXPECT_EQ(Access::row_names(*w).size(), 4);
    EXPECT_EQ(w->rail_steps[2].mark->text(), QStringLiteral("○"));
    EXPECT_TRUE(w->rail_steps[2].frame->isEnabled());

    // Forward through the rail: the same rows and choices.
    w->navigate_rail(2);
    EXPECT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Average (Stone1, Water)" }));
    EXPECT_TRUE(row_widget(QStringLiteral("Average (Stone1, Water)"))->checkbox()->isChecked());

    start();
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
    QListWidget *groups = w->group_selection_list;
    ASSERT_GE(groups->count(), 3);
    QStringList picked;
    for (int row : { 0, 2 }) {
        click_entry(groups, groups->item(row));
        picked.append(groups->item(row)->data(Qt::UserRole).toString());
    }
    QTest::mouseClick(w->generate_button, Qt::LeftButton);
    settle();
    ASSERT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::row_names(*w), picked);
    EXPECT_EQ(w->process_source_label->text(), QStringLiteral("workbook_twin.csv"));
    create_average(picked);
    QTest::mouseClick(row_widget(picked[0])->checkbox(), Qt::LeftButton);
    ASSERT_EQ(Access::row_names(*w).size(), 3);

    QTest::mouseClick(w->process_back_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->current_page(), DemoWindow::SELECT);
    QStringList still_checked;
    for (int i = 0; i < groups->count(); ++i) {
        if (groups->item(i)->checkState() == Qt::Checked)
            still_checked.append(groups->item(i)->data(Qt::UserRole).toString());
    }
    EXPECT_EQ(still_checked, picked);

    QTest::mouseClick(w->generate_button, Qt::LeftButton);
    settle();
    ASSERT_EQ(w->current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::row_names(*w), picked) << "a new Continue discards every derived row";
    EXPECT_TRUE(Access::chosen(*w).isEmpty());
    EXPECT_FALSE(header(QStringLiteral("processed")));
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("0 selected"));
}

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
    const std::vector<Case> cases = {
        { { "Stone1" }, {}, "Choose a baseline group." },
        { {}, "Water", "Choose at least one group to adjust." },
    };
    for (const Case &c : cases) {
        for (const QString &operand : c.operands)
            click_operand(operand);
        if (!c.baseline.isEmpty())
            choose_baseline(c.baseline);
        EXPECT_FALSE(w->create_row_button->isEnabled());
        Access::create(*w); // the button is disabled; creation is started another way
        EXPECT_TRUE(w->process_error_label->isVisible());
        EXPECT_EQ(w->process_error_label->text(), c.message);
        EXPECT_EQ(Access::row_names(*w), groups3());
        for (const QString &operand : c.operands)
            click_operand(operand);
    }
    // An average with one operand fails in the core, with its own message.
    choose_operation(QStringLiteral("average"));
    click_operand(QStringLiteral("Stone1"));
    Access::create(*w);
    EXPECT_EQ(w->process_error_label->text(),
        QStringLiteral("Average requires two or more selected rows."));
    Access::set_language(*w, QStringLiteral("Japanese"));
    Access::create(*w);
    EXPECT_EQ(w->process_error_label->text(),
        w->t(QStringLiteral("input_error_detail"),
            QStringLiteral("Check the input data format or values.")));
    Access::set_language(*w, QStringLiteral("English"));

    // The next successful creation hides the label.
    click_operand(QStringLiteral("Water"));
    press_create();
    EXPECT_FALSE(w->process_error_label->isVisible());
}

// A long list shows every row as it scrolls into view, with its own colour and choice.
TEST_F(ProcessingPage, FarRowsOfALongListWorkOnceScrolledTo)
{
    start();
    Access::add_derived_rows(*w, 300);
    QListWidget *list = w->processed_rows_list;
    list->scrollToBottom();
    settle();
    ProcessedRowWidget *last = row_widget(QStringLiteral("Row 300"));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(dot_color(last), QString::fromLatin1(line_color(302)));
    QTest::mouseClick(last->name_label(), Qt::LeftButton);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Row 300" }));
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("1 selected"));

    QTest::mouseClick(w->select_all_processed_button, Qt::LeftButton);
    EXPECT_EQ(w->processed_counter_label->text(), QStringLiteral("303 selected"));
    list->scrollToTop();
    settle();
    ProcessedRowWidget *first = row_widget(QStringLiteral("Stone1"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->checkbox()->isChecked());
    list->scrollToItem(list->item(160));
    settle();
    ProcessedRowWidget *middle = row_widget(QStringLiteral("Row 157"));
    ASSERT_TRUE(middle);
    EXPECT_TRUE(middle->checkbox()->isChecked());
    EXPECT_TRUE(middle->rename_button());

    // A screen reader reaches a far row too.
    list->scrollToTop();
    settle();
    QAccessibleInterface *inputs_list = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(inputs_list->childCount(), list->count());
    QAccessibleInterface *far = inputs_list->child(list->count() - 1);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->text(QAccessible::Name), QStringLiteral("Row 300"));
    EXPECT_TRUE(far->state().checked);
}

TEST_F(ProcessingPage, KeyboardAndScreenReader)
{
    start();
    // Operands: Space checks the current entry; the accessible toggle checks another.
    QListWidget *operands = w->prepared_rows_list;
    operands->setFocus();
    operands->setCurrentRow(0);
    QTest::keyClick(operands, Qt::Key_Space);
    EXPECT_EQ(checked_operands(), QStringList({ "Stone1" }));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(operands);
    ASSERT_TRUE(list);
    QAccessibleInterface *water = nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i) && list->child(i)->text(QAccessible::Name) == u"Water")
            water = list->child(i);
    }
    ASSERT_TRUE(water);
    EXPECT_TRUE(water->state().checkable);
    EXPECT_FALSE(water->state().checked);
    water->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(checked_operands(), QStringList({ "Stone1", "Water" }));
    EXPECT_TRUE(water->state().checked);
    EXPECT_TRUE(w->create_row_button->isEnabled());

    // The baseline list is a plain single choice.
    EXPECT_EQ(w->baseline_list->selectionMode(), QAbstractItemView::SingleSelection);
    for (int i = 0; i < w->baseline_list->count(); ++i) {
        EXPECT_FALSE(w->baseline_list->item(i)->data(Qt::CheckStateRole).isValid());
        EXPECT_FALSE(w->baseline_list->item(i)->flags() & Qt::ItemIsUserCheckable);
    }
    QAccessibleInterface *baselines = QAccessible::queryAccessibleInterface(w->baseline_list);
    ASSERT_TRUE(baselines && baselines->childCount() > 0);
    EXPECT_FALSE(baselines->child(0)->state().checkable);

    // Row checkboxes: Space on the focused checkbox chooses the row.
    QToolButton *stone2 = row_widget(QStringLiteral("Stone2"))->checkbox();
    stone2->setFocus();
    QTest::keyClick(stone2, Qt::Key_Space);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone2" }));

    // The inputs list as a screen reader walks it: the header, then one checkable entry per
    // row holding its checkbox.
    QAccessibleInterface *inputs_list = QAccessible::queryAccessibleInterface(w->processed_rows_list);
    ASSERT_TRUE(inputs_list);
    EXPECT_EQ(inputs_list->role(), QAccessible::List);
    ASSERT_EQ(inputs_list->childCount(), 4);
    QAccessibleInterface *section = inputs_list->child(0);
    EXPECT_EQ(section->text(QAccessible::Name), QStringLiteral("▾ Original groups · SNV applied"));
    EXPECT_TRUE(section->state().expanded);
    EXPECT_EQ(section->parent(), inputs_list);
    QAccessibleInterface *entry = inputs_list->child(1);
    EXPECT_EQ(entry->role(), QAccessible::ListItem);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Stone1"));
    EXPECT_EQ(entry->parent(), inputs_list);
    EXPECT_EQ(inputs_list->indexOfChild(entry), 1);
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_FALSE(entry->state().checked);
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(entry->state().checked);
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone1", "Stone2" }));
    QAccessibleInterface *checkbox = entry->child(0);
    ASSERT_TRUE(checkbox);
    EXPECT_EQ(checkbox->role(), QAccessible::CheckBox);
    EXPECT_EQ(checkbox->text(QAccessible::Name), QStringLiteral("Select Stone1 for the Aquagram"));
    EXPECT_TRUE(checkbox->state().checked);
    checkbox->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Stone2" }));

    // Pressing the header collapses the section.
    section->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Access::collapsed(*w), QSet<QString>({ "original" }));
    EXPECT_EQ(inputs_list->childCount(), 1);
    EXPECT_EQ(inputs_list->child(0)->text(QAccessible::Name),
        QStringLiteral("▸ Original groups · SNV applied"));
    EXPECT_TRUE(inputs_list->child(0)->state().collapsed);
    inputs_list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(inputs_list->childCount(), 4);
}

TEST_F(ProcessingPage, CheckGlyphFollowsTheStoredTheme)
{
    const QString light = resource_path(QStringLiteral("icons/check_mark_light.svg"));
    const QString dark = resource_path(QStringLiteral("icons/check_mark_dark.svg"));
    if (!QFileInfo::exists(light) || !QFileInfo::exists(dark))
        GTEST_SKIP() << "the check-mark glyphs are not drawn yet";
    const auto image_of = [](const QIcon &icon) { return icon.pixmap(11, 11).toImage(); };
    const auto glyph = [](const char *name) { return resource_path(QStringLiteral("icons/") + name); };
    ASSERT_NE(image_of(QIcon(light)), image_of(QIcon(dark)));
    start();
    create_average({ "Stone1", "Water" });
    QTest::mouseClick(w->select_all_processed_button, Qt::LeftButton);
    struct Case
    {
        ThemeName theme;
        QString check;
        QString pencil;
        QString cross;
    };
    const QString pencil_white = glyph("edit_pencil_white.svg"), cross_white = glyph("close_cross_white.svg");
    for (const Case &c : { Case { ThemeName::DARK, dark, pencil_white, cross_white },
             Case { ThemeName::AQUA, dark, pencil_white, cross_white },
             Case { ThemeName::LIGHT, light, glyph("edit_pencil_black.svg"),
                 glyph("close_cross_black.svg") } }) {
        w->set_theme(c.theme); // stores the theme and rebuilds the inputs list
        settle();
        EXPECT_EQ(Access::collapsed(*w), QSet<QString>());
        ASSERT_EQ(row_widgets().size(), 4u);
        for (ProcessedRowWidget *row : row_widgets()) {
            ASSERT_TRUE(row->checkbox()->isChecked());
            EXPECT_EQ(row->checkbox()->iconSize(), QSize(11, 11));
            EXPECT_EQ(image_of(row->checkbox()->icon()), image_of(QIcon(c.check)))
                << value_text(c.theme).toStdString();
        }
        ProcessedRowWidget *derived = row_widgets().back();
        const auto glyph_image = [](const QIcon &icon) { return icon.pixmap(13, 13).toImage(); };
        EXPECT_EQ(glyph_image(derived->rename_button()->icon()), glyph_image(QIcon(c.pencil)));
        EXPECT_EQ(glyph_image(derived->delete_button()->icon()), glyph_image(QIcon(c.cross)));
    }
}

} // namespace
