/*
 * Supplies the accessibility interfaces for list widgets whose object names have been registered.
 * Qt asks the factory for an interface; the factory compares the object's name with the shared set
 * and builds a list interface, which creates entry interfaces on demand and remembers their ids by
 * row. An entry interface keeps no copy of the state: it reads the list at each query and toggles
 * the check state through the list item.
 */
#include "widgets/checkable_list_accessibility.h"

#include "widgets/list_entry_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QWindow>

namespace norvessa {

namespace {

QSet<QString> &served_lists()
{
    // Shared by the registration function, which fills it, and the factory, which reads it at each
    // request.
    static QSet<QString> names;
    return names;
}

// One entry, followed by its persistent index so that a refill of the list invalidates it.
class CheckableEntryAccessible : public ListEntryAccessible
{
public:
    CheckableEntryAccessible(QListWidget *list, int row)
        : ListEntryAccessible(list)
        , index_(list->model()->index(row, 0))
    { }

    int row() const { return index_.isValid() ? index_.row() : -1; }
    bool isValid() const override { return list_ && index_.isValid(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem *entry = item();
        // An entry that is gone, or whose list is hidden, reports invisible alone; the other flags
        // keep their defaults.
        if (!entry || !list_->isVisible()) {
            state.invisible = true;
            return state;
        }
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->currentItem() == entry;
        state.selectable = list_->selectionMode() != QAbstractItemView::NoSelection;
        state.selected = entry->isSelected();
        state.checkable = (entry->flags() & Qt::ItemIsUserCheckable) != 0;
        state.checked = entry->checkState() == Qt::Checked;
        state.disabled = !(entry->flags() & Qt::ItemIsEnabled);
        const QRect shown = list_->visualItemRect(entry);
        state.offscreen = !list_->viewport()->rect().intersects(shown);
        return state;
    }

    QStringList actionNames() const override
    {
        const QListWidgetItem *entry = item();
        if (!entry || !(entry->flags() & Qt::ItemIsUserCheckable)
            || !(entry->flags() & Qt::ItemIsEnabled))
            return {};
        return { toggleAction() };
    }
    void doAction(const QString &action) override
    {
        QListWidgetItem *entry = item();
        if (!entry || action != toggleAction() || !(entry->flags() & Qt::ItemIsUserCheckable))
            return;
        // The same change a click makes, so the list's item-changed handling follows.
        entry->setCheckState(entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

private:
    QListWidgetItem *item() const override
    {
        // The row is taken from the index each time, because insertions and removals above the
        // entry shift it.
        return isValid() ? list_->item(index_.row()) : nullptr;
    }

    QPersistentModelIndex index_;
};

class CheckableListAccessible : public QAccessibleWidget
{
public:
    explicit CheckableListAccessible(QListWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }
    ~CheckableListAccessible() override
    {
        // Registration hands the interfaces to Qt's cache, so they are deleted by id there and not
        // with `delete`.
        for (QAccessible::Id id : std::as_const(entries_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Only entries count as children; the viewport and the scroll bars, which are child widgets
    // too, are left out.
    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        auto found = entries_.find(index);
        if (found != entries_.end()) {
            auto *cached
                = static_cast<CheckableEntryAccessible *>(QAccessible::accessibleInterface(*found));
            // After an insertion above row 3, the interface stored under 3 follows its entry to
            // row 4, so it no longer answers for row 3 and is replaced.
            if (cached && cached->row() == index)
                return cached;
            // The entry it followed is gone or moved: a refill replaced the entries.
            QAccessible::deleteAccessibleInterface(*found);
            entries_.erase(found);
        }
        auto *entry = new CheckableEntryAccessible(list(), index);
        entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast is valid only once the pointer is found among the own entries. The answer is
        // the entry's present row, which may differ from the key it is stored under.
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return static_cast<const CheckableEntryAccessible *>(child)->row();
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Accessibility clients pass screen coordinates, while indexAt() expects those of the
        // viewport.
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
    mutable QHash<int, QAccessible::Id> entries_;
};

QAccessibleInterface *checkable_list_factory(const QString &, QObject *object)
{
    auto *list = qobject_cast<QListWidget *>(object);
    if (list && served_lists().contains(list->objectName()))
        return new CheckableListAccessible(list);
    // Null lets Qt go on to its other factories, so lists that are not registered keep the
    // standard interface.
    return nullptr;
}

} // namespace

void enable_checkable_list_accessibility(const QString &list_object_name)
{
    // Further calls only add a name; a second installation would make Qt ask the same factory
    // twice.
    static bool installed = false;
    served_lists().insert(list_object_name);
    if (!installed) {
        QAccessible::installFactory(checkable_list_factory);
        installed = true;
    }
}

} // namespace norvessa
