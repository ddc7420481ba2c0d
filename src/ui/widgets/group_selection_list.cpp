/*
 * Keeps a list of checkable entries whose marks can change by click, gesture or accessible action,
 * and keeps the item selection and the accessible objects in step with them. Mouse events go first
 * to gestures_, which lets QListWidget have them or hands a group of entries to check_items().
 * Single changes arrive through the model's dataChanged and are mirrored and announced there,
 * while set_check_states() holds back the list's own signals and mirrors once at its end.
 * Accessible objects are made on demand, registered with QAccessible and found again through
 * entry_ids_, so they must be dropped before their items go.
 */
#include "widgets/group_selection_list.h"

#include "widgets/group_entry_delegate.h"
#include "widgets/list_entry_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>

namespace norvessa {

namespace {

// One entry as a screen reader meets it: a checkable list item whose action checks or
// unchecks it the way a click does. Qt's own item object only toggles the item selection,
// which this list never reads, so a screen reader user could not check anything with it.
class GroupEntryAccessible : public ListEntryAccessible
{
public:
    GroupEntryAccessible(GroupSelectionList *list, QListWidgetItem *item)
        : ListEntryAccessible(list)
        , item_(item)
    { }

    // The object can be asked about after its list or its item has gone; the other methods test
    // this before they read item_.
    bool isValid() const override { return list_ && list_->row(item_) >= 0; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const Qt::ItemFlags flags = item_->flags();
        st.checkable = bool(flags & Qt::ItemIsUserCheckable);
        st.checked = item_->checkState() == Qt::Checked;
        st.focusable = true;
        // Focus belongs to the list widget as a whole, so an entry counts as focused only as the
        // current item of a list that has the keyboard focus.
        st.focused = list_->hasFocus() && list_->currentItem() == item_;
        st.selectable = bool(flags & Qt::ItemIsSelectable);
        st.selected = item_->isSelected();
        st.disabled = !(flags & Qt::ItemIsEnabled) || !list_->isEnabled();
        st.invisible = item_->isHidden() || !list_->isVisible();
        // An entry that is hidden, or whose list is, counts as offscreen too. Otherwise one pixel
        // inside the viewport is enough to be on screen.
        st.offscreen
            = st.invisible || !list_->viewport()->rect().intersects(list_->visualItemRect(item_));
        return st;
    }

    QStringList actionNames() const override { return { toggleAction() }; }
    void doAction(const QString &name) override
    {
        // The cast down is sound because the constructor accepts only a GroupSelectionList. An
        // entry without the user-checkable flag ignores the action.
        if (name == toggleAction() && isValid() && (item_->flags() & Qt::ItemIsUserCheckable))
            static_cast<GroupSelectionList *>(list_.data())->toggle_entry(item_);
    }

private:
    QListWidgetItem *item() const override { return isValid() ? item_ : nullptr; }

    QListWidgetItem *item_;
};

// The list itself, whose children are the entries above.
class GroupListAccessible : public QAccessibleWidget
{
public:
    explicit GroupListAccessible(GroupSelectionList *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }

    GroupSelectionList *list() const { return static_cast<GroupSelectionList *>(widget()); }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        QListWidgetItem *item = list()->item(index);
        return item ? list()->entry_interface(item) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Comparing pointers works because entry_interface() hands out the same registered object
        // for an item each time, until that item's object is dropped.
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->entry_interface(list()->item(row)) == child)
                return row;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // itemAt() expects viewport coordinates, while accessibility calls give screen
        // coordinates.
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        QListWidgetItem *item = list()->itemAt(local);
        return item ? list()->entry_interface(item) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        QListWidgetItem *item = list()->currentItem();
        return item && list()->hasFocus() ? list()->entry_interface(item) : nullptr;
    }
};

// Qt asks with the class name of the object and then with those of its base classes, so a subclass
// of the list also ends up here. Returning nullptr leaves other classes to the other factories.
QAccessibleInterface *group_list_factory(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String(GroupSelectionList::staticMetaObject.className())) {
        if (auto *list = qobject_cast<GroupSelectionList *>(object))
            return new GroupListAccessible(list);
    }
    return nullptr;
}

} // namespace

GroupSelectionList::GroupSelectionList(int count_role, QWidget *parent)
    : QListWidget(parent)
    , gestures_(this, [this](const QList<QListWidgetItem *> &items) { check_items(items); })
    , count_role_(count_role)
    , delegate_(new GroupEntryDelegate(count_role, this))
{
    // The static initialiser runs once, when the first list is built; the one factory then serves
    // every later list as well.
    static const bool factory_installed = [] {
        QAccessible::installFactory(group_list_factory);
        return true;
    }();
    Q_UNUSED(factory_installed);
    setObjectName(QStringLiteral("demoGroupSelectionList"));
    // No press or key selects anything: the selection follows the check marks alone.
    setSelectionMode(NoSelection);
    setItemDelegate(delegate_);

    // Entry objects live until their entry goes, however it goes.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A reset removes all items at once without rowsAboutToBeRemoved, so the objects are
        // dropped here, and the anchor row would no longer mean the same entry.
        forget_entry_interfaces();
        gestures_.set_anchor_row(-1);
    });
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) {
            // The signal comes before the removal, so item(row) still finds each entry. take()
            // gives 0 for an entry that never had an accessible object, and then there is nothing
            // to delete.
            for (int row = first; row <= last; ++row) {
                if (QListWidgetItem *entry = item(row)) {
                    if (const auto id = entry_ids_.take(entry))
                        QAccessible::deleteAccessibleInterface(id);
                }
            }
        });
    connect(model(), &QAbstractItemModel::dataChanged, this,
        [this](
            const QModelIndex &top_left, const QModelIndex &bottom_right, const QList<int> &roles) {
            // An empty role list means that anything may have changed. Other changes, such as the
            // size hints from set_entry_sizes(), are passed over here.
            if (roles.isEmpty() || roles.contains(Qt::CheckStateRole)) {
                mirror_check_change(top_left, bottom_right);
                announce_check_change(top_left, bottom_right);
            }
        });
}

GroupSelectionList::~GroupSelectionList()
{
    // The base destructor deletes the model, which announces a reset: by then this object is
    // only a QWidget, so the handlers above must not run.
    disconnect(model(), nullptr, this, nullptr);
    forget_entry_interfaces();
}

void GroupSelectionList::set_cards(bool cards)
{
    cards_ = cards;
    delegate_->set_cards(cards);
    viewport()->update();
}

// Keeps the sizes as given in base_grid_ and base_entry_, so that a later font change starts from
// them and not from sizes already grown. Cards with a line height of 20 need 2 * 20 + 17 = 57 px:
// an entry given as 50 px high grows by 7, and so does the grid, which keeps the gap between
// entries. With a smaller font the growth falls back towards 0.
void GroupSelectionList::set_entry_sizes(QSize grid, QSize entry)
{
    base_grid_ = grid;
    base_entry_ = entry;
    sized_font_ = font();
    // Around the text: a card's margin, padding and border (3 + 4 + 1.5 px a side), a row's
    // (1 + 3 + 1 px a side).
    const int lines = cards_ ? 2 : 1;
    const int chrome = cards_ ? 17 : 10;
    const int needed = lines * GroupEntryDelegate::line_height(font()) + chrome;
    const int grow = std::max(0, needed - entry.height());
    entry_ = entry + QSize(0, grow);
    setGridSize(grid + QSize(0, grow));
    {
        // A size is no check change: no itemChanged per entry.
        const QSignalBlocker blocker(this);
        for (int r = 0; r < count(); ++r) {
            QListWidgetItem *entry_item = item(r);
            // Entries that lack a name or a repeat count are not group entries and keep the size
            // hint they have.
            if (!entry_item->data(Qt::UserRole).isValid()
                || !entry_item->data(count_role_).isValid())
                continue;
            if (entry_item->sizeHint() != entry_)
                entry_item->setSizeHint(entry_);
        }
    }
    relayout();
}

QStringList GroupSelectionList::shown_lines(QListWidgetItem *entry) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(entry);
    return delegate_->shown_lines(option, indexFromItem(entry));
}

// The layout is only scheduled, so several calls before control returns to the event loop cost one
// layout.
void GroupSelectionList::relayout()
{
    scheduleDelayedItemsLayout();
}

void GroupSelectionList::changeEvent(QEvent *event)
{
    // A new sheet or font changes the entries' margins, indicator and text.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        delegate_->forget();
    QListWidget::changeEvent(event);
    // Before the first set_entry_sizes() the base size is invalid and there is nothing to
    // recompute. sized_font_ skips the work when the font is the one already sized for.
    if (event->type() == QEvent::FontChange && base_entry_.isValid() && font() != sized_font_)
        set_entry_sizes(base_grid_, base_entry_);
}

// The base clear() is not virtual, so a call through a QListWidget pointer bypasses this one; the
// reset handler from the constructor drops the anchor in that case.
void GroupSelectionList::clear()
{
    QListWidget::clear();
    gestures_.set_anchor_row(-1);
}

// Looks an entry up by item pointer and not by row, so its object stays the same when rows above
// it come or go. The registry owns the object after registration, and it is released through its
// id, not with delete.
QAccessibleInterface *GroupSelectionList::entry_interface(QListWidgetItem *item)
{
    if (!item)
        return nullptr;
    if (const auto found = entry_ids_.constFind(item); found != entry_ids_.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *entry = new GroupEntryAccessible(this, item);
    entry_ids_.insert(item, QAccessible::registerAccessibleInterface(entry));
    return entry;
}

void GroupSelectionList::forget_entry_interfaces()
{
    for (const unsigned id : std::as_const(entry_ids_))
        QAccessible::deleteAccessibleInterface(id);
    entry_ids_.clear();
}

void GroupSelectionList::announce_check_change(
    const QModelIndex &top_left, const QModelIndex &bottom_right)
{
    // Only entries that already have an accessible object are announced, so with none made there
    // is nothing to look for.
    if (!QAccessible::isActive() || entry_ids_.isEmpty())
        return;
    QAccessible::State changed;
    changed.checked = true;
    for (int row = top_left.row(); row <= bottom_right.row(); ++row) {
        const auto found = entry_ids_.constFind(item(row));
        if (found == entry_ids_.constEnd())
            continue;
        QAccessibleStateChangeEvent event(QAccessible::accessibleInterface(*found), changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Blocking this list's signals stops itemChanged, but the model is a separate object and its
// dataChanged still arrives. Accessible objects therefore hear of each change, while batch_ keeps
// mirror_check_change() from touching the selection entry by entry. Given five entries of which
// three already have the state, two change and 2 is returned.
int GroupSelectionList::set_check_states(
    const QList<QListWidgetItem *> &items, Qt::CheckState state)
{
    int changed = 0;
    {
        const QSignalBlocker blocker(this);
        batch_ = true;
        for (QListWidgetItem *entry : items) {
            if (entry->checkState() != state) {
                entry->setCheckState(state);
                ++changed;
            }
        }
        batch_ = false;
    }
    if (changed)
        mirror_checks_into_selection();
    return changed;
}

void GroupSelectionList::mirror_check_change(
    const QModelIndex &top_left, const QModelIndex &bottom_right)
{
    // During a batch the selection is brought up to date by set_check_states() afterwards.
    if (batch_ || !selectionModel())
        return;
    for (int r = top_left.row(); r <= bottom_right.row(); ++r) {
        const QModelIndex index = model()->index(r, 0);
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (selectionModel()->isSelected(index) != checked)
            selectionModel()->select(
                index, checked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
}

void GroupSelectionList::mirror_checks_into_selection()
{
    // The qualified name reaches the free function; without it the member of the same name would
    // hide it.
    norvessa::mirror_checks_into_selection(this);
}

void GroupSelectionList::toggle_entry(QListWidgetItem *item)
{
    gestures_.set_anchor_row(row(item));
    // Signals are not blocked here, so this emits itemChanged, unlike the gestures, which report
    // through checks_added(). A partly checked entry becomes checked.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void GroupSelectionList::mousePressEvent(QMouseEvent *event)
{
    if (gestures_.press(event) == CheckGestures::Outcome::Pass)
        QListWidget::mousePressEvent(event);
}

void GroupSelectionList::mouseMoveEvent(QMouseEvent *event)
{
    if (gestures_.move(event) == CheckGestures::Outcome::Pass)
        QListWidget::mouseMoveEvent(event);
}

void GroupSelectionList::mouseReleaseEvent(QMouseEvent *event)
{
    switch (gestures_.release(event)) {
    case CheckGestures::Outcome::Pass:
        QListWidget::mouseReleaseEvent(event);
        break;
    case CheckGestures::Outcome::DragEnded:
        // The base class does not see this release, so its view state is reset and its automatic
        // scrolling stopped by hand.
        setState(NoState);
        stopAutoScroll();
        break;
    case CheckGestures::Outcome::Taken:
        break;
    }
}

void GroupSelectionList::check_items(const QList<QListWidgetItem *> &items)
{
    // Every entry is collected before the first one changes; the window refreshes once for the
    // whole gesture rather than once per entry.
    if (set_check_states(items, Qt::Checked) > 0)
        Q_EMIT checks_added();
}

} // namespace norvessa
