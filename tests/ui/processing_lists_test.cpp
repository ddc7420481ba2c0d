// The operands and baseline lists share one measured size among plain names. Whatever the names
// and the text scale, every entry must sit exactly where a list measuring each name would put
// it, and a name wider than the list must still make the list scroll sideways.
#include "processing_page_access.h"

#include "input_files.h"
#include "widgets/name_list.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <algorithm>

namespace norvessa::processing_page_test {

namespace {

// Qt's own measuring of each entry, no wider than the view, as the name lists cut long names.
class ViewWideDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            size.setWidth(std::min(size.width(), view->viewport()->width()));
        return size;
    }
};

// A list like `list` (same sheet rules, same place, same entries) with Qt's own measuring.
struct Reference
{
    explicit Reference(QListWidget *list)
        : widget(list->parentWidget())
    {
        widget.setItemDelegate(new ViewWideDelegate(&widget));
        widget.setHorizontalScrollBarPolicy(list->horizontalScrollBarPolicy());
        widget.setResizeMode(list->resizeMode());
        widget.setObjectName(list->objectName());
        widget.setMinimumSize(list->minimumSize());
        widget.setGeometry(list->geometry());
        for (int i = 0; i < list->count(); ++i) {
            auto *item = new QListWidgetItem(list->item(i)->text());
            item->setFlags(list->item(i)->flags());
            if (list->item(i)->data(Qt::CheckStateRole).isValid())
                item->setCheckState(list->item(i)->checkState());
            for (const int role : { int(Qt::FontRole), int(Qt::SizeHintRole) })
                if (list->item(i)->data(role).isValid())
                    item->setData(role, list->item(i)->data(role));
            widget.addItem(item);
        }
        widget.show();
    }
    QListWidget widget;
};

void expect_laid_out_alike(QListWidget *list, const char *what)
{
    Reference reference(list);
    QCoreApplication::processEvents();
    ASSERT_EQ(reference.widget.viewport()->size(), list->viewport()->size()) << what;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(),
        reference.widget.horizontalScrollBar()->maximum())
        << what;
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(list->visualItemRect(list->item(i)),
            reference.widget.visualItemRect(reference.widget.item(i)))
            << what << ": " << list->item(i)->text().toStdString();
    }
}

// The one shown button of the window with this text or accessible name.
QAbstractButton *shown_button(QWidget *window, const QString &text)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && (button->text() == text || button->accessibleName() == text)) {
            EXPECT_EQ(found, nullptr) << "two buttons " << text.toStdString();
            found = button;
        }
    }
    EXPECT_NE(found, nullptr) << "no button " << text.toStdString();
    return found;
}

// The shown segmented control that offers `value`.
SegmentedControl *control_offering(QWidget *window, const QString &value)
{
    for (SegmentedControl *control : window->findChildren<SegmentedControl *>())
        if (control->isVisible() && control->button(value))
            return control;
    ADD_FAILURE() << "no control offering " << value.toStdString();
    return nullptr;
}

void click_list_entry(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

} // namespace

TEST_F(ProcessingPage, NameListsLayOutEveryNameAsMeasuredOneByOne)
{
    start();
    Access::add_derived_rows(*w, 7);
    choose_operation(QStringLiteral("subtract"));
    const QStringList names {
        QStringLiteral("Stone1"),
        QStringLiteral("Water"),
        QStringLiteral("水試料 第二"), // another script, drawn in a fallback font
        QStringLiteral("Stone2"),
        QStringLiteral("Average (Stone1, Water, Stone2, Stone1 - Water, Stone2 - Water, Stone1 + "
                       "Water + Stone2, Stone1 - Stone2, Water - Stone2, and a few more rows)"),
        QStringLiteral("Échantillon"),
        QStringLiteral("Stone1 − Water"), // a difference's minus sign
        QStringLiteral("Проба α±β"),
        QStringLiteral("Row 4"),
        QStringLiteral("W"),
    };
    Access::name_rows(*w, names);
    settle();
    ASSERT_EQ(processing_view(*w).prepared_rows_list->count(), names.size());
    ASSERT_TRUE(processing_view(*w).baseline_list->isVisible());
    // The long name is cut with "…" at the view's edge, as in the inputs list: nothing scrolls
    // sideways, and a screen reader still reads it whole.
    for (QListWidget *list :
        { static_cast<QListWidget *>(processing_view(*w).prepared_rows_list),
            static_cast<QListWidget *>(processing_view(*w).baseline_list) }) {
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << list->objectName().toStdString();
        QListWidgetItem *long_entry = list->item(4);
        const QRect shown = list->visualItemRect(long_entry);
        EXPECT_LE(shown.right(), list->viewport()->width());
        EXPECT_LT(shown.width(), list->fontMetrics().horizontalAdvance(names[4]));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list);
        ASSERT_TRUE(face && face->child(4));
        EXPECT_EQ(face->child(4)->text(QAccessible::Name), names[4]);
    }

    for (const int scale : { 100, 200, 90 }) {
        Access::set_font_scale(*w, scale);
        settle();
        const std::string at = std::to_string(scale) + " %";
        expect_laid_out_alike(
            processing_view(*w).prepared_rows_list, ("operands at " + at).c_str());
        expect_laid_out_alike(processing_view(*w).baseline_list, ("baselines at " + at).c_str());
    }
    Access::set_font_scale(*w, 100);
}

// Names in the list's own font alone share one size, so such a fill lays its entries out from
// that size; they must still sit where measuring each would put them, at every text scale and
// after the scale changes under a filled list.
TEST_F(ProcessingPage, PlainNamesLaidOutFromOneSizeSitAsMeasuredOneByOne)
{
    start();
    Access::add_derived_rows(*w, 7);
    choose_operation(QStringLiteral("subtract"));
    const QStringList names { QStringLiteral("Stone1"), QStringLiteral("Water"),
        QStringLiteral("Stone2"), QStringLiteral("Stone1 - Water"), QStringLiteral("W"),
        QStringLiteral("Row 4 (2)"), QStringLiteral("x"), QStringLiteral("Tap_2026-12-21"),
        QStringLiteral("Sea"), QStringLiteral("A + B + C") };
    for (const int scale : { 100, 200, 90 }) {
        Access::set_font_scale(*w, scale);
        settle();
        const std::string at = std::to_string(scale) + " %";
        expect_laid_out_alike(
            processing_view(*w).prepared_rows_list, ("operands, scaled, at " + at).c_str());
        Access::name_rows(*w, names);
        settle();
        ASSERT_TRUE(processing_view(*w).prepared_rows_list->uniformItemSizes()) << at;
        ASSERT_TRUE(processing_view(*w).baseline_list->uniformItemSizes()) << at;
        expect_laid_out_alike(
            processing_view(*w).prepared_rows_list, ("operands, filled, at " + at).c_str());
        expect_laid_out_alike(
            processing_view(*w).baseline_list, ("baselines, filled, at " + at).c_str());
    }
    Access::set_font_scale(*w, 100);
}

// The inputs list is told its entries' sizes by its fill rather than asking each entry; every
// entry, headers included, must sit where asking each would put it, collapsed sections too.
TEST_F(ProcessingPage, InputsListEntriesSitWhereTheirOwnSizesPutThem)
{
    start();
    Access::add_derived_rows(*w, 3);
    settle();
    QListWidget *list = processing_view(*w).processed_rows_list;
    const auto expect_as_asked = [&](const char *what) { expect_laid_out_alike(list, what); };
    expect_as_asked("both sections open");
    click_entry(list, header(QStringLiteral("original")));
    settle();
    ASSERT_EQ(list->count(), 5);
    expect_as_asked("originals collapsed");
    Access::set_font_scale(*w, 200);
    settle();
    expect_as_asked("at 200 %");
    Access::set_font_scale(*w, 100);
}

// A refill reuses the entries the lists have: after fills to more rows, fewer and more again,
// each list holds exactly the new rows, none checked or chosen, and a Shift-click starts afresh
// rather than from an entry pressed before the refill.
TEST_F(ProcessingPage, RefilledListsHoldOnlyTheNewRowsUnchecked)
{
    start();
    Access::add_derived_rows(*w, 5); // eight rows
    choose_operation(QStringLiteral("subtract"));
    settle();
    auto *operands = static_cast<NameList *>(processing_view(*w).prepared_rows_list);
    const auto click = [operands](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(operands->viewport(), Qt::LeftButton, modifiers,
            operands->visualItemRect(operands->item(row)).center());
    };
    const auto expect_rows = [&](const char *what) {
        const int rows = int(Access::rows(*w).size());
        for (QListWidget *list :
            { processing_view(*w).prepared_rows_list, processing_view(*w).baseline_list }) {
            ASSERT_EQ(list->count(), rows) << what;
            for (int i = 0; i < rows; ++i)
                EXPECT_EQ(list->item(i)->text(), Access::rows(*w)[size_t(i)].name) << what;
            EXPECT_TRUE(list->selectedItems().isEmpty()) << what;
        }
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(operands->item(i)->checkState(), Qt::Unchecked) << what << " " << i;
            EXPECT_TRUE(operands->item(i)->flags() & Qt::ItemIsUserCheckable) << what;
            EXPECT_FALSE(
                processing_view(*w).baseline_list->item(i)->flags() & Qt::ItemIsUserCheckable)
                << what;
        }
    };
    for (const int derived : { 8, 2, 6 }) {
        click(1);
        click(4, Qt::ShiftModifier);
        choose_baseline(QStringLiteral("Water"));
        ASSERT_EQ(operands->checked_count(), 4);
        Access::set_derived_rows(*w, derived);
        settle();
        const std::string what = std::to_string(derived) + " derived rows";
        expect_rows(what.c_str());
        click(2, Qt::ShiftModifier); // the entry pressed before is no anchor any more
        EXPECT_EQ(operands->checked_count(), 1) << what;
        click(2);
        // Each entry stands for its own row: the last one checked is the last row.
        const int last = operands->count() - 1;
        click(last);
        EXPECT_EQ(Access::checked_operand_rows(*w), QStringList { Access::rows(*w).back().name })
            << what;
        click(last);
        ASSERT_EQ(operands->checked_count(), 0) << what;
    }
}

// The operands take the group list's gestures: Shift and a press checks the run from the entry
// pressed last, a box checks what it touches; both only add, and each is one change for the page.
TEST_F(ProcessingPage, OperandGesturesOnlyAddChecksOncePerGesture)
{
    start();
    Access::add_derived_rows(*w, 5); // eight operands
    settle();
    auto *list = static_cast<NameList *>(processing_view(*w).prepared_rows_list);
    ASSERT_EQ(list->count(), 8);
    const auto rect = [list](int row) { return list->visualItemRect(list->item(row)); };
    const auto checked = [list] {
        QString marks;
        for (int i = 0; i < list->count(); ++i)
            marks += list->item(i)->checkState() == Qt::Checked ? u'x' : u'.';
        return marks;
    };
    const auto click = [list, &rect](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect(row).center());
    };
    const auto drag = [list](QPoint from, QPoint to) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list->viewport(), (from + to) / 2);
        QTest::mouseMove(list->viewport(), to);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    };
    for (int row = 0; row < 8; ++row)
        ASSERT_TRUE(list->viewport()->rect().contains(rect(row))) << "every operand shows";
    choose_operation(QStringLiteral("subtract"));
    QSignalSpy gestures(list, &NameList::checks_added);
    QSignalSpy changes(list, &QListWidget::itemChanged);

    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *checked;
        int gestures, changes; // checks_added and itemChanged heard
    } steps[] = {
        { "a plain click", [&] { click(1); }, ".x......", 0, 1 },
        { "Shift and a click further down", [&] { click(5, Qt::ShiftModifier); }, ".xxxxx..", 1,
            0 },
        { "Shift over checked entries only", [&] { click(3, Qt::ShiftModifier); }, ".xxxxx..", 0,
            0 },
        { "a plain click unchecks", [&] { click(3); }, ".xx.xx..", 0, 1 },
        { "a box over the last two", [&] { drag(rect(6).center(), rect(7).center()); }, ".xx.xxxx",
            1, 0 },
        { "a box from the bottom up", [&] { drag(rect(4).center(), rect(2).center()); }, ".xxxxxxx",
            1, 0 },
        { "Shift up to the first", [&] { click(0, Qt::ShiftModifier); }, "xxxxxxxx", 1, 0 },
    };
    for (const auto &step : steps) {
        // A chosen baseline is asked for again after every change of the operands.
        choose_baseline(QStringLiteral("Water"));
        ASSERT_FALSE(processing_view(*w).baseline_list->selectedItems().isEmpty());
        gestures.clear();
        changes.clear();
        step.act();
        settle();
        EXPECT_EQ(checked(), QLatin1String(step.checked)) << step.what;
        EXPECT_EQ(gestures.count(), step.gestures) << step.what;
        EXPECT_EQ(changes.count(), step.changes) << step.what;
        const bool changed = step.gestures + step.changes > 0;
        EXPECT_EQ(processing_view(*w).baseline_list->selectedItems().isEmpty(), changed)
            << step.what;
        // The checked look follows the check marks; Create follows the count.
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->isSelected(), list->item(i)->checkState() == Qt::Checked)
                << step.what << " " << i;
        EXPECT_EQ(processing_view(*w).create_row_button->isEnabled(), !changed)
            << step.what << " (baseline)";
        choose_baseline(QStringLiteral("Water"));
        EXPECT_TRUE(processing_view(*w).create_row_button->isEnabled()) << step.what;
        const qsizetype results = QString(QLatin1String(step.checked)).count(u'x');
        EXPECT_TRUE(processing_view(*w).subtract_caption_label->text().contains(
            (results == 1 ? QStringLiteral("Creates %1 result:")
                          : QStringLiteral("Creates %1 results"))
                .arg(results)))
            << step.what << " " << processing_view(*w).subtract_caption_label->text().toStdString();
    }
    // The baseline list takes no gesture: Shift and a click there is a single choice.
    click_entry(processing_view(*w).baseline_list,
        entry(processing_view(*w).baseline_list, QStringLiteral("Stone1")));
    QTest::mouseClick(processing_view(*w).baseline_list->viewport(), Qt::LeftButton,
        Qt::ShiftModifier,
        processing_view(*w)
            .baseline_list
            ->visualItemRect(entry(processing_view(*w).baseline_list, QStringLiteral("Stone2")))
            .center());
    EXPECT_EQ(processing_view(*w).baseline_list->selectedItems().size(), 1);
}


// Row widgets go from row to row as the inputs list scrolls and refills: each shows the row it
// stands for now, never what it showed before, and its buttons act on that row.
TEST_F(ProcessingPage, RowWidgetsShowAndActOnTheRowTheyStandFor)
{
    start();
    Access::add_derived_rows(*w, 60);
    QListWidget *list = processing_view(*w).processed_rows_list;
    auto expect_own_rows = [&](const std::string &when) {
        const std::vector<PreviewProcessedRow> &rows = Access::rows(*w);
        const QSet<QString> chosen = Access::chosen(*w);
        int position = -1;
        int shown = 0;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (!item->data(norvessa::ProcessingPage::SECTION_ROLE).toString().isEmpty())
                continue;
            ++position;
            auto *row = qobject_cast<ProcessedRowWidget *>(list->itemWidget(item));
            if (!row)
                continue;
            ++shown;
            const PreviewProcessedRow &expected = rows[size_t(position)];
            const std::string at = when + ", " + expected.name.toStdString();
            EXPECT_EQ(row->name(), expected.name) << at;
            EXPECT_EQ(row->formula(), expected.formula()) << at;
            EXPECT_EQ(dot_color(row), QString::fromLatin1(line_color(position))) << at;
            EXPECT_EQ(row->checkbox()->isChecked(), chosen.contains(expected.name)) << at;
            EXPECT_EQ(row->rename_button() != nullptr, position >= 3) << at;
            EXPECT_EQ(row->checkbox()->accessibleName(),
                QStringLiteral("Select %1 for the Aquagram").arg(expected.name))
                << at;
            EXPECT_TRUE(row->isVisible()) << at;
        }
        EXPECT_GT(shown, 0) << when;
    };
    row_widget(QStringLiteral("Row 2"))->checkbox()->click();
    expect_own_rows("at the top");

    list->scrollToBottom();
    settle();
    expect_own_rows("at the bottom");
    ProcessedRowWidget *near_end = row_widget(QStringLiteral("Row 58"));
    ASSERT_TRUE(near_end);
    near_end->checkbox()->click();
    QTest::mouseClick(near_end->delete_button(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(Access::row_names(*w).contains(QStringLiteral("Row 58")));
    EXPECT_TRUE(Access::row_names(*w).contains(QStringLiteral("Row 59")));
    EXPECT_EQ(Access::chosen(*w), QSet<QString>({ "Row 2" }));
    expect_own_rows("after a delete");

    list->scrollToTop();
    settle();
    expect_own_rows("back at the top");
    QStringList names = Access::row_names(*w);
    std::reverse(names.begin() + 3, names.end());
    Access::name_rows(*w, names);
    settle();
    expect_own_rows("after a refill with the names turned round");
    rename(names[4], QStringLiteral("Renamed"));
    EXPECT_EQ(Access::row_names(*w).value(4), QStringLiteral("Renamed"));
    expect_own_rows("after a rename");
}

// Continue again with another SNV range, then with another set of groups: the inputs list's row
// widgets are reused for the new rows (by name where they can be), and each shows its own row's formula as its tooltip and
// only a derived row shows rename and delete buttons. Everything is reached as a user reaches it.
TEST_F(ProcessingPage, ReusedRowWidgetsShowTheirNewRowsFormulaAndKind)
{
    QTemporaryDir dir;
    const QString path = norvessa::test::write_scans_csv(dir, QStringLiteral("groups.csv"),
        norvessa::test::repeat_names(
            { { "G1", 2 }, { "G2", 2 }, { "G3", 2 }, { "G4", 2 }, { "G5", 2 }, { "G6", 2 } }));
    w->open_input(path);
    settle();
    auto *groups = w->findChild<GroupSelectionList *>(QStringLiteral("demoGroupSelectionList"));
    ASSERT_TRUE(groups);
    const struct
    {
        QStringList groups;
        const char *range;
        const char *label;
    } steps[] = {
        { { "G1", "G2", "G3", "G4" }, "first_overtone", "SNV (First overtone 1300\u20131600 nm)" },
        { { "G1", "G2", "G3", "G4" }, "full", "SNV (Full range)" },
        // New names: the widgets let go are given rows that none of them showed.
        { { "G5", "G6" }, "combination", "SNV (Combination 1100\u20131300 nm)" },
    };
    bool first = true;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.range);
        if (!first) {
            QTest::mouseClick(shown_button(w.get(), QStringLiteral("Back")), Qt::LeftButton);
            settle();
        }
        first = false;
        for (int row = 0; row < groups->count(); ++row)
            groups->set_checked(row, step.groups.contains(groups->name(row)));
        QTest::mouseClick(control_offering(w.get(), QString::fromLatin1(step.range))
                              ->button(QString::fromLatin1(step.range)),
            Qt::LeftButton);
        QTest::mouseClick(
            shown_button(w.get(), QStringLiteral("Continue to row processing")), Qt::LeftButton);
        settle();
        // An average of the first two rows, so that derived widgets are let go at the next Continue.
        auto *operands = w->findChild<QListWidget *>(QStringLiteral("demoPreparedRowsList"));
        ASSERT_TRUE(operands);
        QTest::mouseClick(control_offering(w.get(), QStringLiteral("average"))
                              ->button(QStringLiteral("average")),
            Qt::LeftButton);
        click_list_entry(operands, step.groups[0]);
        click_list_entry(operands, step.groups[1]);
        QTest::mouseClick(shown_button(w.get(), QStringLiteral("Create average row")), Qt::LeftButton);
        settle();

        auto *inputs = w->findChild<QListWidget *>(QStringLiteral("demoProcessedRowsList"));
        ASSERT_TRUE(inputs);
        QStringList prepared, derived;
        for (ProcessedRowWidget *row : inputs->findChildren<ProcessedRowWidget *>()) {
            if (!row->isVisible())
                continue;
            const std::string at = row->name().toStdString();
            const bool is_group = step.groups.contains(row->name());
            (is_group ? prepared : derived).append(row->name());
            EXPECT_EQ(row->derived(), !is_group) << at;
            if (is_group)
                EXPECT_EQ(row->formula(),
                    QString::fromUtf8(step.label) + QStringLiteral(" + standardization average (")
                        + row->name() + u')')
                    << at;
            EXPECT_EQ(row->name_label()->toolTip(), row->formula()) << at;
            EXPECT_EQ(row->rename_button() != nullptr, !is_group) << at;
            EXPECT_EQ(row->delete_button() != nullptr, !is_group) << at;
            for (QToolButton *button : row->findChildren<QToolButton *>())
                EXPECT_TRUE(!button->isVisible() || button == row->checkbox() || !is_group)
                    << at << " shows " << button->objectName().toStdString();
        }
        prepared.sort();
        EXPECT_EQ(prepared, step.groups);
        EXPECT_EQ(derived.size(), 1) << derived.join(u',').toStdString();
    }
}

// At the opening size the route fits with four baselines in view; at large text the lists keep
// five entries (the baselines four) and the page scrolls instead of squeezing them.
TEST_F(ProcessingPage, ListsKeepEntriesInViewAtEveryTextScale)
{
    start();
    Access::add_derived_rows(*w, 7);
    w->resize(1060, 720);
    choose_operation(QStringLiteral("subtract"));
    const auto rows_in_view = [](QListWidget *list) {
        const int entry = list->visualItemRect(list->item(list->count() - 1)).height();
        return entry > 0 ? double(list->viewport()->height()) / entry : 0.0;
    };
    for (const int scale : { 100, 150, 200, 100 }) {
        Access::set_font_scale(*w, scale);
        settle();
        const std::string at = std::to_string(scale) + " %";
        EXPECT_GE(rows_in_view(processing_view(*w).baseline_list), 4.0) << at;
        if (scale == 100) {
            EXPECT_EQ(w->page_scroll->verticalScrollBar()->maximum(), 0) << at;
            const QWidget *viewport = w->page_scroll->viewport();
            for (QWidget *button : std::initializer_list<QWidget *> {
                     processing_view(*w).process_generate_button,
                     processing_view(*w).create_row_button }) {
                const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
                EXPECT_TRUE(viewport->rect().contains(shown)) << at;
            }
            continue;
        }
        EXPECT_GT(w->page_scroll->verticalScrollBar()->maximum(), 0) << at;
        EXPECT_GE(rows_in_view(processing_view(*w).processed_rows_list), 5.0) << at;
        EXPECT_GE(rows_in_view(processing_view(*w).prepared_rows_list), 5.0) << at;
    }
}

} // namespace norvessa::processing_page_test

namespace norvessa::processing_page_test {

// The rename dialog follows the text scale as the window's other dialogs do: its label at the
// field's text size (13 px at 100 %, 26 px at 200 %) and its field wide enough for a long name
// at that size (280 px at 100 %, twice that at 200 %), the dialog around it.
TEST_F(ProcessingPage, RenameDialogGrowsWithTheText)
{
    start();
    Access::add_derived_rows(*w, 1);
    settle();
    struct Case
    {
        int percent, text_px, field_width;
    };
    for (const Case c : { Case { 100, 13, 280 }, Case { 200, 26, 560 } }) {
        SCOPED_TRACE(c.percent);
        Access::set_font_scale(*w, c.percent);
        settle();
        ProcessedRowWidget *row = row_widget(QStringLiteral("Row 1"));
        ASSERT_TRUE(row && row->rename_button());
        on_rename_dialog(
            [&](QInputDialog *dialog) {
                QCoreApplication::processEvents();
                const auto *field = dialog->findChild<QLineEdit *>();
                QLabel *label = nullptr;
                for (QLabel *candidate : dialog->findChildren<QLabel *>())
                    if (candidate->text() == dialog->labelText())
                        label = candidate;
                dialog->reject();
                ASSERT_TRUE(field && label);
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), c.text_px);
                EXPECT_EQ(QFontInfo(field->font()).pixelSize(), c.text_px);
                EXPECT_GE(field->width(), c.field_width);
                EXPECT_GE(dialog->width(), field->width());
                for (const QPushButton *button : dialog->findChildren<QPushButton *>())
                    EXPECT_GE(button->width(), button->sizeHint().width())
                        << button->text().toStdString();
            },
            [row] { QTest::mouseClick(row->rename_button(), Qt::LeftButton); });
    }
    Access::set_font_scale(*w, 100);
}

} // namespace norvessa::processing_page_test
