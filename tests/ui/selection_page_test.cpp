/*
 * Drives the group selection page of a shown DemoWindow with mouse, key and accessibility events,
 * and checks the list, the controls around it and the way on to row processing. Tests build an
 * Opened, which writes a small CSV, shows the window and opens the file, so that entries have real
 * positions before a test aims at them. Its helpers turn rows into click points and read names and
 * check marks back in display order. State the widgets do not show, such as the prepared rows, is
 * read through SelectionPageTestAccess. Checks, sort order and view mode carry over from step to
 * step within a test, so the order of the steps matters.
 */
#include "i18n/localization.h"
#include "input_files.h"
#include "page_views.h"
#include "qt_printers.h"
#include "widgets/group_selection_list.h"
#include "widgets/rail_step_frame.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace norvessa {

// Stands in the named namespace and not in the anonymous one below, because code outside this file
// could not name it there.
struct SelectionPageTestAccess
{
    static QStringList selected_group_names(const DemoWindow &w) { return w.selected_group_names_; }
    // Keeps the order and the duplicates of the rows, so a comparison with a list also checks
    // their order.
    static QStringList prepared_names(const DemoWindow &w)
    {
        QStringList names;
        for (const PreviewProcessedRow &row : w.prepared_rows_)
            names << row.name;
        return names;
    }
    static QStringList processed_names(const DemoWindow &w)
    {
        QStringList names;
        for (const PreviewProcessedRow &row : w.processed_rows_)
            names << row.name;
        return names;
    }
    // Assigns the whole set directly, without passing through any widget. This lets a test plant a
    // stale choice and see whether the page clears it.
    static void choose_rows(DemoWindow &w, const QSet<QString> &names)
    {
        w.checked_processed_names_ = names;
    }
    static QSet<QString> chosen_rows(const DemoWindow &w) { return w.checked_processed_names_; }
};

} // namespace norvessa

using namespace norvessa;
using Access = SelectionPageTestAccess;
using norvessa::test::repeat_names;
using norvessa::test::write_scans_csv;

namespace {

// A shown window with one opened table of these groups, two scans each.
struct Opened
{
    // Uses EXPECT because gtest's ASSERT macros return from the function and do not compile in a
    // constructor. A failed set-up is therefore reported, but the test still goes on.
    explicit Opened(const QStringList &groups, const QStringList &flat_groups = {})
    {
        std::vector<std::pair<QString, int>> spec;
        for (const QString &group : groups)
            spec.push_back({ group, 2 });
        QStringList flat;
        // Only the first scan of such a group is named: "Flat" adds "Flat-1", so its second scan
        // stays an ordinary one.
        for (const QString &group : flat_groups)
            flat << group + QStringLiteral("-1");
        path = write_scans_csv(dir, QStringLiteral("groups.csv"), repeat_names(spec), flat);
        // The window size decides how many cards fit on a line. The box-drag test relies on five,
        // so a change here can break the rows it picks.
        w.resize(1300, 860);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.open_input(path);
        EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
        QCoreApplication::processEvents(); // lay the entries out
    }

    GroupSelectionList *list() const { return selection_view(w).group_selection_list; }
    QWidget *viewport() const { return selection_view(w).group_selection_list->viewport(); }
    bool is_checked(int row) const { return list()->is_checked(row); }
    // The rectangle is in viewport coordinates, which is why the mouse events below are sent to
    // the viewport and not to the list.
    QRect rect(int row) const { return selection_view(w).group_selection_list->entry_rect(row); }

    // Reads the names from the entries' data and not from the shown text, so the result is the
    // same in both view modes and is not affected by the count or by eliding.
    QStringList order() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            names << list()->entry(row).data(Qt::UserRole).toString();
        return names;
    }
    // Reads the check role of the entries, a second way to the marks beside `is_checked()`. The
    // names come in display order, so the same checks read differently after a sort.
    QStringList checked() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->entry(row).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                names << list()->entry(row).data(Qt::UserRole).toString();
        }
        return names;
    }
    // The check marks as "x" and ".", row by row. Every reading also holds the list to its
    // promise that a screen reader hears each entry's mark as it stands.
    QString checked_rows() const
    {
        // Two strings are built side by side, one from the list and one from its accessible
        // children. A difference is reported but does not stop the test, and the list's own marks
        // are returned.
        QString marks, heard;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list());
        for (int row = 0; row < list()->count(); ++row) {
            marks += is_checked(row) ? u'x' : u'.';
            heard += face->child(row)->state().checked ? u'x' : u'.';
        }
        EXPECT_EQ(heard, marks) << "the accessible entries report the check marks";
        return marks;
    }
    // Sets every row, not just the named ones: with "Basalt" given, any other entry loses its
    // check. An empty list clears all, and a name that is not in the list has no effect.
    void set_checked(const QStringList &names)
    {
        for (int row = 0; row < list()->count(); ++row)
            list()->set_checked(row, names.contains(list()->name(row)));
    }

    // A point on the entry's text, well away from its check indicator.
    QPoint text_point(int row) const
    {
        // Three quarters across: a card 178 px wide with its left edge at 0 gives x = 133. The
        // check indicator must stay clear of that point in both view modes.
        const QRect r = rect(row);
        return QPoint(r.left() + r.width() * 3 / 4, r.center().y());
    }
    // The centre of the entry's check indicator, where Qt's delegate toggles by itself.
    QPoint indicator_point(int row) const
    {
        // `initStyleOption` is protected in QStyledItemDelegate; the using-declaration makes it
        // callable here.
        struct Delegate : QStyledItemDelegate
        {
            using QStyledItemDelegate::initStyleOption;
        };
        QStyleOptionViewItem option;
        option.initFrom(list());
        // The style places the indicator relative to this rectangle, so the result is in viewport
        // coordinates, ready for a mouse event.
        option.rect = rect(row);
        // The style's layout depends on these settings, so they have to match what the list uses
        // in each mode. If the list's arrangement changes and this does not, the point computed
        // here misses the indicator.
        const bool cards = list()->property("cardsMode").toString() == u"true";
        option.decorationPosition = cards ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
        option.displayAlignment
            = cards ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignVCenter;
        if (list()->wordWrap())
            option.features |= QStyleOptionViewItem::WrapText;
        // Fills in what comes from the entry itself, such as its text and check state. Without the
        // check state the style would have no indicator to place.
        Delegate().initStyleOption(&option, list()->entry(row));
        return list()
            ->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list())
            .center();
    }

    // Clicks on the text, where Qt's delegate does not toggle by itself, so a change of the mark
    // comes from the page's own handling.
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, text_point(row));
    }
    // The pointer goes through the midpoint first, so the list sees a drag under way and then its
    // end. The release repeats the end point, which makes the final box exactly `from` to `to`.
    void box_drag(QPoint from, QPoint to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport(), (from + to) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    }

    // Declared before the window, so it is destroyed after it: the CSV stays on disk for as long
    // as the window lives.
    QTemporaryDir dir;
    // Kept so that a test can open the same file again.
    QString path;
    DemoWindow w;
};

// `names_of(3)` gives G01, G02 and G03. The padding to two digits makes name order and file order
// agree up to 99 groups, and a count of 0 gives an empty list.
QStringList names_of(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

} // namespace

// Checks the page as it stands right after opening, before any gesture. The tables pin object
// names together with texts, and the geometry checks further down pin the arrangement.
TEST(SelectionPage, LaidOutWithEveryLabelNameAndInitialChoice)
{
    Opened o(names_of(3));
    DemoWindow &w = o.w;
    struct Label
    {
        QLabel *label;
        const char *object_name;
        const char *text; // nullptr: set from the input
    };
    // An empty string is a real expectation, that the label has no text yet, whereas nullptr skips
    // the text check. The standardization note contains non-ASCII characters, which is why the
    // comparison below reads the texts as UTF-8.
    const Label labels[] = {
        { selection_view(w).loaded_heading, "demoHeading", "Select sample groups to process" },
        { selection_view(w).loaded_source_label, "demoSubheading", "groups.csv" },
        { selection_view(w).select_intro_label, "demoMuted", nullptr },
        { selection_view(w).repeat_warning_label, "demoWarning", "" },
        { selection_view(w).sort_label, "demoMuted", "Sort" },
        { selection_view(w).group_selection_counter, "demoCounter", "0 of 3 selected" },
        { selection_view(w).preprocessing_label, "demoMuted", "SNV range" },
        { selection_view(w).standardization_label, "demoMuted",
            "Then standardize each wavelength across every scan in the file: (value − mean) / SD" },
        { selection_view(w).snv_callout_label, "demoMuted",
            "SNV is applied to each selected scan, then every scan in the file is standardized "
            "before repeat averaging." },
        { selection_view(w).preparation_failure_label, "demoWarning", "" },
    };
    for (const Label &l : labels) {
        EXPECT_TRUE(w.loaded_page->isAncestorOf(l.label)) << l.object_name;
        EXPECT_EQ(l.label->objectName(), QString::fromLatin1(l.object_name));
        if (l.text)
            EXPECT_EQ(l.label->text(), QString::fromUtf8(l.text)) << l.object_name;
    }
    for (QLabel *wrapped : { selection_view(w).select_intro_label, selection_view(w).repeat_warning_label, selection_view(w).standardization_label,
             selection_view(w).snv_callout_label, selection_view(w).preparation_failure_label })
        EXPECT_TRUE(wrapped->wordWrap()) << wrapped->text().toStdString();
    EXPECT_TRUE(selection_view(w).loaded_source_label->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Both warnings exist from the start and are merely hidden, so their texts and names can be
    // checked above while nothing shows on the page.
    EXPECT_FALSE(selection_view(w).repeat_warning_label->isVisible());
    EXPECT_FALSE(selection_view(w).preparation_failure_label->isVisible());
    EXPECT_EQ(w.info_buttons.value(QStringLiteral("input"))->parentWidget(), w.loaded_page);

    struct Control
    {
        SegmentedControl *control;
        QStringList values, labels;
        const char *current;
    };
    // `values` and `labels` run in parallel: the label at index i belongs to the value at index i.
    // The order of the values is checked too, and with it the order in which the control lists its
    // options.
    const Control controls[] = {
        { selection_view(w).sort_control, { "name", "original" }, { "Name", "Original" }, "original" },
        { selection_view(w).view_control, { "cards", "list" }, { "Cards", "List" }, "cards" },
        { selection_view(w).snv_range_control, { "full", "first_overtone", "combination" },
            { "Full range", "1st overtone 1300–1600", "Combination 1100–1300" }, "first_overtone" },
    };
    for (const Control &c : controls) {
        EXPECT_EQ(c.control->objectName(), QStringLiteral("demoSegmented"));
        EXPECT_EQ(c.control->values(), c.values);
        // With "first_overtone" as current, the buttons at 0 and 2 must be unchecked and the one
        // at 1 checked.
        for (int i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(c.control->button(c.values[i])->text(), c.labels[i]);
            EXPECT_EQ(c.control->button(c.values[i])->isChecked(),
                c.values[i] == QLatin1String(c.current));
        }
        EXPECT_EQ(c.control->current(), QLatin1String(c.current));
    }

    struct Button
    {
        QPushButton *button;
        const char *object_name, *text;
    };
    const Button buttons[] = {
        { selection_view(w).change_file_button, "demoSecondaryButton", "Back" },
        { selection_view(w).generate_button, "demoPrimaryButton", "Continue to row processing" },
        { selection_view(w).select_all_button, "demoSecondaryButton", "Select all" },
        { selection_view(w).clear_selection_button, "demoSecondaryButton", "Clear selection" },
    };
    for (const Button &b : buttons) {
        EXPECT_EQ(b.button->objectName(), QString::fromLatin1(b.object_name));
        EXPECT_EQ(b.button->text(), QString::fromLatin1(b.text));
    }
    // Back and Continue on the left, the two selection buttons on the right.
    EXPECT_LT(selection_view(w).change_file_button->x(), selection_view(w).generate_button->x());
    // The margin of 100 px requires a real gap between the two pairs, so buttons merely standing
    // next to each other would fail. `x()` and `geometry()` are relative to the parent, so these
    // comparisons need the buttons to share one.
    EXPECT_LT(selection_view(w).generate_button->geometry().right() + 100, selection_view(w).select_all_button->x());
    EXPECT_LT(selection_view(w).select_all_button->x(), selection_view(w).clear_selection_button->x());

    EXPECT_EQ(o.list()->objectName(), QStringLiteral("demoGroupSelectionList"));
    EXPECT_EQ(o.list()->minimumHeight(), 160);
    auto *callout = w.loaded_page->findChild<QFrame *>(QStringLiteral("demoCalloutCard"));
    // Fatal because the lines below dereference the pointer; the same holds for the divider.
    ASSERT_NE(callout, nullptr);
    EXPECT_TRUE(callout->isAncestorOf(selection_view(w).snv_callout_label));
    EXPECT_EQ(callout->layout()->contentsMargins(), QMargins(14, 11, 14, 11));
    EXPECT_EQ(callout->layout()->spacing(), 10);
    auto *rule = w.loaded_page->findChild<QFrame *>(QStringLiteral("demoDivider"));
    ASSERT_NE(rule, nullptr);
    // The control row reads: sort caption, sort control, counter, divider, view control.
    EXPECT_LT(selection_view(w).sort_control->geometry().right(), selection_view(w).group_selection_counter->x());
    EXPECT_LT(selection_view(w).group_selection_counter->geometry().right(), rule->x());
    EXPECT_LT(rule->x(), selection_view(w).view_control->x());
    // Top to bottom: controls, list, SNV row, note, callout, action row.
    EXPECT_LT(selection_view(w).view_control->geometry().bottom(), o.list()->y());
    EXPECT_LT(o.list()->geometry().bottom(), selection_view(w).snv_range_control->y());
    EXPECT_LT(selection_view(w).snv_range_control->geometry().bottom(), selection_view(w).standardization_label->y());
    EXPECT_LT(selection_view(w).standardization_label->geometry().bottom(), callout->y());
    EXPECT_LT(callout->geometry().bottom(), selection_view(w).generate_button->y());
}

// Goes from the opening cards to the list and back, so each mode is reached by a real change and
// the return to cards is covered as well.
TEST(SelectionPage, TheViewModesKeepEntriesOrderAndChecksAndChangeTheirForm)
{
    Opened o({ "Quartz", "Basalt", "Opal" });
    o.set_checked({ "Basalt" });
    struct Mode
    {
        const char *value;
        QListView::ViewMode view;
        QListView::Flow flow;
        int spacing;
        bool word_wrap;
        QSize grid, entry;
        const char *cards_mode, *first_text;
    };
    // Both modes stay in Qt's ListMode; what sets them apart is the flow, the sizes and the text.
    // Cards fill their grid cell exactly, 178 by 58, while a list row of 30 px sits in a cell of
    // 34 px.
    const Mode modes[] = {
        { "list", QListView::ListMode, QListView::TopToBottom, 2, false, { 220, 34 }, { 210, 30 },
            "false", "Quartz  (n=2)" },
        { "cards", QListView::ListMode, QListView::LeftToRight, 0, true, { 178, 58 }, { 178, 58 },
            "true", "Quartz\n(n=2)" },
    };
    // Checked before any click, so it shows that the page opens with the card form of the text:
    // name and count on separate lines.
    EXPECT_EQ(o.list()->text(0), QStringLiteral("Quartz\n(n=2)"));
    for (const Mode &m : modes) {
        QTest::mouseClick(selection_view(o.w).view_control->button(QLatin1String(m.value)), Qt::LeftButton);
        EXPECT_EQ(o.list()->viewMode(), m.view) << m.value;
        EXPECT_EQ(o.list()->flow(), m.flow) << m.value;
        EXPECT_TRUE(o.list()->isWrapping()) << m.value;
        EXPECT_EQ(o.list()->resizeMode(), QListView::Adjust) << m.value;
        EXPECT_EQ(o.list()->movement(), QListView::Static) << m.value;
        EXPECT_EQ(o.list()->spacing(), m.spacing) << m.value;
        EXPECT_EQ(o.list()->wordWrap(), m.word_wrap) << m.value;
        EXPECT_EQ(o.list()->gridSize(), m.grid) << m.value;
        EXPECT_EQ(o.list()->property("cardsMode").toString(), QLatin1String(m.cards_mode));
        EXPECT_TRUE(o.list()->uniformItemSizes()) << m.value;
        // Every entry has the entry's height; a list row reaches across its column.
        EXPECT_EQ(o.list()->entry_size(), m.entry) << m.value;
        // Only the height is compared. In list mode a row may be wider than the nominal 210 px, so
        // a check of the whole size would fail there.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(o.rect(row).height(), m.entry.height()) << m.value;
        EXPECT_EQ(o.list()->text(0), QString::fromUtf8(m.first_text)) << m.value;
        EXPECT_EQ(o.order(), (QStringList { "Quartz", "Basalt", "Opal" })) << m.value;
        EXPECT_EQ(o.checked(), QStringList { "Basalt" }) << m.value;
        // Basalt was written with two scans. The number is also held as data, apart from the
        // "(n=2)" in the text, and must survive the switch.
        EXPECT_EQ(o.list()->entry(1).data(SelectionPage::COUNT_ROLE).toInt(), 2);
    }
}

// Entries of one size share their painted frame, but a checked entry is always painted checked
// and an unchecked one unchecked, whichever was painted first and after the checks change.
TEST(SelectionPage, EveryEntryIsPaintedInItsOwnCheckState)
{
    // Needs two checked and two unchecked entries at a time, so that each look has one entry as
    // the reference and another to compare with it.
    Opened o({ "Quartz", "Basalt", "Opal", "Mica" });
    for (const char *mode : { "cards", "list" }) {
        SCOPED_TRACE(mode);
        QTest::mouseClick(
            selection_view(o.w).view_control->button(QLatin1String(mode)), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The second set is the complement of the first, so every row is painted in both states in
        // each mode, and a frame kept from the first round would show up in the second.
        for (const QStringList &checked :
            { QStringList { "Quartz", "Opal" }, QStringList { "Basalt", "Mica" } }) {
            o.set_checked(checked);
            ASSERT_EQ(o.checked(), checked);
            // The indicator and the frame around it: no text of the entry falls in there.
            std::vector<QImage> looks;
            for (int row = 0; row < 4; ++row) {
                // The offset of 10 and the size of 21 put the indicator's centre in the middle
                // pixel, with 10 pixels on either side.
                const QRect around(o.indicator_point(row) - QPoint(10, 10), QSize(21, 21));
                looks.push_back(o.viewport()->grab(around).toImage());
            }
            // Quartz is row 0 and Basalt row 1, and each set holds exactly one of them. So one of
            // the first two images is the checked reference and the other the unchecked one.
            const bool first_checked = checked.contains(QStringLiteral("Quartz"));
            const QImage &checked_look = looks[first_checked ? 0 : 1];
            const QImage &unchecked_look = looks[first_checked ? 1 : 0];
            // If the two references looked the same, the comparisons below would pass without
            // telling the states apart.
            EXPECT_NE(checked_look, unchecked_look) << "a checked entry looks unchecked";
            for (int row = 0; row < 4; ++row) {
                const bool is_checked = o.is_checked(row);
                // Compares the images pixel for pixel, which works because the patch holds no text
                // and the entries share one size.
                EXPECT_EQ(looks[size_t(row)], is_checked ? checked_look : unchecked_look)
                    << "row " << row << (is_checked ? " checked" : " unchecked");
            }
        }
    }
}

TEST(SelectionPage, SortingByNameFoldsCaseFullyKeepsFileOrderAmongEqualsAndKeepsChecks)
{
    // "Straße" and "STRASSE" fold to the same "strasse", so the file's order decides.
    Opened o({ "cherry", "Straße", "apple", "STRASSE", "Banana" });
    // One of the two names that fold alike is checked and the other is not, so a mark handed to
    // the wrong one of them would be noticed.
    o.set_checked({ "apple", "STRASSE" });
    o.click(1);
    o.click(1); // a plain click toggles twice back, leaving the anchor on row 1
    ASSERT_EQ(o.list()->anchor_row(), 1);

    // Folding turns "ß" into "ss", which makes the two names equal and leaves Straße first, as in
    // the file. Mere lower-casing would compare "straße" with "strasse" and, by character code,
    // put STRASSE first.
    QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
    EXPECT_EQ(o.order(), (QStringList { "apple", "Banana", "cherry", "Straße", "STRASSE" }));
    EXPECT_EQ(o.checked(), (QStringList { "apple", "STRASSE" }));
    // The marks moved with their names: apple went from row 2 to row 0, and STRASSE from row 3 to
    // row 4.
    EXPECT_EQ(o.checked_rows(), QStringLiteral("x...x"));
    // The sort drops the anchor because it is a row number: row 1 was Straße and is now Banana, so
    // a later Shift-click would start its run from the wrong entry.
    EXPECT_EQ(o.list()->anchor_row(), -1);
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("2 of 5 selected"));

    QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("original")), Qt::LeftButton);
    EXPECT_EQ(o.order(), (QStringList { "cherry", "Straße", "apple", "STRASSE", "Banana" }));
    EXPECT_EQ(o.checked(), (QStringList { "apple", "STRASSE" }));
}

// Guards against a double toggle. On the indicator both Qt and the page could react to one click,
// which would leave the mark as it was; on the text only the page does.
TEST(SelectionPage, AClickTogglesOnceWhetherItLandsOnTheTextOrOnTheIndicator)
{
    for (const char *mode : { "cards", "list" }) {
        Opened o(names_of(4));
        QTest::mouseClick(selection_view(o.w).view_control->button(QLatin1String(mode)), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The indicator point is where Qt itself toggles: with the window's handlers silenced,
        // a click there flips the entry and a click on the text does not.
        {
            // Lasts to the end of this block, so the reset of row 0 goes unheard by the window
            // too. The clicks after the block run with the handlers back in place.
            const QSignalBlocker silence(o.list());
            QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, o.indicator_point(0));
            ASSERT_TRUE(o.is_checked(0)) << mode;
            QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, o.text_point(1));
            ASSERT_FALSE(o.is_checked(1)) << mode;
            o.list()->set_checked(0, false);
        }
        const std::pair<const char *, QPoint> clicks[] = {
            { "indicator", o.indicator_point(2) },
            { "text", o.text_point(2) },
        };
        for (const auto &[where, point] : clicks) {
            // Two clicks on each point, on and then off, so the entry is unchecked again when the
            // next point is tried.
            for (const Qt::CheckState expected : { Qt::Checked, Qt::Unchecked }) {
                QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, point);
                EXPECT_EQ(o.is_checked(2), expected == Qt::Checked) << mode << " " << where;
            }
        }
        // A press and a move shorter than the drag distance is a click too.
        const QPoint start = o.text_point(3);
        QTest::mousePress(o.viewport(), Qt::LeftButton, {}, start);
        // One pixel short of the distance at which Qt counts a movement as a drag. At the full
        // distance the gesture could become a box drag and not a click.
        QTest::mouseMove(o.viewport(), start + QPoint(QApplication::startDragDistance() - 1, 0));
        QTest::mouseRelease(o.viewport(), Qt::LeftButton, {},
            start + QPoint(QApplication::startDragDistance() - 1, 0));
        // Only row 3 is marked: the clicks on row 2 cancelled out and row 0 was reset, so this
        // also shows that no earlier step left a mark behind.
        EXPECT_EQ(o.checked_rows(), QStringLiteral("...x")) << mode;
        EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("1 of 4 selected"));
        EXPECT_TRUE(selection_view(o.w).generate_button->isEnabled());
    }
}

// One sequence on one list, in which each expected string builds on the one before. A Shift-click
// fills the run from the anchor to the clicked row, both included, and then moves the anchor to
// that row.
TEST(SelectionPage, ShiftClicksCheckRunsFromAMovingAnchorAndNeverUncheck)
{
    Opened o(names_of(8));
    // Before any plain press a Shift-click is a plain click.
    o.click(3, Qt::ShiftModifier);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("...x...."));
    EXPECT_EQ(o.list()->anchor_row(), 3);
    o.click(3); // unchecks again; the anchor stays on row 3
    EXPECT_EQ(o.checked_rows(), QStringLiteral("........"));

    // A plain click checks row 2 and makes it the anchor. The Shift-click on row 6 then fills rows
    // 2 to 6, five entries, which the counter confirms.
    o.click(2);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("..x....."));
    o.click(6, Qt::ShiftModifier);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("..xxxxx."));
    EXPECT_EQ(o.list()->anchor_row(), 6);
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("5 of 8 selected"));

    // Unchecking in code leaves the anchor on row 6. The next run covers 4 to 6, so row 5 gets its
    // mark back while row 2, outside the run, stays off.
    o.list()->set_checked(5, false);
    o.list()->set_checked(2, false);
    o.click(4, Qt::ShiftModifier); // rows 4 to 6, nothing below
    EXPECT_EQ(o.checked_rows(), QStringLiteral("...xxxx."));
    EXPECT_EQ(o.list()->anchor_row(), 4);

    // Shift on empty space is a plain press on empty space: nothing changes.
    const QPoint empty(o.viewport()->width() - 5, o.viewport()->height() - 5);
    // Makes sure that the corner really is empty at this window size; over an entry, the
    // Shift-click would be an ordinary run.
    ASSERT_FALSE(o.list()->indexAt(empty).isValid());
    QTest::mouseClick(o.viewport(), Qt::LeftButton, Qt::ShiftModifier, empty);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("...xxxx."));
    EXPECT_EQ(o.list()->anchor_row(), 4);

    // Shift on the indicator of the entry pressed last keeps its check: the gesture only adds,
    // and Qt must not see a release that would toggle the entry under it.
    o.click(7);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("...xxxxx"));
    // Anchor and target are both row 7, so the run is that single entry, already checked. Were the
    // release passed on to Qt as well, it would uncheck it.
    QTest::mouseClick(o.viewport(), Qt::LeftButton, Qt::ShiftModifier, o.indicator_point(7));
    EXPECT_EQ(o.checked_rows(), QStringLiteral("...xxxxx"));
}

// Touching is enough: the box runs from the centre of card 0 to the centre of card 4, covers both
// only in part, and still checks them.
TEST(SelectionPage, ABoxDragChecksTheEntriesItTouchesWithinTheVisiblePart)
{
    Opened o(names_of(12));
    // Five entries in the first row of cards, two of them checked.
    for (int row = 1; row < 5; ++row)
        ASSERT_EQ(o.rect(row).top(), o.rect(0).top()) << "the first row holds five cards";
    // Two entries inside the box are checked beforehand, so the test would notice a box that
    // toggled marks and did not just add them.
    o.set_checked({ "G02", "G04" });
    const QPoint from = o.rect(0).center();
    const QPoint to = o.rect(4).center();
    // The box must stay clear of row 5, the first card on the second line, or six entries would be
    // expected.
    ASSERT_FALSE(QRect(from, to).normalized().intersects(o.rect(5)));
    o.box_drag(from, to);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("xxxxx......."));
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("5 of 12 selected"));
    EXPECT_TRUE(selection_view(o.w).generate_button->isEnabled());

    // Dragged from the bottom right to the top left, the same box checks the same entries.
    o.set_checked({});
    // The points are swapped, so the box has a negative width until it is normalized. The list
    // must cope with that itself.
    o.box_drag(to, from);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("xxxxx......."));
}

TEST(SelectionPage, ABoxDraggedPastTheViewportChecksOnlyWhatShows)
{
    Opened o(names_of(80));
    // Counts the cards on the first line by comparing their top edges, starting at 1 for row 0. It
    // ends at the first card of the second line, so the list must have more than one line.
    const int per_row = [&] {
        int n = 1;
        while (o.rect(n).top() == o.rect(0).top())
            ++n;
        return n;
    }();
    const int visible_height = o.viewport()->height();
    // If all 80 entries fitted, none would be hidden and the test would prove nothing about
    // clipping.
    ASSERT_GT(o.rect(79).top(), visible_height) << "the list must scroll for this case";

    // Down the first column and far beyond the bottom edge.
    const QPoint from = o.rect(0).center();
    // Keeps the x of the start, so the box is a single column one pixel wide, and ends 400 px
    // below the visible part.
    const QPoint to(from.x(), visible_height + 400);
    o.box_drag(from, to);
    // The expected box is cut to the viewport. An entry cut off by the bottom edge still
    // intersects it and must be checked; one entirely below must not.
    const QRect box = QRect(from, to).normalized().intersected(o.viewport()->rect());
    int hidden_in_column = 0;
    for (int row = 0; row < 80; ++row) {
        // With five cards to a line, for example, the first column is rows 0, 5, 10 and so on.
        // Entries in the other columns must stay unchecked even though they show.
        const bool in_column = row % per_row == 0;
        const bool shows = o.rect(row).intersects(box);
        EXPECT_EQ(o.is_checked(row), in_column && shows) << row;
        if (in_column && !shows)
            ++hidden_in_column;
    }
    // Confirms that the uncut drag would have reached more entries, so the clipping was really put
    // to the test.
    EXPECT_GT(hidden_in_column, 0);
    EXPECT_EQ(o.list()->verticalScrollBar()->value(), 0); // the drag did not scroll
}

// Keyboard and accessibility must have the same effects as a click: not just the mark, but also
// the counter, the Continue button and the anchor.
TEST(SelectionPage, SpaceAndTheAccessibleActionCheckLikeAClick)
{
    Opened o(names_of(3));
    o.list()->setFocus();
    // Space acts on the current entry, so row 1 is made current first; moving there must not check
    // it, as the single mark below shows.
    o.list()->setCurrentIndex(o.list()->entry(1));
    QTest::keyClick(o.list(), Qt::Key_Space);
    EXPECT_EQ(o.checked_rows(), QStringLiteral(".x."));
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("1 of 3 selected"));
    QTest::keyClick(o.list(), Qt::Key_Space);
    EXPECT_EQ(o.checked_rows(), QStringLiteral("..."));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(o.list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface *entry = list->child(2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::ListItem);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("G03\n(n=2)"));
    // The tree must agree in both directions: the child fetched at index 2 reports index 2 and
    // names the list as its parent. Assistive tools walk it both ways.
    EXPECT_EQ(list->indexOfChild(entry), 2);
    EXPECT_EQ(entry->parent(), list);
    EXPECT_TRUE(entry->state().checkable);
    EXPECT_FALSE(entry->state().checked);
    QAccessibleActionInterface *action = entry->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(o.checked_rows(), QStringLiteral("..x"));
    // The same `entry` interface is read again after the action, so it has to report the live mark
    // and not the one from when it was fetched.
    EXPECT_TRUE(entry->state().checked);
    EXPECT_EQ(selection_view(o.w).group_selection_counter->text(), QStringLiteral("1 of 3 selected"));
    EXPECT_TRUE(selection_view(o.w).generate_button->isEnabled());
    EXPECT_EQ(o.list()->anchor_row(), 2); // as a click would leave it
    action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(entry->state().checked);
    EXPECT_FALSE(selection_view(o.w).generate_button->isEnabled());

    // A refill replaces the entries; the list offers the new ones.
    QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
    // The children are asked for again and not taken from `entry`, which belongs to the list as it
    // was before the sort.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("G01\n(n=2)"));
    EXPECT_TRUE(list->child(0)->isValid());
}

TEST(SelectionPage, TabWalksTheControlsInLayoutOrder)
{
    Opened o(names_of(3));
    DemoWindow &w = o.w;
    o.set_checked({ "G01" }); // so that Continue takes part
    // Qt gives a widget the keyboard focus only in the active window, so without the activation
    // and the wait `focusWidget()` would not follow the Tab presses.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QToolButton *info = w.info_buttons.value(QStringLiteral("input"));
    info->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), info);
    // Every option of a segmented control is a tab stop of its own, the current one and the others
    // alike. The info button is the starting point and therefore not listed.
    const std::vector<QWidget *> expected = {
        selection_view(w).sort_control->button(QStringLiteral("name")),
        selection_view(w).sort_control->button(QStringLiteral("original")),
        selection_view(w).view_control->button(QStringLiteral("cards")),
        selection_view(w).view_control->button(QStringLiteral("list")),
        o.list(),
        selection_view(w).snv_range_control->button(QStringLiteral("full")),
        selection_view(w).snv_range_control->button(QStringLiteral("first_overtone")),
        selection_view(w).snv_range_control->button(QStringLiteral("combination")),
        selection_view(w).change_file_button,
        selection_view(w).generate_button,
        selection_view(w).select_all_button,
        selection_view(w).clear_selection_button,
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each Tab goes to whatever has the focus at that moment. One wrong stop therefore shifts
        // the ones after it, and the first reported index is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
    }
}

// Continue needs both at least one check and a recipe file. The table varies the checks, and the
// part after it takes the recipe away and brings it back.
TEST(SelectionPage, CounterAndContinueFollowTheChecksInputAndRecipe)
{
    Opened o(names_of(12));
    DemoWindow &w = o.w;
    struct Step
    {
        const char *what;
        QPushButton *button; // nullptr: check G05 directly
        const char *counter;
        bool enabled;
    };
    // "one check" is more than a description: the loop compares it to decide whether to check G05.
    // If the text changes here alone, that step checks nothing and its counter expectation fails.
    const Step steps[] = {
        { "nothing checked", nullptr, "0 of 12 selected", false },
        { "select all", selection_view(w).select_all_button, "12 of 12 selected", true },
        { "clear selection", selection_view(w).clear_selection_button, "0 of 12 selected", false },
        { "one check", nullptr, "1 of 12 selected", true },
        { "select all again", selection_view(w).select_all_button, "12 of 12 selected", true },
    };
    for (const Step &s : steps) {
        if (s.button)
            QTest::mouseClick(s.button, Qt::LeftButton);
        else if (std::string(s.what) == "one check")
            o.list()->set_checked(4, true);
        EXPECT_EQ(selection_view(w).group_selection_counter->text(), QString::fromLatin1(s.counter)) << s.what;
        EXPECT_EQ(selection_view(w).generate_button->isEnabled(), s.enabled) << s.what;
        // Takes the leading number of the counter, 12 in "12 of 12 selected", and compares it with
        // the marks themselves, so the label cannot drift away from the list.
        EXPECT_EQ(
            o.checked_rows().count(u'x'), QString::fromLatin1(s.counter).split(u' ')[0].toInt());
    }

    // Without a recipe file Continue stays off; once one is in place the next check enables it.
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("resources")));
    // Points the program at a root whose resources directory is empty, so no recipe can be found
    // there.
    qputenv("NORVESSA_ROOT", root.path().toUtf8());
    // Eleven entries remain checked after this, so Continue goes off for want of the recipe and
    // not for want of a selection. Changing a check is also what makes the page look at the recipe
    // again.
    o.list()->set_checked(0, false);
    EXPECT_FALSE(selection_view(w).generate_button->isEnabled());
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(NORVESSA_BIN_DIR "/resources/demo_preprocessing_recipe.json"),
            root.filePath(QStringLiteral("resources/demo_preprocessing_recipe.json"))));
    o.list()->set_checked(0, true);
    EXPECT_TRUE(selection_view(w).generate_button->isEnabled());
    // The environment belongs to the whole process and the directory goes away with this test, so
    // a later test would otherwise look for its recipe in a missing place.
    qunsetenv("NORVESSA_ROOT");
}

TEST(SelectionPage, ContinueHandsOverTheDisplayOrderAndGetsRowsInFileOrder)
{
    Opened o({ "cherry", "Banana", "apple" });
    DemoWindow &w = o.w;
    // Sorting makes display and file order differ, apple before cherry as against cherry before
    // apple, so the lists below reveal which order each one uses.
    QTest::mouseClick(selection_view(w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
    o.set_checked({ "cherry", "apple" });
    // Plants a row choice from an imagined earlier visit. Continue has to empty it, because it
    // refers to rows that have been replaced.
    Access::choose_rows(w, { QStringLiteral("old row") });
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);
    // The group names handed over follow the list as displayed, whereas the prepared and processed
    // rows follow the file.
    EXPECT_EQ(Access::selected_group_names(w), (QStringList { "apple", "cherry" }));
    EXPECT_EQ(Access::prepared_names(w), (QStringList { "cherry", "apple" }));
    EXPECT_EQ(Access::processed_names(w), (QStringList { "cherry", "apple" }));
    EXPECT_TRUE(Access::chosen_rows(w).isEmpty());
    EXPECT_TRUE(w.rail_steps[2].frame->isEnabled());

    // Back leads to the empty page, and the rail forward again to the same checks.
    w.navigate_rail(1);
    QTest::mouseClick(selection_view(w).change_file_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    w.navigate_rail(1);
    // The page was left and entered again without opening a file, so the name order is kept too:
    // apple still comes before cherry.
    EXPECT_EQ(o.checked(), (QStringList { "apple", "cherry" }));
}

TEST(SelectionPage, AFailedContinueShowsWhyAndLeavesTheRouteAsItWas)
{
    // The table has one flat scan in the group "Flat", between two ordinary groups, so a selection
    // can mix good and bad ones.
    Opened o({ "A", "Flat", "B" }, { "Flat" });
    DemoWindow &w = o.w;
    const QString why = QStringLiteral(
        "Flat contains a scan with no variation across the selected SNV range, so it cannot be "
        "normalised. Deselect that group or choose a different range.");

    // First visit: nothing to go back to on stage 2.
    o.set_checked({ "A", "Flat" });
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_TRUE(selection_view(w).preparation_failure_label->isVisible());
    EXPECT_EQ(selection_view(w).preparation_failure_label->text(), why);
    // "A" alone could have been prepared, but the step is all or nothing: one bad group leaves no
    // rows at all and keeps the rail closed.
    EXPECT_TRUE(Access::prepared_names(w).isEmpty());
    EXPECT_FALSE(w.rail_steps[2].frame->isEnabled());

    // The next success hides the message.
    o.set_checked({ "A" });
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);
    // Asked relative to the page because the window has moved on to PROCESS. Plain `isVisible()`
    // would be false for anything on a hidden page and would prove nothing about the label.
    EXPECT_FALSE(selection_view(w).preparation_failure_label->isVisibleTo(w.loaded_page));
    EXPECT_EQ(Access::prepared_names(w), QStringList { "A" });

    // A later failure keeps the earlier rows and the way to them.
    w.navigate_rail(1);
    o.set_checked({ "Flat", "B" });
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).preparation_failure_label->text(), why);
    // The prepared rows and the group names must both still be those of the last success. If just
    // one of them were replaced, stage 2 would show rows that do not match its groups.
    EXPECT_EQ(Access::prepared_names(w), QStringList { "A" });
    EXPECT_EQ(Access::selected_group_names(w), QStringList { "A" });
    EXPECT_TRUE(w.rail_steps[2].frame->isEnabled());
    w.navigate_rail(2);
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);

    // A new open hides the message too.
    w.navigate_rail(1);
    // "Flat" and "B" are still checked from the step before, so this Continue fails again and
    // brings the message up for the open below to hide.
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    ASSERT_TRUE(selection_view(w).preparation_failure_label->isVisible());
    w.open_input(o.path);
    EXPECT_FALSE(selection_view(w).preparation_failure_label->isVisible());
}

TEST(SelectionPage, SegmentedChoicesFollowAScreenReadersToggleAsTheyFollowAClick)
{
    Opened o(names_of(3));
    SegmentedControl *view = selection_view(o.w).view_control;
    // Collects the signal over the whole sequence, so that the final comparison checks number,
    // order and values at once.
    QStringList changes;
    QObject::connect(
        view, &SegmentedControl::changed, [&](const QString &value) { changes << value; });
    // The ASSERT returns from the lambda only; the loop that calls it goes on to its own checks.
    auto toggle = [](QToolButton *button) {
        QAccessibleInterface *button_interface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(button_interface->actionInterface(), nullptr);
        button_interface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    struct Step
    {
        const char *what;
        const char *press; // the option whose button is used
        bool by_mouse;
        const char *current;
        QListView::Flow flow;
    };
    // The page opens on cards, so the first step is a real change. The flow is checked with the
    // choice because the list itself must follow, not just the buttons.
    const Step steps[] = {
        { "toggle List", "list", false, "list", QListView::TopToBottom },
        { "toggle the current List again", "list", false, "list", QListView::TopToBottom },
        { "click Cards", "cards", true, "cards", QListView::LeftToRight },
        { "click the current Cards again", "cards", true, "cards", QListView::LeftToRight },
        { "toggle List once more", "list", false, "list", QListView::TopToBottom },
    };
    for (const Step &s : steps) {
        QToolButton *button = view->button(QLatin1String(s.press));
        if (s.by_mouse)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            toggle(button);
        EXPECT_EQ(view->current(), QLatin1String(s.current)) << s.what;
        EXPECT_EQ(o.list()->flow(), s.flow) << s.what;
        for (const QString &value : view->values())
            EXPECT_EQ(view->button(value)->isChecked(), value == QLatin1String(s.current))
                << s.what << " " << value.toStdString();
    }
    // Five steps give three signals: the second and fourth repeat the current choice and must stay
    // silent.
    EXPECT_EQ(changes, (QStringList { "list", "cards", "list" }));
}

TEST(SelectionPage, TheLanguageSwitchRewritesTheFixedTextsButNotTheOpeningOnes)
{
    Opened o({ "A", "Flat", "B" }, { "Flat" });
    DemoWindow &w = o.w;
    // Taken while the window is still in English, as the text that the Japanese introduction must
    // differ from.
    const QString intro = selection_view(w).select_intro_label->text();
    w.apply_language(QStringLiteral("Japanese"));
    const auto ja = [](const char *key) {
        return demo_text(QString::fromLatin1(key), QStringLiteral("Japanese"));
    };
    // The left-hand texts are read as the table is built, so it has to come after the language
    // switch. The right-hand ones are looked up by key in the same language.
    const std::pair<QString, QString> texts[] = {
        { selection_view(w).loaded_heading->text(), ja("select_groups_heading") },
        { selection_view(w).select_all_button->text(), ja("select_all") },
        { selection_view(w).clear_selection_button->text(), ja("clear_selection") },
        { selection_view(w).sort_label->text(), ja("sort_label") },
        { selection_view(w).sort_control->button(QStringLiteral("name"))->text(), ja("sort_name") },
        { selection_view(w).sort_control->button(QStringLiteral("original"))->text(), ja("sort_original") },
        { selection_view(w).view_control->button(QStringLiteral("cards"))->text(), ja("view_cards") },
        { selection_view(w).view_control->button(QStringLiteral("list"))->text(), ja("view_list") },
        { selection_view(w).snv_range_control->button(QStringLiteral("full"))->text(), ja("snv_full_range") },
        { selection_view(w).snv_range_control->button(QStringLiteral("first_overtone"))->text(),
            ja("snv_first_overtone") },
        { selection_view(w).snv_range_control->button(QStringLiteral("combination"))->text(),
            ja("snv_combination") },
        { selection_view(w).preprocessing_label->text(), ja("snv_range") },
        { selection_view(w).standardization_label->text(), ja("standardization_note") },
        { selection_view(w).snv_callout_label->text(), ja("snv_callout") },
        { selection_view(w).group_selection_counter->text(),
            fill_placeholders(ja("selected_of_total"),
                { { QStringLiteral("selected"), QStringLiteral("0") },
                    { QStringLiteral("total"), QStringLiteral("3") } }) },
        { selection_view(w).generate_button->text(), ja("continue_processing") },
        { selection_view(w).change_file_button->text(), ja("back") },
    };
    for (const auto &[shown, expected] : texts) {
        // Without this, a label that had lost its text would pass against an equally empty
        // translation.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(shown, expected);
    }
    // Composed when the file was opened, the introduction is composed again from the open file,
    // as the next open composes it.
    const QString japanese_intro = selection_view(w).select_intro_label->text();
    EXPECT_NE(japanese_intro, intro);
    // Opens the same file with Japanese already in force. The two introductions must match, so
    // switching the language and opening anew have to build the text alike.
    w.open_input(o.path);
    EXPECT_EQ(selection_view(w).select_intro_label->text(), japanese_intro);

    // A failed Continue gives the fixed Japanese detail, and beneath it names the flat group in
    // Japanese; a switch tells the same failure in the other language.
    o.set_checked({ "Flat" });
    QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    // In Japanese the message is made of two parts joined by a line break, while the English one
    // below is the single sentence that names the group.
    EXPECT_EQ(selection_view(w).preparation_failure_label->text(),
        ja("input_error_detail")
            + QStringLiteral("\nサンプル群 Flat には、選択した SNV 範囲で値がまったく変化しない"
                             "スキャンがあるため、正規化できません。この群の選択を外すか、"
                             "別の範囲を選んでください。"));
    // Continue is not pressed again: the switch alone must rewrite the message from the failure
    // already met, and must leave it showing.
    w.apply_language(QStringLiteral("English"));
    EXPECT_EQ(selection_view(w).preparation_failure_label->text(),
        QStringLiteral("Flat contains a scan with no variation across the selected SNV range, so "
                       "it cannot be normalised. Deselect that group or choose a different range."));
    EXPECT_TRUE(selection_view(w).preparation_failure_label->isVisible());
}

TEST(SelectionPage, EntriesKeepTheirSizeUpToFullTextAndGrowWithLargerText)
{
    Opened o(names_of(3));
    struct Case
    {
        int percent;
        QSize cards_grid, cards_entry, list_grid, list_entry;
    };
    // Below full size nothing shrinks: 90 percent still gives 178 by 58. Above it both sides grow
    // in proportion, so 150 percent gives 267 by 87. The last case returns to 100 after 200, to
    // show that growth does not stick.
    const Case cases[] = {
        { 90, { 178, 58 }, { 178, 58 }, { 220, 34 }, { 210, 30 } },
        { 150, { 267, 87 }, { 267, 87 }, { 330, 51 }, { 315, 45 } },
        { 200, { 356, 116 }, { 356, 116 }, { 440, 68 }, { 420, 60 } },
        { 100, { 178, 58 }, { 178, 58 }, { 220, 34 }, { 210, 30 } },
    };
    for (const Case &c : cases) {
        o.w.apply_font_scale(c.percent);
        EXPECT_EQ(o.list()->gridSize(), c.cards_grid) << c.percent;
        // The card as laid out and the size the list reports must agree, or clicks and painting
        // would use different areas.
        EXPECT_EQ(o.rect(0).size(), c.cards_entry) << c.percent;
        EXPECT_EQ(o.list()->entry_size(), c.cards_entry) << c.percent;
        QTest::mouseClick(selection_view(o.w).view_control->button(QStringLiteral("list")), Qt::LeftButton);
        EXPECT_EQ(o.list()->gridSize(), c.list_grid) << c.percent;
        EXPECT_EQ(o.list()->entry_size(), c.list_entry) << c.percent;
        // Only the height is compared, as a list row can be wider than its nominal size.
        EXPECT_EQ(o.rect(2).height(), c.list_entry.height()) << c.percent;
        EXPECT_EQ(o.list()->text(2), QStringLiteral("G03  (n=2)")) << c.percent;
        // Puts the cards back, which the next case expects when it first measures the grid.
        QTest::mouseClick(selection_view(o.w).view_control->button(QStringLiteral("cards")), Qt::LeftButton);
        // A refill keeps the scaled size.
        QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
        EXPECT_EQ(o.rect(1).size(), c.cards_entry) << c.percent;
        // Restores the file order, so that the next case's click on "name" is again a new choice
        // and fills the list anew.
        QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("original")), Qt::LeftButton);
    }
}

// A refill that carries check marks (a re-sort, an input opened again from the empty page or
// over the shown page) lays the cards out exactly as a fresh fill, and a real click at the middle
// of every card checks that card.
TEST(SelectionPage, AfterARefillWithChecksTheCardGridIsAFreshOneAndEveryCardTakesAClick)
{
    struct Case
    {
        const char *what;
        // Takes the opened window as an argument because each case builds its own; the table
        // exists before any of them.
        std::function<void(Opened &)> refill;
    };
    const Case cases[] = {
        { "re-sort by name and back",
            [](Opened &o) {
                QTest::mouseClick(selection_view(o.w).sort_control->button(QStringLiteral("name")), Qt::LeftButton);
                QTest::mouseClick(
                    selection_view(o.w).sort_control->button(QStringLiteral("original")), Qt::LeftButton);
            } },
        { "reopen from the empty page",
            [](Opened &o) {
                // Step 0 of the rail leads to the empty page, so the file is opened from there and
                // not over the list.
                o.w.navigate_rail(0);
                o.w.open_input(o.path);
            } },
        { "open over the shown page", [](Opened &o) { o.w.open_input(o.path); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Names of different lengths, some far wider than a card, so that sizes measured from
        // the texts differ from the cards' own.
        Opened o({ "B", "Quartz", "Montmorillonite and a much longer description", "Opal",
            "Talc", "Sandstone with a long name", "Granite", "Gypsum" });
        // The rectangles of the first fill, taken before any check is set, are the measure for the
        // layout after the refill.
        QList<QRect> fresh;
        for (int row = 0; row < o.list()->count(); ++row)
            fresh << o.rect(row);
        o.set_checked({ "Quartz", "Talc", "Granite" });
        c.refill(o);
        // The new layout may still be pending after the refill; without this the rectangles could
        // be read too early.
        QCoreApplication::processEvents();
        // The marks must have survived, or the test would merely compare two fills without checks.
        ASSERT_EQ(o.checked(), (QStringList { "Quartz", "Talc", "Granite" }));
        for (int row = 0; row < o.list()->count(); ++row)
            EXPECT_EQ(o.rect(row), fresh[row]) << row;

        QTest::mouseClick(selection_view(o.w).clear_selection_button, Qt::LeftButton);
        QString expected(o.list()->count(), u'.');
        for (int row = 0; row < o.list()->count(); ++row) {
            // The clicks use the rectangles as they are now, so an entry that reports one place
            // but answers at another would be caught.
            QTest::mouseClick(o.viewport(), Qt::LeftButton, {}, o.rect(row).center());
            expected[row] = u'x';
            // Compares the whole row of marks after each click: after row 1 it must read
            // "xx......". A click taken by a neighbour, or one that undid an earlier mark, shows
            // at once.
            EXPECT_EQ(o.checked_rows(), expected) << row;
        }
    }
}

// A name too long for its entry ends with "…" and the entry's tool tip gives it whole; the
// count stays in view, on a card's second line or at the end of a list row.
TEST(SelectionPage, ANameTooLongForItsEntryIsElidedWithTheWholeNameInTheToolTip)
{
    const QString long_name = QStringLiteral("Montmorillonite and a much longer description");
    Opened o({ "Opal", long_name });
    struct Mode
    {
        const char *value;
        // The lines expected for the short name. Their number also says how many lines the long
        // name must have: two on a card, one in a list row.
        QStringList opal;
    };
    const Mode modes[] = {
        { "cards", { "Opal", "(n=2)" } },
        { "list", { "Opal  (n=2)" } },
    };
    auto tool_tip = [&](int row) {
        // A tip goes a moment after it is told to.
        QToolTip::hideText();
        // Waits for at most 100 times 10 ms, one second, so that a tip left from an earlier call
        // is not mistaken for the answer to this one.
        for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait)
            QTest::qWait(10);
        // Sends the tool tip request straight to the viewport with both positions, so the test
        // does not depend on hover delays or on where the pointer is.
        QHelpEvent help(
            QEvent::ToolTip, o.rect(row).center(), o.viewport()->mapToGlobal(o.rect(row).center()));
        QCoreApplication::sendEvent(o.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.value);
        QTest::mouseClick(selection_view(o.w).view_control->button(QLatin1String(m.value)), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(o.list()->shown_lines(0), m.opal);
        const QStringList shown = o.list()->shown_lines(1);
        // Fatal because `shown[0]` and `last()` below need at least one line.
        ASSERT_EQ(shown.size(), m.opal.size());
        // In a list row two spaces part the name from the count, so this takes what comes before
        // them. A card's first line has no double space and is taken whole.
        const QString name_part = shown[0].section(QStringLiteral("  "), 0, 0);
        EXPECT_TRUE(name_part.endsWith(QChar(0x2026))) << name_part.toStdString();
        // With the ellipsis removed, the rest must be an unchanged beginning of the name, so the
        // text is cut at the end and not in the middle.
        EXPECT_TRUE(long_name.startsWith(name_part.chopped(1))) << name_part.toStdString();
        EXPECT_TRUE(shown.last().endsWith(QStringLiteral("(n=2)")));
        EXPECT_EQ(tool_tip(1), long_name);
        // A name that fits gets no tip: the lambda then returns an empty string.
        EXPECT_EQ(tool_tip(0), QString());
    }
    // Leaves no tip open for the test that runs next.
    QToolTip::hideText();
}

// Cards hold two whole lines of the window's font, Japanese names (taller lines) included,
// at every text scale: the name's line and the count's line.
TEST(SelectionPage, CardsHoldTwoWholeLinesInEveryLanguageAndTextScale)
{
    const QString japanese = QStringLiteral("ミネラルウォーター試料");
    Opened o({ "Opal", japanese });
    // Around the text a card has its margin, border and padding: 3 + 1.5 + 4 px above and below.
    constexpr int chrome = 17;
    for (const char *language : { "English", "Japanese" }) {
        o.w.apply_language(QLatin1String(language));
        // The scale changes within each language, so every pair is tried on the same window
        // without opening the file again.
        for (const int percent : { 100, 150, 200 }) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(percent));
            o.w.apply_font_scale(percent);
            QCoreApplication::processEvents();
            // Lays out the Japanese name itself in the list's font, so that the line height
            // includes any fallback font its characters need. The metrics of the main font alone
            // could be too small.
            QTextLayout layout(japanese, o.list()->font());
            layout.beginLayout();
            // A line may be created only between `beginLayout()` and `endLayout()`. One is enough,
            // since only its height is wanted.
            const qreal line = layout.createLine().height();
            layout.endLayout();
            const QRect card = o.rect(1);
            // A card 58 px high leaves 41 px for text, so a line may be at most 20.5 px high
            // there. The 17 px are taken off unchanged at every scale.
            EXPECT_GE(card.height() - chrome, 2 * line);
            EXPECT_EQ(o.list()->gridSize().height(), card.height());
            // `value(1)` gives an empty string when there is no second line, so a missing count
            // fails the comparison and does not stop the program.
            EXPECT_EQ(o.list()->shown_lines(1).value(1), QStringLiteral("(n=2)"));
            // The name shows more than its first character.
            EXPECT_GE(o.list()->shown_lines(1).value(0).size(), 4);
        }
    }
    // Puts back the scale and language the loop began with, so that nothing set beyond this window
    // carries over into a later test.
    o.w.apply_font_scale(100);
    o.w.apply_language(QStringLiteral("English"));
}
