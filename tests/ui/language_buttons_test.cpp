// The EN and JA buttons switch the language whichever way they are pressed: by the mouse, or
// through the accessible action a screen reader uses, which toggles without clicking.
#include "config/settings.h"
#include "qt_printers.h"
#include "window/demo_window.h"

#include <QAccessible>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

enum class Route { Mouse, AccessibleAction };

void press(QToolButton *button, Route route)
{
    if (route == Route::Mouse) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(toggle));
    iface->actionInterface()->doAction(toggle);
}

// The language in force, as stored and as the window carries it, and which buttons are
// checked, also as a screen reader reads them.
QString language_state(DemoWindow &w)
{
    auto checked = [](QToolButton *button) {
        const bool accessible = QAccessible::queryAccessibleInterface(button)->state().checked;
        EXPECT_EQ(accessible, button->isChecked());
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    };
    return Settings().demo_language() + u' ' + w.property("demoLanguage").toString() + u' '
        + checked(w.english_button) + u' ' + checked(w.japanese_button);
}

} // namespace

TEST(LanguageButtons, EitherRouteSwitchesAndKeepsExactlyOneChecked)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString english = QStringLiteral("English English on off");
    const QString japanese = QStringLiteral("Japanese Japanese off on");
    ASSERT_EQ(language_state(w), english);

    struct Step
    {
        Route route;
        bool japanese_button;
        QString expected;
    };
    const Step steps[] = {
        { Route::AccessibleAction, true, japanese },
        { Route::AccessibleAction, true, japanese }, // the active language stays checked
        { Route::AccessibleAction, false, english },
        { Route::Mouse, true, japanese },
        { Route::Mouse, true, japanese },
        { Route::Mouse, false, english },
        { Route::Mouse, false, english },
        { Route::AccessibleAction, false, english },
    };
    int index = 0;
    for (const Step &step : steps) {
        press(step.japanese_button ? w.japanese_button : w.english_button, step.route);
        EXPECT_EQ(language_state(w), step.expected) << "step " << index;
        ++index;
    }
}
