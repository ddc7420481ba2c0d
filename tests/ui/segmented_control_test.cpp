// The segmented control on its own: which gestures change the choice, and that `changed` is
// heard once per new choice and never for the option already current.
#include "widgets/segmented_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace norvessa;

// The steps run in order on one control, so each starts from the choice the step before it left.
// Inserting or moving a row changes what the rows after it mean.
TEST(SegmentedControl, ChangedOnlyForANewChoice)
{
    SegmentedControl control({ { QStringLiteral("a"), QStringLiteral("A") },
        { QStringLiteral("b"), QStringLiteral("B") },
        { QStringLiteral("c"), QStringLiteral("C") } });
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    ASSERT_EQ(control.current(), QStringLiteral("a"));
    // Attached after the control has settled on its first option, so the recorded signals come
    // from the steps alone.
    QSignalSpy spy(&control, &SegmentedControl::changed);

    const auto click = [&](const char *value) {
        QTest::mouseClick(control.button(QLatin1String(value)), Qt::LeftButton);
    };
    const auto key = [&](const char *value) {
        control.button(QLatin1String(value))->setFocus();
        QTest::keyClick(control.button(QLatin1String(value)), Qt::Key_Space);
    };
    // Goes through the accessibility interface, so the button changes without a mouse or key
    // event. A control that listened only to input events would miss it.
    const auto toggle = [&](const char *value) {
        QAccessibleInterface *button
            = QAccessible::queryAccessibleInterface(control.button(QLatin1String(value)));
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const struct
    {
        const char *what;
        std::function<void()> act;
        const char *current;
        QStringList heard; // the values `changed` carried, in order
    } steps[] = {
        { "click the current A", [&] { click("a"); }, "a", {} },
        { "click B", [&] { click("b"); }, "b", { "b" } },
        { "click the current B", [&] { click("b"); }, "b", {} },
        { "Space on the current B", [&] { key("b"); }, "b", {} },
        { "Space on C", [&] { key("c"); }, "c", { "c" } },
        { "toggle the current C", [&] { toggle("c"); }, "c", {} },
        { "toggle A", [&] { toggle("a"); }, "a", { "a" } },
        { "set the current A", [&] { control.set_current(QStringLiteral("a")); }, "a", {} },
        { "set B", [&] { control.set_current(QStringLiteral("b")); }, "b", { "b" } },
        { "set C quietly", [&] { control.set_current(QStringLiteral("c"), false); }, "c", {} },
        { "set no option", [&] { control.set_current(QStringLiteral("z")); }, "c", {} },
    };
    // For "click B" the row expects one signal carrying "b" and B current. For "set C quietly" it
    // expects no signal, yet C current, because `false` was passed as the second argument.
    for (const auto &step : steps) {
        // Without this, the signals of earlier steps would be counted again in this one.
        spy.clear();
        step.act();
        QStringList heard;
        for (const QList<QVariant> &signal : spy)
            heard << signal.at(0).toString();
        EXPECT_EQ(heard, step.heard) << step.what;
        EXPECT_EQ(control.current(), QLatin1String(step.current)) << step.what;
        // Checks the buttons as well as `current()`: exactly the button of the current value may
        // be checked, also after a refused value such as "z".
        for (const QString &value : control.values())
            EXPECT_EQ(control.button(value)->isChecked(), value == QLatin1String(step.current))
                << step.what << " " << value.toStdString();
    }
}

// A screen reader meets the options as radio buttons in one group, named by the label whose
// buddy the control is, the chosen one checked.
TEST(SegmentedControl, OptionsAreRadioButtonsInANamedGroup)
{
    QWidget page;
    auto *label = new QLabel(QStringLiteral("Sort"), &page);
    // In button text "&&" stands for one literal ampersand, a single "&" being a mnemonic mark, so
    // the accessible name expected below is "A&B".
    auto *control = new SegmentedControl({ { QStringLiteral("a"), QStringLiteral("A&&B") },
                                             { QStringLiteral("b"), QStringLiteral("C") } },
        &page);
    label->setBuddy(control);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Sort"));
    ASSERT_EQ(group->childCount(), 2);
    QAccessibleInterface *first = group->child(0);
    QAccessibleInterface *second = group->child(1);
    EXPECT_EQ(first->role(), QAccessible::RadioButton);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("A&B"));
    EXPECT_TRUE(first->state().checkable && first->state().checked);
    EXPECT_FALSE(second->state().checked);
    // Neither interface is fetched again afterwards, so the checks below show that both report the
    // live state of their buttons.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control->current(), QStringLiteral("b"));
    EXPECT_TRUE(second->state().checked);
    EXPECT_FALSE(first->state().checked);
    // A name set on the control itself takes precedence over the buddy label's "Sort".
    control->setAccessibleName(QStringLiteral("View"));
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("View"));
}
