#include "widgets/group_selection_list.h"

#include "app/display_ratio.h"
#include "widgets/group_entry_delegate.h"
#include "widgets/group_list_model.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace norvessa {

namespace {

// One entry as a screen reader meets it: a checkable list item whose action checks or unchecks
// it the way a click does. Qt's own item object only toggles the item selection, which this list
// never uses, so a screen reader user could not check anything with it. An entry stands for its
// row until the next fill, which lets every entry object go.
class GroupEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    GroupEntryAccessible(GroupSelectionList *list, int row)
        : list_(list)
        , row_(row)
    { }

    GroupSelectionList *list() const { return list_; }
    int row() const { return row_; }

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? list_->text(row_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = list_->entry_rect(row_);
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        const bool checked = list_->is_checked(row_);
        st.checkable = true;
        st.checked = checked;
        st.focusable = true;
        st.focused = list_->hasFocus() && list_->currentIndex().row() == row_;
        // Screen readers have always heard a checked entry as selected too.
        st.selectable = true;
        st.selected = checked;
        st.disabled = !list_->isEnabled();
        st.invisible = !list_->isVisible();
        st.offscreen
            = st.invisible || !list_->viewport()->rect().intersects(list_->entry_rect(row_));
        return st;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    QStringList actionNames() const override { return { toggleAction() }; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        if (name == toggleAction() && isValid())
            list_->toggle_entry(row_);
    }

private:
    QPointer<GroupSelectionList> list_;
    int row_;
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
        return index >= 0 && index < list()->count() ? list()->entry_interface(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *entry = dynamic_cast<const GroupEntryAccessible *>(child);
        return entry && entry->list() == list() && entry->isValid() ? entry->row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(local);
        return index.isValid() ? list()->entry_interface(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return current.isValid() && list()->hasFocus() ? list()->entry_interface(current.row())
                                                       : nullptr;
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

GroupSelectionList::GroupSelectionList(QWidget *parent)
    : QListView(parent)
    , groups_(new GroupListModel(this))
    , delegate_(new GroupEntryDelegate(GroupListModel::COUNT_ROLE, this))
    , gestures_(this,
          [this](const std::vector<int> &rows) {
              // Every entry is collected before the first one changes; the window refreshes once
              // for the whole gesture rather than once per entry.
              groups_->set_rows_checked(rows, true);
          })
    , list_scroll_mode_(verticalScrollMode())
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(group_list_factory);
        return true;
    }();
    Q_UNUSED(factory_installed);
    setObjectName(QStringLiteral("demoGroupSelectionList"));
    // No press or key selects anything: the check marks alone carry the choice.
    setSelectionMode(NoSelection);
    setItemDelegate(delegate_);
    setModel(groups_);
    // One size for every entry: Qt then lays a million entries out from numbers alone.
    setUniformItemSizes(true);
    setViewMode(ListMode);
    setWrapping(true);
    setResizeMode(Adjust);
    setMovement(Static);
    gestures_.set_rows_within([this](const QRect &box) { return rows_within(box); });

    // Entry objects live until the next fill.
    connect(groups_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        forget_entry_interfaces();
        gestures_.set_anchor_row(-1);
    });
    connect(groups_, &GroupListModel::checks_changed, this, [this](int first, int last) {
        announce_check_change(first, last);
        Q_EMIT checks_changed();
    });
}

GroupSelectionList::~GroupSelectionList()
{
    disconnect(groups_, nullptr, this, nullptr);
    forget_entry_interfaces();
}

int GroupSelectionList::count() const
{
    return groups_->rowCount();
}

QModelIndex GroupSelectionList::entry(int row) const
{
    return groups_->index(row);
}

QRect GroupSelectionList::entry_rect(int row) const
{
    return visualRect(entry(row));
}

QString GroupSelectionList::text(int row) const
{
    return groups_->data(entry(row), Qt::DisplayRole).toString();
}

QString GroupSelectionList::name(int row) const
{
    return row >= 0 && row < count() ? groups_->name(row) : QString();
}

bool GroupSelectionList::is_checked(int row) const
{
    return row >= 0 && row < count() && groups_->is_checked(row);
}

void GroupSelectionList::set_checked(int row, bool checked)
{
    groups_->setData(entry(row), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void GroupSelectionList::set_cards(bool cards)
{
    cards_ = cards;
    delegate_->set_cards(cards);
    groups_->set_cards(cards);
    // Cards run in rows and scroll by the pixel; list rows fill columns from top to bottom.
    // The grid alone spaces the cards.
    setFlow(cards ? LeftToRight : TopToBottom);
    setSpacing(cards ? 0 : 2);
    setWordWrap(cards);
    setVerticalScrollMode(cards ? ScrollPerPixel : list_scroll_mode_);
    setHorizontalScrollMode(cards ? ScrollPerPixel : list_scroll_mode_);
    setProperty("cardsMode", cards ? "true" : "false");
    style()->unpolish(this);
    style()->polish(this);
    viewport()->update();
}

void GroupSelectionList::initViewItemOption(QStyleOptionViewItem *option) const
{
    QListView::initViewItemOption(option);
    // Cards place their indicator and text as an icon view does; the sheet's card rules and
    // the delegate's shapes are made for that placement.
    if (cards_) {
        option->showDecorationSelected = false;
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignCenter;
        const int icon = style()->pixelMetric(QStyle::PM_IconViewIconSize, nullptr, this);
        option->decorationSize = QSize(icon, icon);
    }
}

void GroupSelectionList::set_entry_sizes(QSize grid, QSize entry)
{
    base_grid_ = grid;
    base_entry_ = entry;
    sized_font_ = font();
    // Around the text: a card's margin, padding and border (3 + 4 + 1.5 px a side), a row's
    // (1 + 3 + 1 px a side), at the display ratio as the sheet's.
    const int lines = cards_ ? 2 : 1;
    const int chrome = display_px(cards_ ? 17 : 10);
    const int needed = lines * GroupEntryDelegate::line_height(font()) + chrome;
    const int grow = std::max(0, needed - entry.height());
    entry_ = entry + QSize(0, grow);
    delegate_->set_entry_size(entry_);
    setGridSize(grid + QSize(0, grow));
    // Qt keeps the one entry size it measured; a new one needs a new layout.
    scheduleDelayedItemsLayout();
}

QStringList GroupSelectionList::shown_lines(int row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = entry_rect(row);
    return delegate_->shown_lines(option, entry(row));
}

void GroupSelectionList::changeEvent(QEvent *event)
{
    // A new sheet or font changes the entries' margins, indicator and text.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        delegate_->forget();
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange && base_entry_.isValid() && font() != sized_font_)
        set_entry_sizes(base_grid_, base_entry_);
}

QAccessibleInterface *GroupSelectionList::entry_interface(int row)
{
    if (row < 0 || row >= count())
        return nullptr;
    if (const auto found = entry_ids_.constFind(row); found != entry_ids_.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *interface = new GroupEntryAccessible(this, row);
    entry_ids_.insert(row, QAccessible::registerAccessibleInterface(interface));
    return interface;
}

void GroupSelectionList::forget_entry_interfaces()
{
    for (const unsigned id : std::as_const(entry_ids_))
        QAccessible::deleteAccessibleInterface(id);
    entry_ids_.clear();
}

void GroupSelectionList::announce_check_change(int first, int last)
{
    if (!QAccessible::isActive() || entry_ids_.isEmpty())
        return;
    QAccessible::State changed;
    changed.checked = true;
    // Only entries a screen reader has met are told; there are few of them beside a long list.
    for (auto it = entry_ids_.constBegin(); it != entry_ids_.constEnd(); ++it) {
        if (it.key() < first || it.key() > last)
            continue;
        QAccessibleStateChangeEvent event(QAccessible::accessibleInterface(*it), changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::pair<int, int> GroupSelectionList::rows_within(const QRect &box) const
{
    const int total = count();
    // Along a row of cards the top stays, and along a column of list rows the left: both grow
    // with the row number.
    const auto leading = [this](int row) {
        const QRect r = entry_rect(row);
        return cards_ ? std::pair(r.top(), r.bottom()) : std::pair(r.left(), r.right());
    };
    const int low = cards_ ? box.top() : box.left();
    const int high = cards_ ? box.bottom() : box.right();
    int first = 0, end = total;
    while (first < end) { // the first row whose far edge reaches the box
        const int mid = first + (end - first) / 2;
        if (leading(mid).second < low)
            first = mid + 1;
        else
            end = mid;
    }
    int last_end = first, stop = total;
    while (last_end < stop) { // one past the last row whose near edge is within the box
        const int mid = last_end + (stop - last_end) / 2;
        if (leading(mid).first <= high)
            last_end = mid + 1;
        else
            stop = mid;
    }
    return { first, last_end - 1 };
}

void GroupSelectionList::dataChanged(
    const QModelIndex &top_left, const QModelIndex &bottom_right, const QList<int> &roles)
{
    // A check mark or the text beside it never changes an entry's size, but the list view lays
    // every entry out again after any change, and the item view measures every entry of a
    // range to repaint it: one entry repaints itself, a range the visible part.
    const bool sized_alike = !roles.isEmpty()
        && std::all_of(roles.begin(), roles.end(),
            [](int role) { return role == Qt::CheckStateRole || role == Qt::DisplayRole; });
    if (!sized_alike)
        QListView::dataChanged(top_left, bottom_right, roles);
    else if (top_left == bottom_right)
        QAbstractItemView::dataChanged(top_left, bottom_right, roles);
    else
        viewport()->update();
}

void GroupSelectionList::toggle_entry(int row)
{
    if (row < 0 || row >= count())
        return;
    gestures_.set_anchor_row(row);
    set_checked(row, !is_checked(row));
}

void GroupSelectionList::mousePressEvent(QMouseEvent *event)
{
    if (gestures_.press(event) == CheckGestures::Outcome::Pass)
        QListView::mousePressEvent(event);
}

void GroupSelectionList::mouseMoveEvent(QMouseEvent *event)
{
    if (gestures_.move(event) == CheckGestures::Outcome::Pass)
        QListView::mouseMoveEvent(event);
}

void GroupSelectionList::mouseReleaseEvent(QMouseEvent *event)
{
    switch (gestures_.release(event)) {
    case CheckGestures::Outcome::Pass:
        QListView::mouseReleaseEvent(event);
        break;
    case CheckGestures::Outcome::DragEnded:
        setState(NoState);
        stopAutoScroll();
        break;
    case CheckGestures::Outcome::Taken:
        break;
    }
}

} // namespace norvessa
