/*
 * Gives screen readers their own view of the inputs list: the factory wraps the list and its row
 * widgets in interfaces, and the list hands out its entries as children. An entry with an empty
 * section key is a row, answered by its widget's interface; an entry with a key is a header, which
 * gets an interface registered by hand and cached by key. The role holding the key sits in
 * section_role_, shared by the lists, so enable_processed_rows_accessibility has to run first.
 */
#include "widgets/processed_rows_accessibility.h"

#include "widgets/list_entry_accessible.h"
#include "widgets/processed_rows_list.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace norvessa {

namespace {

int section_role_ = Qt::UserRole + 1;

QListWidget *rows_list_of(QWidget *widget)
{
    // A row widget lives on the list's viewport.
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *list = qobject_cast<QListWidget *>(up))
            return list;
    }
    return nullptr;
}

// A row: a checkable list entry named after its row, described by its formula.
class ProcessedRowAccessible : public QAccessibleWidget
{
public:
    explicit ProcessedRowAccessible(ProcessedRowWidget *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->name();
        if (t == QAccessible::Description)
            return row()->formula();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // Read live from the checkbox, so it also follows a set_row that changed it with signals
        // blocked.
        state.checked = row()->checkbox()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { toggleAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == toggleAction() || action == pressAction())
            row()->checkbox()->toggle();
        else
            QAccessibleWidget::doAction(action);
    }

    QAccessibleInterface *parent() const override
    {
        // The base would answer with the parent widget, the viewport, while the list's child()
        // hands the row out directly; the two directions have to agree.
        if (QListWidget *list = rows_list_of(row()))
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }

private:
    ProcessedRowWidget *row() const { return static_cast<ProcessedRowWidget *>(widget()); }
};

// A section header: an entry that a press collapses or expands, found again by its key
// after every refill of the list.
class SectionHeaderAccessible : public ListEntryAccessible
{
public:
    SectionHeaderAccessible(QListWidget *list, const QString &key)
        : ListEntryAccessible(list)
        , key_(key)
    { }

    // Turns false while no entry carries the key, and true again once a refill brings it back.
    bool isValid() const override { return item() != nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem *header = item();
        if (!header || !list_->isVisible()) {
            state.invisible = true;
            return state;
        }
        state.expandable = true;
        // The open state is read from the header's text: a leading ▾ means expanded, anything else
        // collapsed, so this marker must match the one the headers are filled with.
        state.expanded = header->text().startsWith(u'▾');
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &action) override
    {
        // The same path as a click on the header.
        if (QListWidgetItem *header = item(); header && action == pressAction())
            Q_EMIT list_->itemClicked(header);
    }

private:
    // Searched anew on each call and not stored, since a refill may replace the entries. The first
    // match wins, so keys must differ between headers.
    QListWidgetItem *item() const override
    {
        if (!list_)
            return nullptr;
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem *candidate = list_->item(i);
            if (candidate->data(section_role_).toString() == key_)
                return candidate;
        }
        return nullptr;
    }

    QString key_;
};

// The inputs list: its children are its entries in order, headers and row widgets.
class ProcessedRowsListAccessible : public QAccessibleWidget
{
public:
    explicit ProcessedRowsListAccessible(ProcessedRowsList *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }
    ~ProcessedRowsListAccessible() override
    {
        // child() registered these by hand, so they are deleted along with the list's interface.
        for (QAccessible::Id id : std::as_const(headers_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        QListWidgetItem *item = list()->item(index);
        if (!item)
            return nullptr;
        const QString key = item->data(section_role_).toString();
        if (key.isEmpty()) {
            // A row out of view may have no widget yet, so one is built on demand; the result is
            // null if the list has no factory or the factory makes nothing.
            QWidget *row = list()->ensure_row_widget(item);
            return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
        }
        auto found = headers_.constFind(key);
        // One interface per key is kept across refills, so a header keeps its identity for the
        // reader when its entry is replaced.
        if (found == headers_.constEnd()) {
            auto *header = new SectionHeaderAccessible(list(), key);
            found = headers_.insert(key, QAccessible::registerAccessibleInterface(header));
        }
        return QAccessible::accessibleInterface(*found);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // Comparing pointers works because child() gives the same interface for the same
            // entry; the walk may build row widgets on its way.
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *entry = child(i);
            if (entry && entry->rect().contains(x, y))
                return entry;
        }
        return nullptr;
    }

private:
    ProcessedRowsList *list() const { return static_cast<ProcessedRowsList *>(widget()); }
    mutable QHash<QString, QAccessible::Id> headers_;
};

QAccessibleInterface *processed_rows_factory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<ProcessedRowWidget *>(object))
        return new ProcessedRowAccessible(row);
    if (auto *list = qobject_cast<ProcessedRowsList *>(object))
        return new ProcessedRowsListAccessible(list);
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void enable_processed_rows_accessibility(int section_role)
{
    static bool installed = false;
    // Replaced on each call, unlike the factory; interfaces that already exist use the new role
    // too.
    section_role_ = section_role;
    if (!installed) {
        QAccessible::installFactory(processed_rows_factory);
        installed = true;
    }
}

} // namespace norvessa
