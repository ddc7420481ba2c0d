/*
 * Presents marked buttons to assistive technology as radio buttons and marked containers as
 * groupings. Marking installs one shared factory, sets a dynamic property on the widget and then
 * discards an interface that already exists with another role. When Qt next needs an interface,
 * the factory reads the property to choose which kind to build. The property has to be set before
 * that look-up, or the interface would again be built without the mark.
 */
#include "widgets/exclusive_options.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace norvessa {

namespace {

const char *const OPTION_PROPERTY = "exclusiveOption";
const char *const GROUP_PROPERTY = "optionGroup";

class OptionAccessible : public QAccessibleWidget
{
public:
    explicit OptionAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    { }

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        // An explicit accessible name takes precedence. Otherwise the button's text loses its
        // mnemonic marks: "&Save && close" becomes "Save & close", the doubled ampersand being
        // parked as \x01 while single ones are removed.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString shown = button()->text();
            return shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                .remove(u'&')
                .replace(u'\x01', u'&');
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        // Toggle too, as screen readers send it to what was a check box: either chooses the
        // option, and neither unchooses the chosen one.
        return widget()->isEnabled() ? QStringList { pressAction(), toggleAction() }
                                     : QStringList {};
    }
    void doAction(const QString &name) override
    {
        // click() goes the way of a user's click, so the button's own signals and group rules
        // apply. Enabled is tested again because the button may have been disabled since the
        // action names were read.
        if ((name == pressAction() || name == toggleAction()) && widget()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *exclusive_options_factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(OPTION_PROPERTY).toBool()) {
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            return new OptionAccessible(button);
    }
    if (object->property(GROUP_PROPERTY).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

void install_factory()
{
    static const bool installed = [] {
        QAccessible::installFactory(exclusive_options_factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// An interface made before the mark (an accessibility event while the widget was being set up)
// is dropped, so that the next look-up meets the marked one.
void drop_unmarked_interface(QWidget *widget, QAccessible::Role role)
{
    if (!QAccessible::isActive())
        return;
    // The query builds an interface if none exists yet; that one comes from the factory with the
    // right role already and is kept.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void mark_exclusive_option(QAbstractButton *button)
{
    install_factory();
    button->setProperty(OPTION_PROPERTY, true);
    drop_unmarked_interface(button, QAccessible::RadioButton);
}

void mark_option_group(QWidget *group)
{
    install_factory();
    group->setProperty(GROUP_PROPERTY, true);
    drop_unmarked_interface(group, QAccessible::Grouping);
}

} // namespace norvessa
