/*
 * Watches the whole application for the events Qt sends when a modal dialog blocks or unblocks a
 * window, and keeps one record per window between the two. Blocking freezes the window's painting
 * and disables its direct children; unblocking undoes what the record lists. The records hold
 * guarded pointers, so widgets may be destroyed while a dialog is open.
 */
#include "app/modal_shield.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace norvessa {

ModalShield::ModalShield(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool ModalShield::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowBlocked && event->type() != QEvent::WindowUnblocked)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow())
        return false;
    if (event->type() == QEvent::WindowBlocked)
        shield(window);
    else
        release(window);
    // The event is only observed: returning true would keep it from the window itself.
    return false;
}

void ModalShield::shield(QWidget *window)
{
    const auto known = std::find_if(shielded_.begin(), shielded_.end(),
        [window](const Shielded &entry) { return entry.window == window; });
    if (known != shielded_.end())
        return;
    // The focus widget is noted before any child is disabled, because disabling takes the focus
    // away from it.
    Shielded entry { window, {}, window->focusWidget() };
    // Updates stay off until the dialog closes: turning them on repaints the whole window.
    window->setUpdatesEnabled(false);
    // Only the contents, never the window itself: that would disable its dialogs too, the
    // modal one among them.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child that was already disabled stays out of the record, so release() does not enable
        // it.
        if (child->isWindow() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        entry.disabled.emplace_back(child);
    }
    shielded_.push_back(std::move(entry));
}

void ModalShield::release(QWidget *window)
{
    const auto known = std::find_if(shielded_.begin(), shielded_.end(),
        [window](const Shielded &entry) { return entry.window == window; });
    if (known == shielded_.end())
        return;
    for (const QPointer<QWidget> &child : known->disabled)
        if (child)
            child->setEnabled(true);
    // This has to follow the enabling above, since a disabled widget cannot take the focus.
    if (known->focus && known->focus->isEnabled() && known->focus->isVisible())
        known->focus->setFocus(Qt::OtherFocusReason);
    window->setUpdatesEnabled(true);
    shielded_.erase(known);
    // Windows gone meanwhile leave nothing behind.
    shielded_.erase(std::remove_if(shielded_.begin(), shielded_.end(),
                        [](const Shielded &entry) { return !entry.window; }),
        shielded_.end());
}

} // namespace norvessa
