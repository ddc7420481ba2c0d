/*
 * Serves marked labels an accessibility interface with the alert role, through a factory that
 * recognises them by a dynamic property, and announces one by hiding and showing it again.
 */
#include "widgets/alert_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace norvessa {

namespace {

constexpr char ALERT_PROPERTY[] = "norvessaAlert";

// Null means "not mine": Qt then asks the other installed factories, so unmarked labels keep their
// usual interface.
QAccessibleInterface *alert_factory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (!label || !label->property(ALERT_PROPERTY).toBool())
        return nullptr;
    return new QAccessibleWidget(label, QAccessible::AlertMessage);
}

} // namespace

void mark_as_alert(QLabel *label)
{
    static const bool installed = [] {
        QAccessible::installFactory(alert_factory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(ALERT_PROPERTY, true);
}

void announce_alert(QLabel *label)
{
    // Shown anew even while it shows, so that every announcement comes up.
    label->hide();
    label->show();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(label, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

} // namespace norvessa
