/*
 * Drives a whole DemoWindow through its opening page and checks what a user would see: card texts,
 * tab order, file dialog, drops, bundled demos, error page and slow reads. A typical test writes a
 * small table into a temporary folder, opens it with open_input, a drop or a click, and then reads
 * the current page, the labels and the route state. State without a visible widget comes through
 * OpenPageTestAccess, which can also plant rows and a result to show that a later open clears
 * them. open_input returns only once the read has ended, so the tests of slow reads start a
 * zero-interval timer first and act from its ticks while the read runs.
 */
#include "i18n/localization.h"
#include "input_files.h"
#include "io/input.h"
#include "page_views.h"
#include "qt_printers.h"
#include "widgets/group_selection_list.h"
#include "widgets/rail_step_frame.h"
#include "window/demo_window.h"
#include "window_drops.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace norvessa {

// Gathers the tests' access to the window's underscore members and to its reading sign in one
// place. The tests call these static functions instead of touching such members themselves, so a
// renamed member is followed up here.
struct OpenPageTestAccess
{
    // What a visit to the later pages leaves behind: rows, row choices and a result.
    static void leave_rows_and_result(DemoWindow &w)
    {
        // Fills the same five members that route_is_empty looks at, so a later check fails if an
        // open forgets even one of them. The values are planted directly, without running any
        // page; they only need to be non-empty.
        w.selected_group_names_ = { QStringLiteral("A") };
        w.prepared_rows_ = { PreviewProcessedRow { QStringLiteral("A"), {}, 3 } };
        w.processed_rows_ = w.prepared_rows_;
        w.checked_processed_names_ = { QStringLiteral("A") };
        w.analysis_ = DemoAnalysis {};
    }
    static bool has_input(const DemoWindow &w) { return w.data_.has_value(); }
    static bool has_summary(const DemoWindow &w) { return w.repeat_summary_.has_value(); }
    static bool has_result(const DemoWindow &w) { return w.analysis_.has_value(); }
    // True only when all five parts are empty. The input data, the repeat summary and the source
    // path are left out on purpose of this check, because a successful reopen empties the route
    // yet keeps those three.
    static bool route_is_empty(const DemoWindow &w)
    {
        return w.selected_group_names_.isEmpty() && w.prepared_rows_.empty()
            && w.processed_rows_.empty() && w.checked_processed_names_.isEmpty() && !w.analysis_;
    }
    static size_t prepared_count(const DemoWindow &w) { return w.prepared_rows_.size(); }
    static QStringList group_names(const DemoWindow &w)
    {
        // The optional is dereferenced without a check, so the window must hold a summary: call
        // this after a file has opened, not after a failed open, which leaves has_summary false.
        return w.repeat_summary_->group_names();
    }
    // An unset path and an empty one both come back as an empty string, so this cannot tell them
    // apart.
    static QString source_path(const DemoWindow &w) { return w.source_path_.value_or(QString()); }
    static bool reading(const DemoWindow &w) { return w.reading_; }
    static QPushButton *reading_cancel(const DemoWindow &w) { return w.reading_cancel_; }
    static void show_reading_sign(DemoWindow &w, const std::function<void()> &cancel)
    {
        // Puts the sign up without any read running, so its button can be tested without depending
        // on how long a read takes. No file called big.csv has to exist for this.
        w.show_reading_sign({ QStringLiteral("big.csv") }, cancel);
    }
    static void hide_reading_sign(DemoWindow &w) { w.hide_reading_sign(); }
    static QString display_error(const DemoWindow &w, const std::exception &error)
    {
        // Words an exception as the window itself would, which lets a test build the expected
        // status line from an error it caught on its own.
        return w.display_error(error);
    }
};

} // namespace norvessa

using namespace norvessa;
using Access = OpenPageTestAccess;
using norvessa::test::repeat_names;
using norvessa::test::write_scans_csv;
using norvessa::test::drag_accepted;
using norvessa::test::drop;

namespace {

// The layout test indexes this list, so the order matters: the card for the user's own file comes
// first, then Demo 1, then Demo 2.
QList<QFrame *> open_cards(const DemoWindow &w)
{
    return w.empty_page->findChildren<QFrame *>(QStringLiteral("demoOpenCard"));
}

QStringList checked_names(const DemoWindow &w)
{
    // Names are collected in row order, so callers can compare against a list and check the order
    // of the groups along with the checks.
    QStringList names;
    for (int row = 0; row < selection_view(w).group_selection_list->count(); ++row) {
        if (selection_view(w).group_selection_list->is_checked(row))
            names << selection_view(w).group_selection_list->name(row);
    }
    return names;
}

void check_groups(DemoWindow &w, const QStringList &names)
{
    // Only adds checks: a row that is already checked but not in names stays checked, and a name
    // that no row carries is skipped without an error. Names are compared case-sensitively.
    GroupSelectionList *list = selection_view(w).group_selection_list;
    for (int row = 0; row < list->count(); ++row) {
        if (names.contains(list->name(row)))
            list->set_checked(row, true);
    }
}

// Answers the next modal file dialog once it is up, the way a user would.
void answer_file_dialog(const std::function<void(QFileDialog *)> &answer)
{
    // Call this before the click that opens the dialog. The click does not return until the modal
    // dialog closes, so the answer has to come from a timer that the dialog's own event loop keeps
    // firing. The timer has no parent and polls every 20 ms until a dialog shows up.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // A dialog that exists but is not on screen yet is passed over, and the next tick looks
        // again.
        QFileDialog *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QFileDialog *>(top);
                candidate && candidate->isVisible())
                dialog = candidate;
        }
        if (dialog) {
            // The timer stops before the answer runs, so one call answers one dialog even if the
            // answer lets more events through. It is deleted later rather than at once because
            // this lambda, and the answer it holds, belong to the timer's connection and are still
            // in use.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

} // namespace

TEST(OpeningPage, LaidOutAsThreeCardsWithTheirTextsAndNames)
{
    DemoWindow w;
    EXPECT_EQ(open_view(w).empty_heading->objectName(), QStringLiteral("demoHeading"));
    EXPECT_EQ(open_view(w).empty_heading->text(), QStringLiteral("Open a file"));
    EXPECT_EQ(open_view(w).empty_description->objectName(), QStringLiteral("demoSubheading"));
    EXPECT_TRUE(open_view(w).empty_description->wordWrap());
    EXPECT_EQ(open_view(w).empty_description->text(),
        QStringLiteral("Open your own MicroNIR file, or start from one of two bundled demos."));
    QToolButton *info = w.info_buttons.value(QStringLiteral("introduction"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(w.empty_page->isAncestorOf(info));
    // The info button sits in the heading's row, right after it.
    QLayout *heading_row = nullptr;
    // indexOf gives -1 for a widget the layout does not hold directly, so only the layout whose
    // very first item is the heading matches; outer layouts that merely contain that row do not.
    for (QLayout *row : w.empty_page->findChildren<QLayout *>()) {
        if (row->indexOf(open_view(w).empty_heading) == 0)
            heading_row = row;
    }
    ASSERT_NE(heading_row, nullptr);
    EXPECT_EQ(heading_row->indexOf(info), 1);
    EXPECT_EQ(heading_row->spacing(), 10);

    const QList<QFrame *> cards = open_cards(w);
    ASSERT_EQ(cards.size(), 3);
    // The property is compared as text. A QVariant holding a bool also converts to "true" or
    // "false", so the check works for either way of setting it. Only the first card, the one for
    // the user's own file, is dashed.
    const QStringList dashed = { "true", "false", "false" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i]->property("dashed").toString(), dashed[i]) << i;
        EXPECT_EQ(cards[i]->layout()->contentsMargins(), QMargins(30, 34, 30, 30)) << i;
        EXPECT_EQ(cards[i]->layout()->spacing(), 14) << i;
        EXPECT_EQ(cards[i]->findChildren<QLabel *>(QStringLiteral("demoCardIcon")).size(), 1) << i;
    }
    EXPECT_TRUE(cards[0]->isAncestorOf(open_view(w).open_button));

    // One row per card, in the order open_cards returns them, because the loop below pairs
    // expected[i] with cards[i]. The shown texts are decoded as UTF-8 since the demo titles
    // contain a long dash; the object names are plain ASCII.
    struct Expected
    {
        QLabel *title;
        QLabel *description;
        QPushButton *button;
        const char *title_text, *description_text, *button_text, *accessible, *button_name;
    };
    const OpenPage::DemoCard &demo_1 = open_view(w).demo_cards.at(QStringLiteral("demo_1"));
    const OpenPage::DemoCard &demo_2 = open_view(w).demo_cards.at(QStringLiteral("demo_2"));
    const Expected expected[] = {
        { open_view(w).open_card_title, open_view(w).open_card_description, open_view(w).open_button, "Open your own file",
            "Drag a MicroNIR file here, or choose one from your computer.", "Choose file",
            "Open a prepared MicroNIR data file", "demoPrimaryButton" },
        // The bundled workbooks hold 13 and 12 groups (tests/fixtures/demo_1_twin.csv lists
        // Demo 1's names; Demo 2's card count is what the shell test checks too).
        { demo_1.title, demo_1.description, demo_1.button, "Demo 1 — Natural Systems",
            "13 sample groups of rock and mineral scans.", "Open Demo 1",
            "Open bundled Demo 1 — Natural Systems", "demoSecondaryButton" },
        { demo_2.title, demo_2.description, demo_2.button, "Demo 2 — Water",
            "12 sample groups of water source scans.", "Open Demo 2", "Open bundled Demo 2 — Water",
            "demoSecondaryButton" },
    };
    for (int i = 0; i < 3; ++i) {
        const Expected &e = expected[i];
        EXPECT_TRUE(cards[i]->isAncestorOf(e.title) && cards[i]->isAncestorOf(e.button)) << i;
        EXPECT_EQ(e.title->objectName(), QStringLiteral("demoWorkflowTitle"));
        EXPECT_EQ(e.description->objectName(), QStringLiteral("demoMuted"));
        EXPECT_TRUE(e.title->wordWrap() && e.description->wordWrap());
        EXPECT_EQ(e.title->text(), QString::fromUtf8(e.title_text));
        EXPECT_EQ(e.description->text(), QString::fromUtf8(e.description_text));
        EXPECT_EQ(e.button->text(), QString::fromUtf8(e.button_text));
        EXPECT_EQ(e.button->accessibleName(), QString::fromUtf8(e.accessible));
        EXPECT_EQ(e.button->objectName(), QString::fromLatin1(e.button_name));
    }
    EXPECT_EQ(open_view(w).open_card_formats->objectName(), QStringLiteral("demoMuted"));
    EXPECT_EQ(open_view(w).open_card_formats->text(), QStringLiteral(".sam  ·  vendor CSV  ·  vendor XLSX"));
    // Icon, title, description, button, formats line: the formats line comes last.
    QLayout *own = cards[0]->layout();
    EXPECT_LT(own->indexOf(open_view(w).open_card_title), own->indexOf(open_view(w).open_card_description));
    EXPECT_LT(own->indexOf(open_view(w).open_card_description), own->indexOf(open_view(w).open_button));
    EXPECT_LT(own->indexOf(open_view(w).open_button), own->indexOf(open_view(w).open_card_formats));

    // The cards share the width equally.
    w.resize(1300, 860);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // One pixel of difference is allowed because a width need not divide by three: 1000 pixels,
    // for example, split into 334, 333 and 333.
    EXPECT_LE(std::abs(cards[0]->width() - cards[1]->width()), 1);
    EXPECT_LE(std::abs(cards[1]->width() - cards[2]->width()), 1);
    // QRect::right() is the last pixel inside the card, left plus width minus one. A card at 0
    // that is 100 wide ends at 99, so a neighbour starting at 100 passes and an overlapping one
    // fails.
    EXPECT_LT(cards[0]->geometry().right(), cards[1]->geometry().left());
}

TEST(OpeningPage, TabWalksTheInfoButtonAndTheCardsInReadingOrder)
{
    DemoWindow w;
    w.resize(1300, 860);
    w.show();
    w.activateWindow();
    // Exposed is not enough here: QApplication::focusWidget() is null until the window is active,
    // and the key clicks below are sent to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QToolButton *info = w.info_buttons.value(QStringLiteral("introduction"));
    info->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), info);
    const std::vector<QWidget *> expected
        = { open_view(w).open_button, open_view(w).demo_cards.at(QStringLiteral("demo_1")).button,
              open_view(w).demo_cards.at(QStringLiteral("demo_2")).button };
    for (QWidget *next : expected) {
        // Each Tab goes to the widget that has the focus now, so the walk is a chain: one wrong
        // stop also shifts the steps after it. Read the first failure.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST(OpeningPage, ChooseFileAsksWithItsCaptionAndFilterAndOpensThePick)
{
    QTemporaryDir dir;
    const QString path = write_scans_csv(dir, QStringLiteral("picked.csv"),
        repeat_names({ { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 } }));
    DemoWindow w;
    w.show();

    QString caption;
    QStringList filters;
    // The first dialog is only inspected and then rejected. The lambda writes to locals by
    // reference, which works because the mouse click below returns after the dialog has closed,
    // while those locals are still alive.
    answer_file_dialog([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    QTest::mouseClick(open_view(w).open_button, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Open MicroNIR data"));
    EXPECT_EQ(filters, QStringList { QStringLiteral("MicroNIR data (*.sam *.csv *.xlsx)") });
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY); // cancelled: nothing happens
    EXPECT_FALSE(Access::has_input(w));

    answer_file_dialog([&](QFileDialog *dialog) {
        // Typed into the name field, as a user would.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object,
        // where it is a slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(open_view(w).open_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("picked.csv"));
    EXPECT_EQ(selection_view(w).group_selection_list->count(), 2);
}

TEST(OpeningPage, OnlyDragsWithALocalFileAreAccepted)
{
    QTemporaryDir dir;
    // This file is never written. The drag is accepted because the URL is a local one, so neither
    // existence nor content plays a part at this stage.
    const QUrl local = QUrl::fromLocalFile(dir.filePath(QStringLiteral("scans.csv")));
    const QUrl web(QStringLiteral("https://example.org/scans.csv"));
    struct Case
    {
        const char *what;
        QList<QUrl> urls;
        bool accepted;
    };
    // The last case puts the web link first: a link ahead of the local file must not spoil the
    // drag.
    const Case cases[] = {
        { "text without URLs", {}, false },
        { "a web link", { web }, false },
        { "a local file", { local }, true },
        { "a web link, then a local file", { web, local }, true },
    };
    DemoWindow w;
    for (const Case &c : cases)
        EXPECT_EQ(drag_accepted(w, c.urls), c.accepted) << c.what;
    // A refused drop opens nothing.
    EXPECT_FALSE(drop(w, { web }));
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
}

TEST(OpeningPage, ADroppedFileOpensFromAnyPageAndOnlyTheFirstLocalFileCounts)
{
    QTemporaryDir dir;
    const QString first = write_scans_csv(
        dir, QStringLiteral("first.csv"), repeat_names({ { QStringLiteral("A"), 2 } }));
    const QString second = write_scans_csv(dir, QStringLiteral("second.csv"),
        repeat_names({ { QStringLiteral("B"), 2 }, { QStringLiteral("C"), 2 } }));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(notes).open(QIODevice::WriteOnly);

    // The drop starts from the results page with another file open and a planted result, so the
    // checks below show that the old route is really replaced, not that it was empty to begin
    // with.
    DemoWindow w;
    w.open_input(second);
    Access::leave_rows_and_result(w);
    w.set_page(DemoWindow::RESULTS);

    // Three URLs are dropped at once: the web link is passed over, first.csv is taken and
    // second.csv is ignored. That second.csv was the open file before makes a wrong pick show up
    // in source_path.
    EXPECT_TRUE(drop(w,
        { QUrl(QStringLiteral("https://example.org/x.csv")), QUrl::fromLocalFile(first),
            QUrl::fromLocalFile(second) }));
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(Access::source_path(w), first);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("first.csv"));
    EXPECT_TRUE(Access::route_is_empty(w)); // the result of the earlier file is gone

    // The extension is the reader's business: a dropped notes.txt reaches the error page.
    w.set_page(DemoWindow::PROCESS);
    // A readable table follows notes.txt in the same drop. Reaching the error page therefore
    // proves that the first local file is final, and that the window does not move on to one it
    // could read.
    EXPECT_TRUE(drop(w, { QUrl::fromLocalFile(notes), QUrl::fromLocalFile(first) }));
    EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
    EXPECT_EQ(w.error_file_label->text(), QStringLiteral("notes.txt"));
}

TEST(OpeningPage, AFailedOpenClearsTheRouteAndHeadsTheErrorPageWithTheFileName)
{
    QTemporaryDir dir;
    const QString good = write_scans_csv(dir, QStringLiteral("good.csv"),
        repeat_names({ { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 } }));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    const QString accepted_types = QStringLiteral(
        "Norvessa could not read this file: Demo accepts only MicroNIR .sam, vendor CSV, or "
        "vendor XLSX files.");
    struct Case
    {
        const char *what;
        QString path;
        QString heading;
        QString status; // empty: only the common prefix is checked
    };
    // The second path ends in a slash and so has no file name to show, which is why the heading
    // falls back to "Selected file". The missing table has an accepted extension and fails later,
    // when it is read, so only the common prefix of its message is compared.
    const Case cases[] = {
        { "a text file", notes, QStringLiteral("notes.txt"), accepted_types },
        { "a path without a final name", dir.path() + u'/', QStringLiteral("Selected file"),
            accepted_types },
        { "a missing table", dir.filePath(QStringLiteral("gone.csv")), QStringLiteral("gone.csv"),
            QString() },
    };
    for (const Case &c : cases) {
        // Each case gets a new window and opens a good file first. Without that, the checks for no
        // input and no summary would pass on a window that never held any.
        DemoWindow w;
        w.open_input(good);
        Access::leave_rows_and_result(w);
        w.open_input(c.path);
        EXPECT_EQ(w.current_page(), DemoWindow::ERROR) << c.what;
        EXPECT_EQ(w.error_file_label->text(), c.heading) << c.what;
        if (!c.status.isEmpty())
            EXPECT_EQ(w.status_label->text(), c.status) << c.what;
        EXPECT_TRUE(w.status_label->text().startsWith(
            QStringLiteral("Norvessa could not read this file: ")))
            << c.what;
        EXPECT_FALSE(Access::has_input(w)) << c.what;
        EXPECT_FALSE(Access::has_summary(w)) << c.what;
        EXPECT_TRUE(Access::route_is_empty(w)) << c.what;
        // The path of the failed file replaces the old one even though the old data is gone. A
        // bundled demo whose workbook is missing behaves differently and leaves the path alone, as
        // a later test checks.
        EXPECT_EQ(Access::source_path(w), c.path) << c.what;
        EXPECT_FALSE(w.rail_steps[1].frame->isEnabled()) << c.what;
        EXPECT_FALSE(selection_view(w).generate_button->isEnabled()) << c.what;
    }
}

TEST(OpeningPage, OpeningTheSameFileAgainKeepsTheChecksAndDropsRowsAndResult)
{
    QTemporaryDir dir;
    const QString path = write_scans_csv(dir, QStringLiteral("scans.csv"),
        repeat_names({ { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 },
            { QStringLiteral("C"), 2 } }));
    DemoWindow w;
    w.open_input(path);
    check_groups(w, { QStringLiteral("A"), QStringLiteral("C") });
    // This plants A alone as the selected group name while the list has A and C checked. Both
    // checks must survive the reopen and the planted name must go, so the checks in the list and
    // selected_group_names_ are separate state.
    Access::leave_rows_and_result(w);
    w.set_page(DemoWindow::RESULTS);

    w.open_input(path);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(checked_names(w), (QStringList { QStringLiteral("A"), QStringLiteral("C") }));
    EXPECT_EQ(selection_view(w).group_selection_counter->text(), QStringLiteral("2 of 3 selected"));
    EXPECT_TRUE(Access::route_is_empty(w));
    EXPECT_FALSE(w.rail_steps[2].frame->isEnabled());
    EXPECT_FALSE(w.rail_steps[3].frame->isEnabled());
    EXPECT_TRUE(selection_view(w).generate_button->isEnabled());
}

TEST(OpeningPage, TheSelectionHeaderNamesTheFileTheGroupsAndTheRepeatWarnings)
{
    const QString intro_tail
        = QStringLiteral(". Not every group needs to be used — select the ones to carry forward.");
    // A case is checked in two labels: the intro is put together as intro_head, file name and
    // intro_tail, and the warning is compared whole, so its wording, separators and order all
    // count.
    struct Case
    {
        const char *what;
        QStringList names;
        QString intro_head; // before the file name
        QString warning; // empty: the label is hidden
    };
    // Builds K01 to K16 with three scans each and G01 to G15 with two, 31 groups together. The
    // count of three wins by a single group, 16 to 15, which makes it the expected count. The zero
    // padding keeps the names in numeric order when sorted as text.
    std::vector<std::pair<QString, int>> fifteen_short;
    for (int i = 1; i <= 16; ++i)
        fifteen_short.push_back({ QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), 3 });
    for (int i = 1; i <= 15; ++i)
        fifteen_short.push_back({ QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), 2 });
    // Labels are judged within each group's own range: P has 2, 3 and 5, so 4 is missing but 1 is
    // not reported. Q has 1, 2, 2 and repeats 2. Both groups hold three scans, so no count warning
    // appears. In the last case A and C hold three scans and B two, so B is short, while A with 1,
    // 1, 3 still counts as three and is reported only for its labels.
    const Case cases[] = {
        { "one group", repeat_names({ { QStringLiteral("Water"), 3 } }),
            QStringLiteral("1 group found in "), QString() },
        // 16 groups of three outnumber 15 of two: the warning names the first 12 short ones.
        { "fifteen inconsistent groups", repeat_names(fifteen_short),
            QStringLiteral("31 groups found in "),
            QStringLiteral("Repeat-count warning: expected 3; review G01 (2), G02 (2), G03 (2), "
                           "G04 (2), G05 (2), G06 (2), G07 (2), G08 (2), G09 (2), G10 (2), "
                           "G11 (2), G12 (2).") },
        { "a gap and a duplicate", { "P-2", "P-3", "P-5", "Q-1", "Q-2", "Q-2" },
            QStringLiteral("2 groups found in "),
            QStringLiteral("Repeat-label warning: P: missing 4, Q: duplicate 2.") },
        { "both kinds, count warning first",
            { "A-1", "A-1", "A-3", "B-1", "B-2", "C-1", "C-2", "C-3" },
            QStringLiteral("3 groups found in "),
            QStringLiteral("Repeat-count warning: expected 3; review B (2). Repeat-label "
                           "warning: A: duplicate 1; missing 2.") },
    };
    QTemporaryDir dir;
    DemoWindow w;
    for (const Case &c : cases) {
        // The same file name is written anew for each case and opened in the same window, so the
        // labels have to follow the new content and cannot rest on the unchanged path.
        const QString path = write_scans_csv(dir, QStringLiteral("case.csv"), c.names);
        w.open_input(path);
        ASSERT_EQ(w.current_page(), DemoWindow::SELECT)
            << c.what << w.status_label->text().toStdString();
        EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("case.csv")) << c.what;
        EXPECT_EQ(
            selection_view(w).select_intro_label->text(), c.intro_head + QStringLiteral("case.csv") + intro_tail)
            << c.what;
        EXPECT_EQ(selection_view(w).repeat_warning_label->text(), c.warning) << c.what;
        // The window is never shown in this test, so isVisible() would be false for every label.
        // isVisibleTo asks whether the label would show if loaded_page did.
        EXPECT_EQ(selection_view(w).repeat_warning_label->isVisibleTo(w.loaded_page), !c.warning.isEmpty())
            << c.what;
    }
}

TEST(OpeningPage, ARemovedDemoWorkbookReadsAsBundledDataAndLeavesTheRouteAlone)
{
    // A program root folder holding everything but Demo 1's workbook.
    QTemporaryDir root;
    const QString from = QStringLiteral(NORVESSA_BIN_DIR "/resources/");
    // QFile::copy does not create folders, so the whole path has to exist before the loop copies
    // into it.
    QDir().mkpath(root.filePath(QStringLiteral("resources/demo-data")));
    for (const QString &file : { QStringLiteral("demo_preprocessing_recipe.json"),
             QStringLiteral("demo-data/DEMO_2.xlsx") })
        ASSERT_TRUE(QFile::copy(from + file, root.filePath(QStringLiteral("resources/") + file)));
    // Set before the window is built, because the card's text is already checked right after
    // construction. It also comes after the copy loop, whose ASSERT may leave the test early and
    // would then skip the unset at the end.
    qputenv("NORVESSA_ROOT", root.path().toUtf8());

    QTemporaryDir dir;
    const QString path = write_scans_csv(dir, QStringLiteral("scans.csv"),
        repeat_names({ { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 } }));
    {
        DemoWindow w;
        const OpenPage::DemoCard &demo_1 = open_view(w).demo_cards.at(QStringLiteral("demo_1"));
        EXPECT_EQ(demo_1.description->text(), QStringLiteral("Bundled sample data."));
        EXPECT_EQ(open_view(w).demo_cards.at(QStringLiteral("demo_2")).description->text(),
            QStringLiteral("12 sample groups of water source scans."));

        w.open_input(path);
        check_groups(w, { QStringLiteral("B") });
        w.set_page(DemoWindow::EMPTY);
        QTest::mouseClick(demo_1.button, Qt::LeftButton);
        EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
        // With no workbook to name, the error page is headed by the demo's key rather than a file
        // name.
        EXPECT_EQ(w.error_file_label->text(), QStringLiteral("demo_1"));
        EXPECT_EQ(w.status_label->text(),
            QStringLiteral("Norvessa could not read this file: Bundled Preview sample is "
                           "unavailable: DEMO_1.xlsx"));
        // Nothing of the route changed: the file, its groups and checks are still there.
        EXPECT_TRUE(Access::has_input(w));
        EXPECT_EQ(Access::source_path(w), path);
        EXPECT_EQ(checked_names(w), QStringList { QStringLiteral("B") });
        EXPECT_TRUE(w.rail_steps[1].frame->isEnabled());
        // The error page is no dead end here: the second rail step still leads back to the file
        // that was open before the click.
        w.navigate_rail(1);
        EXPECT_EQ(w.current_page(), DemoWindow::SELECT);

        // The other card still opens its workbook.
        QTest::mouseClick(open_view(w).demo_cards.at(QStringLiteral("demo_2")).button, Qt::LeftButton);
        EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
        EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("DEMO_2.xlsx"));
        EXPECT_EQ(selection_view(w).group_selection_list->count(), 12);
    }
    // The variable belongs to the whole process, and the folder it names disappears when this test
    // ends, so later tests must not inherit it. Use EXPECT and not ASSERT inside the block above:
    // an ASSERT returns from the test and would skip this line.
    qunsetenv("NORVESSA_ROOT");
}

TEST(OpeningPage, ABundledDemoOpensThroughItsCard)
{
    DemoWindow w;
    QTest::mouseClick(open_view(w).demo_cards.at(QStringLiteral("demo_1")).button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("DEMO_1.xlsx"));
    // Counted by hand from the sample names in tests/fixtures/demo_1_twin.csv: seven groups
    // of four scans set the expectation.
    EXPECT_EQ(selection_view(w).select_intro_label->text(),
        QStringLiteral("13 groups found in DEMO_1.xlsx. Not every group needs to be used — "
                       "select the ones to carry forward."));
    // Six groups differ from the expected four, which with the seven that match makes 13. Groups
    // above the count are listed as well as those below it: Gypsum and Limestone have five scans.
    EXPECT_EQ(selection_view(w).repeat_warning_label->text(),
        QStringLiteral("Repeat-count warning: expected 4; review Quartz (3), Gypsum (5), "
                       "Opal (3), Talc (3), Limestone (5), Obsidian (3)."));
    EXPECT_EQ(selection_view(w).group_selection_counter->text(), QStringLiteral("0 of 13 selected"));
}

TEST(OpeningPage, TheLanguageSwitchRewritesEveryCardText)
{
    DemoWindow w;
    w.apply_language(QStringLiteral("Japanese"));
    // Expected texts come from the same text table the window uses, so this test checks that each
    // widget shows the right key in the new language, not the translation itself.
    const auto ja = [](const char *key) {
        return demo_text(QString::fromLatin1(key), QStringLiteral("Japanese"));
    };
    // Fills a single named placeholder in the Japanese text, for example count with 13 in Demo 1's
    // description.
    const auto filled = [&](const char *key, const char *name, const QString &value) {
        return fill_placeholders(ja(key), { { QString::fromLatin1(name), value } });
    };
    const OpenPage::DemoCard &demo_1 = open_view(w).demo_cards.at(QStringLiteral("demo_1"));
    const OpenPage::DemoCard &demo_2 = open_view(w).demo_cards.at(QStringLiteral("demo_2"));
    const std::pair<QString, QString> texts[] = {
        { open_view(w).empty_heading->text(), ja("empty_heading") },
        { open_view(w).empty_description->text(), ja("empty_description") },
        { open_view(w).open_card_title->text(), ja("open_card_title") },
        { open_view(w).open_card_description->text(), ja("open_card_description") },
        { open_view(w).open_button->text(), ja("choose_file") },
        { open_view(w).open_button->accessibleName(), ja("open_file_accessible") },
        { open_view(w).open_card_formats->text(), ja("open_card_formats") },
        { demo_1.title->text(), ja("demo_1_title") },
        { demo_1.description->text(), filled("demo_1_description", "count", "13") },
        { demo_1.button->text(), ja("open_demo_1") },
        { demo_1.button->accessibleName(),
            filled("open_demo_accessible", "title", ja("demo_1_title")) },
        { demo_2.title->text(), ja("demo_2_title") },
        { demo_2.description->text(), filled("demo_2_description", "count", "12") },
        { demo_2.button->text(), ja("open_demo_2") },
        { demo_2.button->accessibleName(),
            filled("open_demo_accessible", "title", ja("demo_2_title")) },
    };
    for (const auto &[shown, expected] : texts) {
        // Two empty strings would compare equal, so an empty table entry has to be caught before
        // the comparison means anything.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(shown, expected);
    }

    // In Japanese a failed open names the file and gives the one fixed detail.
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QFile(notes).open(QIODevice::WriteOnly);
    w.open_input(notes);
    EXPECT_EQ(w.error_file_label->text(), QStringLiteral("notes.txt"));
    // The detail has two parts joined by a line break: the general Japanese sentence from the
    // table, then the one about accepted file types. The whole is then set into the read_failed
    // text.
    EXPECT_EQ(w.status_label->text(),
        filled("read_failed", "detail",
            ja("input_error_detail")
                + QStringLiteral("\nプレビュー版で開けるのは、MicroNIR の .sam、ベンダー CSV、"
                                 "ベンダー XLSX の各ファイルだけです。")));
    // Switching back on the same window shows that the texts are rewritten on every change of
    // language, not just on the first.
    w.apply_language(QStringLiteral("English"));
    EXPECT_EQ(open_view(w).empty_heading->text(), QStringLiteral("Open a file"));
}

// A file is read on a thread of its own: while a large one is read the window's event loop
// keeps running (timers fire, the window may be closed), the user's clicks on the route are
// dropped, and the data or the error arrives as a direct read gives it.
// Escape, or a close, during a read stops it at once and leaves the route as it was before
// the open: the file opened before stays open, on its page. A close then closes the window.
TEST(OpeningPage, EscapeOrACloseDuringAReadCancelsItAndLeavesTheRouteAsItWas)
{
    QTemporaryDir dir;
    const QString small = write_scans_csv(dir, QStringLiteral("small.csv"),
        repeat_names({ { QStringLiteral("A"), 2 }, { QStringLiteral("B"), 2 } }));
    // Many windows of plain rows, so the read is still going when the first event comes.
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile source(small);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The big file is the header plus one data row repeated 40,000 times. The repeated label
        // does not matter, since the read is stopped before its result is used. The inner block
        // closes the file, and so flushes it, before the window opens it.
        const QByteArray header = source.readLine();
        const QByteArray row = source.readLine();
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        file.write(row.repeated(40'000));
    }
    for (const bool by_close : { false, true }) {
        SCOPED_TRACE(by_close ? "a close" : "Escape");
        DemoWindow w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.open_input(small);
        ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
        const QStringList groups_before = Access::group_names(w);
        bool asked = false;
        // A zero-interval timer fires on each turn of the event loop. It gets to run during
        // open_input only because that call keeps the loop turning while the file is read.
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Ticks before the read starts are ignored. The flag is set before the action because
            // a close or a key click can itself let events through, and a second tick must not ask
            // again.
            if (!Access::reading(w) || asked)
                return;
            asked = true;
            if (by_close)
                w.close();
            else
                QTest::keyClick(&w, Qt::Key_Escape);
        });
        tick.start();
        w.open_input(big);
        tick.stop();
        // If the read finished before a tick saw it, nothing was cancelled and the checks below
        // would mean nothing, so the test stops here.
        ASSERT_TRUE(asked);
        EXPECT_FALSE(Access::reading(w));
        // source_path must name the small file again: a cancelled open counts as no open, unlike a
        // failed one, which keeps the new path.
        EXPECT_EQ(Access::source_path(w), small);
        EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
        ASSERT_TRUE(Access::has_summary(w));
        EXPECT_EQ(Access::group_names(w), groups_before);
        // The close first cancels the read, and the window may go only after open_input has
        // returned, so the test waits for it. Escape must leave the window up.
        if (by_close)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
        else
            EXPECT_TRUE(w.isVisible());
    }
}

// The sign of a slow read offers Cancel, which does what the read was given to stop it.
TEST(OpeningPage, TheReadingSignsCancelButtonStopsTheRead)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int cancelled = 0;
    Access::show_reading_sign(w, [&] { ++cancelled; });
    QPushButton *cancel = Access::reading_cancel(w);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Exactly one call: the button runs the function it was given, once per click. The test then
    // takes the sign down itself.
    EXPECT_EQ(cancelled, 1);
    Access::hide_reading_sign(w);
}

TEST(OpeningPage, TheWindowKeepsRunningWhileALargeFileIsRead)
{
    QTemporaryDir dir;
    const QStringList names = repeat_names({ { QStringLiteral("Big"), 3000 } });
    const QString big = write_scans_csv(dir, QStringLiteral("big.csv"), names);
    // The same table with a cell no reader takes at its very end.
    QFile::copy(big, dir.filePath(QStringLiteral("broken.csv")));
    const QString broken = dir.filePath(QStringLiteral("broken.csv"));
    {
        QFile file(broken);
        // The bad row is appended after 3000 good ones, so the read has already run for a while
        // when it fails. From 1100 to 1700 in steps of 5 the loop writes 121 cells: 120 times 0.5
        // and then the text.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("Big-3001");
        for (int nm = 1100; nm <= 1700; nm += 5)
            file.write(nm == 1700 ? ",not a number\n" : ",0.5");
    }
    QString expected_error;
    // Reads the broken table directly, on the test's own thread, to get the error the window
    // should report. If nothing is thrown, expected_error stays empty and the ASSERT below ends
    // the test.
    try {
        load_demo_input(broken);
    } catch (const std::exception &error) {
        DemoWindow reference;
        expected_error = QStringLiteral("Norvessa could not read this file: ")
            + Access::display_error(reference, error);
    }
    ASSERT_FALSE(expected_error.isEmpty()) << "the broken table must be refused";

    for (const QString &path : { big, broken }) {
        SCOPED_TRACE(path.toStdString());
        DemoWindow w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        int ticks_while_reading = 0;
        bool clicked = false;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!Access::reading(w))
                return;
            ++ticks_while_reading;
            // One click is enough. Had it opened Demo 1, source_path would no longer be the path
            // given to open_input, which is checked after the read.
            if (!clicked) {
                // A route action during the read is dropped.
                clicked = true;
                QTest::mouseClick(open_view(w).demo_cards.at(QStringLiteral("demo_1")).button, Qt::LeftButton);
            }
        });
        tick.start();
        w.open_input(path);
        tick.stop();
        // One tick could come from a single pass of the loop; a second shows that it went on
        // turning.
        EXPECT_GE(ticks_while_reading, 2) << "the event loop stood still during the read";
        EXPECT_FALSE(Access::reading(w));
        EXPECT_EQ(Access::source_path(w), path);
        if (path == big) {
            EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
            ASSERT_TRUE(Access::has_summary(w));
        } else {
            EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
            EXPECT_EQ(w.status_label->text(), expected_error);
            EXPECT_FALSE(Access::has_input(w));
        }
        EXPECT_TRUE(w.isVisible());
        // Null means no override cursor is left. Both the good and the broken file are checked,
        // because a cursor set for the read has to be taken back on the failing way out too.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A screen reader's press sends no input event: during a read, Continue, a demo card, Create
// and Generate pressed through their accessible actions do nothing, so the route the read ends
// on is the new file's alone.
TEST(OpeningPage, AScreenReadersPressesDuringAReadAreRefused)
{
    QTemporaryDir dir;
    const QString big = write_scans_csv(
        dir, QStringLiteral("big.csv"), repeat_names({ { QStringLiteral("Big"), 3000 } }));
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Walks the route up to the process page so that each of the four buttons has something to act
    // on: a file, two checked groups, prepared rows, two checked operands and selected processed
    // rows.
    QTest::mouseClick(open_view(w).demo_cards.at(QStringLiteral("demo_1")).button, Qt::LeftButton);
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    GroupSelectionList *groups = selection_view(w).group_selection_list;
    groups->set_checked(0, true);
    groups->set_checked(1, true);
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    ASSERT_EQ(w.current_page(), DemoWindow::PROCESS);
    QListWidget *operands = processing_view(w).prepared_rows_list;
    operands->item(0)->setCheckState(Qt::Checked);
    operands->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(processing_view(w).select_all_processed_button, Qt::LeftButton);
    const std::vector<QPushButton *> buttons = { selection_view(w).generate_button,
        open_view(w).demo_cards.at(QStringLiteral("demo_2")).button,
        processing_view(w).create_row_button, processing_view(w).process_generate_button };
    // A disabled button would ignore the press anyway and the test would pass for the wrong
    // reason, so each one must be live before the read begins.
    for (QPushButton *button : buttons)
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    const size_t prepared_before = Access::prepared_count(w);

    bool pressed = false;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!Access::reading(w) || pressed)
            return;
        // Set before the presses, so later ticks do not repeat them. The ASSERT below leaves only
        // this lambda, not the test.
        pressed = true;
        for (QPushButton *button : buttons) {
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(button);
            ASSERT_TRUE(item && item->actionInterface());
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // The rail step is activated by a direct call, which also sends no input event and must be
        // refused in the same way.
        w.rail_steps[2].frame->activate();
    });
    tick.start();
    w.open_input(big);
    tick.stop();
    ASSERT_TRUE(pressed);
    // A press that got through would click once its button's short animation ends.
    QTest::qWait(300);
    EXPECT_EQ(Access::source_path(w), big);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(Access::group_names(w), QStringList { QStringLiteral("Big") });
    // Zero rows shows two things: the old file's rows are gone, and neither Generate nor Create
    // added any during the read. The earlier count appears only in the failure message.
    EXPECT_EQ(Access::prepared_count(w), 0U) << "was " << prepared_before;
    EXPECT_FALSE(Access::has_result(w));
    // The pages must be usable again once the read is over.
    EXPECT_TRUE(w.page_stack->isEnabled());
}

// A newly opened file's groups start at the top of the list, whatever the last file's list was
// scrolled to.
TEST(OpeningPage, ANewFilesGroupListStartsAtTheTop)
{
    DemoWindow w;
    w.resize(1060, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    GroupSelectionList *list = selection_view(w).group_selection_list;
    // The first turn leaves the list scrolled to its end, and only the second shows that a new
    // file resets it; in the first turn the list has not been scrolled yet.
    for (const char *demo : { "demo_1", "demo_2" }) {
        SCOPED_TRACE(demo);
        QTest::mouseClick(
            open_view(w).demo_cards.at(QString::fromLatin1(demo)).button, Qt::LeftButton);
        ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
        // QWIDGETSIZE_MAX means no height limit has been set, so the list is cut down once, in the
        // first turn. Three entries' height cannot hold the 13 and 12 groups of the demos, which
        // forces a scroll bar.
        if (list->maximumHeight() == QWIDGETSIZE_MAX)
            list->setFixedHeight(list->entry_rect(0).height() * 3); // it scrolls
        // Lets the layout and the scroll range settle; the positions read next could otherwise be
        // those from before the resize or the new file.
        QCoreApplication::processEvents();
        const QRect first = list->entry_rect(0);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        EXPECT_GE(first.top(), 0);
        // The first entry may sit a little below the edge, by the list's spacing plus one pixel,
        // but not higher than the edge and not a row further down.
        EXPECT_LE(first.top(), list->spacing() + 1);
        // A list that cannot scroll would have the value 0 whatever happened, so there must be a
        // range for the check above to count.
        ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
        list->scrollToBottom();
        QCoreApplication::processEvents();
        ASSERT_GT(list->verticalScrollBar()->value(), 0);
        // Goes back to the opening page with the list still scrolled down, which is the state the
        // next demo has to reset.
        w.navigate_rail(0);
    }
}
