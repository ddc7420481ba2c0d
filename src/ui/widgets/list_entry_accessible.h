#pragma once

#include <QAccessible>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace norvessa {

// What every accessible entry of a QListWidget answers alike: no object or children of its own,
// the list as parent, the entry's text as name and its tool tip as description, its rectangle on
// screen, the list-item role, and the action interface, whose actions the subclass names.
class ListEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit ListEntryAccessible(QListWidget *list)
        : list_(list)
    { }

    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const QListWidgetItem *entry = item();
        if (!entry)
            return QString();
        if (t == QAccessible::Name)
            return entry->text();
        if (t == QAccessible::Description)
            return entry->toolTip();
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        QListWidgetItem *entry = item();
        if (!entry)
            return QRect();
        const QRect local = list_->visualItemRect(entry);
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // The entry this interface stands for now, or null once it is gone.
    virtual QListWidgetItem *item() const = 0;

    QPointer<QListWidget> list_;
};

} // namespace norvessa
