/*
 * Puts a DemoWindow straight onto its processing page and drives the page there. The access struct
 * writes the window's workflow members from a JSON fixture and lets the window fill its own lists.
 * The gtest fixture builds a new window for each test, and its start(), or a real Continue, has to
 * come before the page's rows are used. From then on the helpers look up entries and row widgets
 * afresh on each call, click at their real positions, and read the page back as plain strings that
 * a test can compare whole.
 */
#pragma once

// What the processing page's tests share: the access struct that fills the window's workflow
// state as Continue does, and a fixture that drives the real widgets with real mouse and key
// events, rows prepared from the numpy fixture of the analysis tests.
#include "../core/analysis_fixtures.h"
#include "analysis/preprocessing.h"
#include "config/settings.h"
#include "page_views.h"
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
    // Needs a window whose recipe_ is already set, since nothing here fills it. A failed assertion
    // leaves only this function, and the caller goes on with a page that was never filled.
    static void continue_with(DemoWindow &w, const QStringList &groups)
    {
        const QJsonObject fixture
            = norvessa::testing::load_json_fixture(QStringLiteral("small_case.json"));
        w.data_ = norvessa::testing::small_case_data(fixture);
        w.source_path_ = QStringLiteral("/data/bench/small_case.csv");
        ASSERT_TRUE(w.recipe_.has_value());
        const std::vector<PreviewProcessedRow> rows = prepare_preview_groups(
            *w.data_, *w.recipe_, groups, QStringLiteral("first_overtone"));
        w.selected_group_names_ = groups;
        w.prepared_rows_ = rows;
        // Both members start as the same rows. Derived rows go behind them in processed_rows_, so
        // the prepared rows stay its front part, which set_derived_rows relies on.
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
    static QSet<QString> collapsed(const DemoWindow &w)
    {
        return w.process_page->collapsed_sections();
    }
    // Reads the chosen rows themselves, in row order. Two chosen rows of one name give two entries
    // here but a single one in chosen(), which is a set of names.
    static QStringList generated_names(const DemoWindow &w)
    {
        QStringList names;
        for (const PreviewProcessedRow &row : w.checked_processed_rows())
            names.append(row.name);
        return names;
    }
    static void refill_inputs(DemoWindow &w) { w.process_page->show_choice(); }
    // Appends `count` derived rows named "Row 1" ... as creations would, and fills the page.
    static void add_derived_rows(DemoWindow &w, int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Copies the first prepared row, so continue_with must have left at least one. The
            // numbering starts at 1 on each call, so a second call without trimming would repeat
            // the names.
            PreviewProcessedRow row = w.prepared_rows_.front();
            row.name = QStringLiteral("Row %1").arg(i);
            row.repeat_count.reset();
            w.processed_rows_.push_back(row);
        }
        w.populate_processing_lists();
        w.refresh_state();
    }
    // Keeps the prepared rows and `count` derived rows ("Row 1" ...), and fills the page.
    static void set_derived_rows(DemoWindow &w, int count)
    {
        // Cuts back to the prepared rows before appending: with 3 prepared rows and a count of 40
        // there are 43 rows afterwards, however many derived ones stood there before.
        w.processed_rows_.resize(w.prepared_rows_.size());
        add_derived_rows(w, count);
    }
    // The rows the checked operands stand for, as a creation reads them.
    static QStringList checked_operand_rows(const DemoWindow &w)
    {
        QStringList names;
        // Operand positions index processed_rows_ directly, so they hold only while the operand
        // list was filled from the current rows.
        for (int position : w.process_page->checked_operands())
            names.append(w.processed_rows_[size_t(position)].name);
        return names;
    }
    // Gives the rows these names, as renames would, and fills the page.
    static void name_rows(DemoWindow &w, const QStringList &names)
    {
        // Stops at the shorter of the two lists. The chosen names are not rewritten here, unlike
        // in a rename through the dialog, where the choice moves to the new name.
        for (qsizetype i = 0; i < names.size() && i < qsizetype(w.processed_rows_.size()); ++i)
            w.processed_rows_[size_t(i)].name = names[i];
        w.populate_processing_lists();
        w.refresh_state();
    }
    static void set_font_scale(DemoWindow &w, int percent) { w.set_font_scale(percent); }
    // Starts the creation without the button, so a test can reach the error messages of states in
    // which the button is disabled.
    static void create(DemoWindow &w) { w.create_derived_row(w.process_page->operation()); }
    static void set_language(DemoWindow &w, const QString &language) { w.apply_language(language); }
};

} // namespace norvessa

namespace norvessa::processing_page_test {

using Access = ProcessingPageTestAccess;

// U+2212, the minus sign, not the ASCII hyphen. Names and captions of subtractions are compared
// exactly, so a typed "-" would not match.
inline const QString MINUS = QString(QChar(0x2212));

inline QStringList groups3()
{
    return { "Stone1", "Water", "Stone2" };
}

class ProcessingPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stored theme outlives a window, so it is set before the window is built. The tests
        // expect the light theme's colours unless they change it.
        Settings().set_demo_theme(ThemeName::LIGHT);
        w = std::make_unique<DemoWindow>();
        w->resize(1400, 900);
        w->show();
        // Clicks go to real positions, so the window has to be on screen first. A fatal failure in
        // SetUp makes gtest skip the test body.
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
    // Delivers posted events and then whatever else is pending, so that queued rebuilds and
    // layouts are done before a test looks. It does not wait for timers that are not yet due.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The row widgets of the inputs list, in list order.
    std::vector<ProcessedRowWidget *> row_widgets() const
    {
        std::vector<ProcessedRowWidget *> widgets;
        QListWidget *list = processing_view(*w).processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            if (auto *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(list->item(i))))
                widgets.push_back(row);
        }
        return widgets;
    }
    ProcessedRowWidget *row_widget(const QString &name, int nth = 0) const
    {
        for (ProcessedRowWidget *row : row_widgets()) {
            // The count drops only on a matching name, because && stops earlier otherwise. For
            // rows A, B, A and nth 1, the first A lowers it to 0, B leaves it alone and the second
            // A is returned.
            if (row->name() == name && nth-- == 0)
                return row;
        }
        ADD_FAILURE() << "no row widget " << name.toStdString();
        return nullptr;
    }
    // What the inputs list shows: header texts, and rows as "name colour [+actions] [x]".
    QStringList inputs() const
    {
        QStringList shown;
        QListWidget *list = processing_view(*w).processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            auto *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(item));
            if (!row) {
                shown.append(item->text());
                continue;
            }
            QString text = row->name() + u' ' + dot_color(row);
            // Only a row with both buttons gets the mark, so a full entry reads "Average (Stone1,
            // Water) #16824f +actions [x]".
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
        // Takes the first '#' and the six characters after it, so the sheet must write its colour
        // as #rrggbb, with no other '#' before it.
        return at < 0 ? QString() : sheet.mid(at, 7);
    }

    static void click_entry(QListWidget *list, QListWidgetItem *item, QPoint offset = {})
    {
        ASSERT_TRUE(item);
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        // A null offset means the centre, so the exact top left corner cannot be asked for. Other
        // offsets count from the entry's own corner.
        const QPoint at = offset.isNull() ? rect.center() : rect.topLeft() + offset;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QListWidgetItem *entry(QListWidget *list, const QString &text) const
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        EXPECT_FALSE(found.isEmpty()) << text.toStdString();
        // The first entry of that text, or null after a recorded failure; click_entry then stops
        // at its assertion.
        return found.value(0);
    }
    void click_operand(const QString &name)
    {
        click_entry(processing_view(*w).prepared_rows_list,
            entry(processing_view(*w).prepared_rows_list, name));
    }
    // Call this after the operands are clicked: a click on an operand clears the baseline.
    void choose_baseline(const QString &name)
    {
        click_entry(
            processing_view(*w).baseline_list, entry(processing_view(*w).baseline_list, name));
    }
    void choose_operation(const QString &value)
    {
        QTest::mouseClick(processing_view(*w).operation_control->button(value), Qt::LeftButton);
    }
    void press_create()
    {
        ASSERT_TRUE(processing_view(*w).create_row_button->isEnabled());
        QTest::mouseClick(processing_view(*w).create_row_button, Qt::LeftButton);
        settle();
    }
    QListWidgetItem *header(const QString &key) const
    {
        QListWidget *list = processing_view(*w).processed_rows_list;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(norvessa::ProcessingPage::SECTION_ROLE).toString() == key)
                return list->item(i);
        }
        // No failure is recorded here, because tests also use the null to show that a section is
        // gone.
        return nullptr;
    }
    QStringList checked_operands() const
    {
        QStringList names;
        for (int i = 0; i < processing_view(*w).prepared_rows_list->count(); ++i) {
            // The names come in list order, whatever the order of the clicks, so expected lists
            // must be written in that order.
            if (processing_view(*w).prepared_rows_list->item(i)->checkState() == Qt::Checked)
                names.append(processing_view(*w).prepared_rows_list->item(i)->text());
        }
        return names;
    }
    // Hands the next rename dialog, as `open` brings it up, to `answer` (which closes it), and
    // returns once it was answered.
    void on_rename_dialog(
        const std::function<void(QInputDialog *)> &answer, const std::function<void()> &open)
    {
        bool answered = false;
        bool returned = false;
        QTimer poll;
        poll.setInterval(0);
        // The dialog may run its own event loop inside open(), where no later line of this
        // function is reached. The timer also fires in that loop, so the answer gets through
        // either way.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            answered = true;
            // Still false when the dialog came up inside open(), true when it came up only after
            // open() had returned.
            dialog_after_press_returned = returned;
            answer(dialog);
        });
        poll.start();
        open();
        returned = true;
        // Skipped if the dialog was answered during open(); otherwise it waits up to about a
        // second, 200 times 5 ms.
        for (int i = 0; i < 200 && !answered; ++i)
            QTest::qWait(5);
        EXPECT_TRUE(answered) << "no rename dialog";
        settle();
    }
    // Answers the next rename dialog with `text` (or cancels it), after checking what it asks.
    void answer_rename(std::optional<QString> text, const QString &expected_initial,
        const std::function<void()> &open)
    {
        on_rename_dialog(
            [&](QInputDialog *dialog) {
                // These are EXPECTs on purpose: an ASSERT would leave the lambda before the dialog
                // is closed.
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename row"));
                EXPECT_EQ(dialog->labelText(), QStringLiteral("Name"));
                EXPECT_EQ(dialog->textValue(), expected_initial);
                if (text) {
                    dialog->setTextValue(*text);
                    dialog->accept();
                } else {
                    dialog->reject();
                }
            },
            open);
    }
    void rename(const QString &name, std::optional<QString> text, int nth = 0)
    {
        ProcessedRowWidget *row = row_widget(name, nth);
        ASSERT_TRUE(row && row->rename_button());
        answer_rename(
            text, name, [row] { QTest::mouseClick(row->rename_button(), Qt::LeftButton); });
    }
    void create_average(const QStringList &names)
    {
        choose_operation(QStringLiteral("average"));
        // Each click toggles, so the operands must be unchecked beforehand and no name may occur
        // twice. A successful creation leaves them all unchecked for the next call.
        for (const QString &name : names)
            click_operand(name);
        press_create();
    }

    std::unique_ptr<DemoWindow> w;
    bool dialog_after_press_returned = false;
};

} // namespace norvessa::processing_page_test
