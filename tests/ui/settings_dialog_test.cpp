// The settings dialog on its own, and as the window opens, places and keeps it in step.
#include "config/settings.h"
#include "dialogs/info_topics.h"
#include "dialogs/settings_dialog.h"
#include "language_test_access.h"
#include "qt_printers.h"
#include "url_capture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvessa;
using Access = LanguageTestAccess;

namespace {

// The names the language list keeps as entry data and the settings store holds, not the text
// shown: the second entry reads 日本語 but its data is "Japanese".
const QString EN = QStringLiteral("English");
const QString JA = QStringLiteral("Japanese");

// Captions come back in the fixed order Light, Dark, Aqua, so one list comparison covers all three
// buttons in either language.
QStringList theme_texts(const DemoSettingsDialog &d)
{
    QStringList texts;
    for (ThemeName theme : { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA })
        texts << d.theme_button(theme)->text();
    return texts;
}

// Joins the names of all checked buttons instead of stopping at the first. Two checked at once
// would give "LightDark" and none an empty string, so a match with a single name also proves that
// exactly one is checked.
QString checked_theme(const DemoSettingsDialog &d)
{
    QString checked;
    for (ThemeName theme : { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA }) {
        if (d.theme_button(theme)->isChecked())
            checked += value_text(theme);
    }
    return checked;
}

// A window in a known state: English, Light, 100 %, whatever an earlier test stored.
void reset_store()
{
    // The stored values outlive this object: a separate Settings() in the tests below reads back
    // what the window wrote. The tests with a window therefore call this before they build it, and
    // those that change the choices call it again at the end.
    Settings store;
    store.set_demo_language(EN);
    store.set_demo_theme(ThemeName::LIGHT);
    store.set_demo_font_scale(100);
}

} // namespace

TEST(SettingsDialog, BuiltWithItsThemeLanguageAndSnappedScale)
{
    // 95 lies between two slider steps on purpose: the slider must start at 10 and the label at
    // 100%.
    DemoSettingsDialog d(ThemeName::DARK, JA, 95);
    EXPECT_EQ(d.objectName(), u"demoSettingsDialog");
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.windowTitle(), u"設定");
    EXPECT_EQ(d.heading()->text(), u"設定");
    EXPECT_EQ(d.heading()->objectName(), u"demoSettingsHeading");
    // ASSERT rather than EXPECT, because the next lines index the list and would read past its end
    // if it were shorter.
    ASSERT_EQ(d.section_labels().size(), 3);
    EXPECT_EQ(d.section_labels()[0]->text(), u"外観");
    EXPECT_EQ(d.section_labels()[1]->text(), u"文字サイズ");
    EXPECT_EQ(d.section_labels()[2]->text(), u"言語");
    EXPECT_EQ(theme_texts(d), QStringList({ "ライト", "ダーク", "Aqua" }));
    EXPECT_EQ(d.theme_button(ThemeName::AQUA)->accessibleName(), u"Aqua 外観を使用");
    // The property stays the plain theme name while the accessible name above it is translated, so
    // code can tell the buttons apart in either language.
    EXPECT_EQ(d.theme_button(ThemeName::AQUA)->property("themeName").toString(), u"Aqua");
    EXPECT_EQ(checked_theme(d), u"Dark");
    EXPECT_EQ(d.property("settingsTheme").toString(), u"Dark");
    // The slider counts in tens of percent: 9 to 20 stands for 90% to 200%, and one slider step is
    // 10%.
    EXPECT_EQ(d.font_slider()->minimum(), 9);
    EXPECT_EQ(d.font_slider()->maximum(), 20);
    EXPECT_EQ(d.font_slider()->value(), 10);
    EXPECT_EQ(d.font_value_label()->text(), u"100%");
    EXPECT_EQ(d.font_slider()->accessibleName(), u"100%の文字サイズを使用");
    EXPECT_EQ(d.language_list()->currentData().toString(), JA);
    EXPECT_EQ(d.language_list()->itemText(0), u"English");
    EXPECT_EQ(d.language_list()->itemText(1), u"日本語");
    EXPECT_EQ(d.help_button()->text(), u"Norvessa Help を開く");
    EXPECT_EQ(d.close_button()->text(), u"閉じる");
    EXPECT_GE(d.minimumWidth(), 360);

    // The same dialog is relabelled in place, so each caption set at construction has to be
    // written again here.
    d.set_language(EN);
    EXPECT_EQ(d.windowTitle(), u"Settings");
    EXPECT_EQ(theme_texts(d), QStringList({ "Light", "Dark", "Aqua" }));
    EXPECT_EQ(d.theme_button(ThemeName::LIGHT)->accessibleName(), u"Use the Light appearance");
    EXPECT_EQ(d.font_slider()->accessibleName(), u"Use 100% text");
    EXPECT_EQ(d.help_button()->text(), u"Open Norvessa Help");
    EXPECT_EQ(d.close_button()->text(), u"Close");
    // The list's entries read the same in both languages; a language it does not know starts
    // it at the first entry.
    DemoSettingsDialog unknown(ThemeName::LIGHT, QStringLiteral("French"), 100);
    EXPECT_EQ(unknown.language_list()->currentIndex(), 0);
    // The captions fall back to English too, so they agree with the entry the list shows.
    EXPECT_EQ(unknown.windowTitle(), u"Settings");
}

TEST(SettingsDialog, SliderStepsByTenAndStaysInsideItsRange)
{
    DemoSettingsDialog d(ThemeName::DARK, EN, 100);
    d.show();
    // A std::vector: Qt 6.4 compares two empty QLists with a null memcmp.
    std::vector<int> emitted;
    QObject::connect(&d, &DemoSettingsDialog::font_scale_selected,
        [&](int percent) { emitted.push_back(percent); });
    d.font_slider()->setFocus();

    struct Step
    {
        Qt::Key key;
        int presses;
        // What font_scale_selected must send during this row, in order, one value for each press
        // that moves the slider. It is empty when the slider is already at its end.
        std::vector<int> emitted;
        // The value label after the row's last press; it also names the row when a check fails.
        const char *label;
    };
    // The rows build on each other, starting from 100%: three presses to the right reach 130, Page
    // Up adds a single step to 140, and Left goes back to 130. Page keys move by 10% just as
    // arrows do. Reordering or dropping a row changes what the later ones must expect.
    const Step steps[] = {
        { Qt::Key_Right, 3, { 110, 120, 130 }, "130%" },
        { Qt::Key_PageUp, 1, { 140 }, "140%" },
        { Qt::Key_Left, 1, { 130 }, "130%" },
        { Qt::Key_End, 1, { 200 }, "200%" },
        { Qt::Key_Right, 2, {}, "200%" }, // nothing beyond the largest scale
        { Qt::Key_Home, 1, { 90 }, "90%" },
        { Qt::Key_PageDown, 1, {}, "90%" },
    };
    for (const Step &step : steps) {
        // Emptied for each row, so the comparison sees only the signals of this row's presses.
        emitted.clear();
        for (int i = 0; i < step.presses; ++i)
            QTest::keyClick(d.font_slider(), step.key);
        EXPECT_EQ(emitted, step.emitted) << step.label;
        EXPECT_EQ(d.font_value_label()->text(), QString::fromLatin1(step.label));
    }
    // The accessible name follows at the next relabelling, not on each move.
    EXPECT_EQ(d.font_slider()->accessibleName(), u"Use 100% text");
    // English is already the language, yet the call must still rewrite the name, which now picks
    // up the 90% that Home left.
    d.set_language(EN);
    EXPECT_EQ(d.font_slider()->accessibleName(), u"Use 90% text");

    // Set from outside: snapped and clamped, and never sent back out.
    emitted.clear();
    // Values exactly halfway go to the even step: 95 is 9.5 steps and becomes 10, but 105 is 10.5
    // and also becomes 10, and 125 gives 12. Others go to the nearest step, so 126 gives 13. The
    // result is then held to 9 to 20: 84 rounds to 8 and is raised to 90%, and 206 rounds to 21
    // and is lowered to 200%.
    const std::pair<int, int> outside[] = { { 95, 100 }, { 105, 100 }, { 125, 120 }, { 126, 130 },
        { 84, 90 }, { 206, 200 }, { 1000, 200 }, { -5, 90 }, { 150, 150 } };
    for (const auto &[given, shown] : outside) {
        d.set_font_scale(given);
        EXPECT_EQ(d.font_slider()->value() * 10, shown) << given;
        EXPECT_EQ(d.font_value_label()->text(), QString::number(shown) + u'%') << given;
    }
    // Checked once after all nine calls. If a value set from outside were sent back out, the
    // window and the dialog could keep answering each other.
    EXPECT_TRUE(emitted.empty());
}

TEST(SettingsDialog, ThemeButtonsLanguageListAndHelpSendTheirChoice)
{
    DemoSettingsDialog d(ThemeName::LIGHT, EN, 100);
    d.show();
    QList<ThemeName> themes;
    QStringList languages;
    QObject::connect(
        &d, &DemoSettingsDialog::theme_selected, [&](ThemeName theme) { themes << theme; });
    QObject::connect(&d, &DemoSettingsDialog::language_selected,
        [&](const QString &language) { languages << language; });

    // Also the button already checked tells the window.
    QTest::mouseClick(d.theme_button(ThemeName::LIGHT), Qt::LeftButton);
    QTest::mouseClick(d.theme_button(ThemeName::AQUA), Qt::LeftButton);
    EXPECT_EQ(themes, QList<ThemeName>({ ThemeName::LIGHT, ThemeName::AQUA }));
    EXPECT_EQ(checked_theme(d), u"Aqua");

    d.language_list()->setCurrentIndex(1);
    d.select_language_entry(JA); // already there: nothing more
    d.select_language_entry(EN);
    // Three calls but two signals, each carrying the entry's data and not its shown text.
    EXPECT_EQ(languages, QStringList({ "Japanese", "English" }));

    // Created before the click, since take() returns the addresses opened in the meantime.
    test::UrlCapture browser;
    QTest::mouseClick(d.help_button(), Qt::LeftButton);
    // Comparing the whole list also shows that one click opens the address just once.
    EXPECT_EQ(browser.take(), QStringList { HELP_BASE_URL });
    EXPECT_TRUE(d.isVisible());
}

// A screen reader meets the three themes as radio buttons of one group named by the section
// above them, in both languages, the current theme checked.
TEST(SettingsDialog, ThemeButtonsAreRadioButtonsOfTheThemeGroup)
{
    for (const auto &[language, name] : { std::pair { EN, QStringLiteral("Appearance") },
             std::pair { JA, QStringLiteral("外観") } }) {
        DemoSettingsDialog d(ThemeName::DARK, language, 100);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QAccessibleInterface *dark
            = QAccessible::queryAccessibleInterface(d.theme_button(ThemeName::DARK));
        ASSERT_TRUE(dark && dark->parent());
        // The group is reached from the button upwards, the way a screen reader finds the context
        // of a control it has landed on.
        QAccessibleInterface *group = dark->parent();
        EXPECT_EQ(group->role(), QAccessible::Grouping);
        EXPECT_EQ(group->text(QAccessible::Name), name);
        ASSERT_EQ(group->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(group->child(i)->role(), QAccessible::RadioButton);
            // Qt keeps one accessible interface per object, so comparing pointers is enough to
            // recognise the Dark button. The check fails if Dark is unchecked and also if another
            // button is checked.
            EXPECT_EQ(group->child(i)->state().checked, group->child(i) == dark);
        }
    }
}

// What each theme paints: the dialog's own fill, and the language pop-up's fill (Aqua keeps the
// dark pop-up).
TEST(SettingsDialog, ThemesRecolourTheDialogAndItsPopup)
{
    DemoSettingsDialog d(ThemeName::DARK, EN, 100);
    // A fixed size keeps the pixel sampled below at the same place in the layout for every theme.
    d.resize(400, 320);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    struct Case
    {
        ThemeName theme;
        const char *fill;
        const char *popup_fill;
    };
    // The dialog starts Dark, so the first row is already a change. Dark comes back after Light,
    // and Aqua a second time after Dark, so a colour left over from the theme before would show
    // up.
    const Case cases[] = {
        { ThemeName::AQUA, "#073c78", "#202126" },
        { ThemeName::LIGHT, "#ffffff", "#ffffff" },
        { ThemeName::DARK, "#2a2b31", "#202126" },
        { ThemeName::AQUA, "#073c78", "#202126" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(value_text(c.theme).toStdString());
        d.set_theme(c.theme);
        EXPECT_EQ(d.property("settingsTheme").toString(), value_text(c.theme));
        EXPECT_EQ(checked_theme(d), value_text(c.theme));
        const QImage picture = d.grab().toImage();
        // Six pixels in from the left edge at half height, where the dialog's bare background has
        // to show and no control may reach.
        EXPECT_EQ(picture.pixelColor(6, picture.height() / 2).name(), QString::fromLatin1(c.fill));

        // The pop-up is opened for the grab and closed again before the next theme is set, so each
        // picture shows a pop-up opened under the current theme.
        d.language_list()->showPopup();
        QAbstractItemView *view = d.language_list()->view();
        const QImage popup = view->grab().toImage();
        d.language_list()->hidePopup();
        ASSERT_FALSE(popup.isNull());
        // Taken near the lower right corner, away from the start of the entries' text, so that the
        // sample is plain fill.
        EXPECT_EQ(popup.pixelColor(popup.width() - 4, popup.height() - 4).name(),
            QString::fromLatin1(c.popup_fill));
    }
}

TEST(SettingsDialog, WindowWiresEveryChoiceAndKeepsOneDialog)
{
    reset_store();
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.settings_button, Qt::LeftButton);
    // A QPointer turns null when the dialog is destroyed, which the check after closing relies on;
    // a plain pointer would be left dangling.
    QPointer<DemoSettingsDialog> d = Access::settings_dialog(w);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->parentWidget(), &w);
    EXPECT_EQ(checked_theme(*d), u"Light");
    EXPECT_EQ(d->font_value_label()->text(), u"100%");

    // The dialog's language list switches the window; the window's rail switches the dialog.
    d->language_list()->setCurrentIndex(1);
    EXPECT_EQ(w.language(), JA);
    EXPECT_EQ(Settings().demo_language(), JA);
    EXPECT_TRUE(w.japanese_button->isChecked());
    EXPECT_FALSE(w.english_button->isChecked());
    EXPECT_EQ(d->windowTitle(), u"設定");
    // The other direction: the press starts in the window, and the open dialog must follow in its
    // list, title and captions.
    QTest::mouseClick(w.english_button, Qt::LeftButton);
    EXPECT_EQ(w.language(), EN);
    EXPECT_EQ(d->language_list()->currentData().toString(), EN);
    EXPECT_EQ(d->windowTitle(), u"Settings");
    EXPECT_EQ(theme_texts(*d), QStringList({ "Light", "Dark", "Aqua" }));
    QTest::mouseClick(w.japanese_button, Qt::LeftButton);
    EXPECT_EQ(d->language_list()->currentData().toString(), JA);
    EXPECT_EQ(theme_texts(*d), QStringList({ "ライト", "ダーク", "Aqua" }));

    QTest::mouseClick(d->theme_button(ThemeName::DARK), Qt::LeftButton);
    EXPECT_EQ(Settings().demo_theme(), ThemeName::DARK);
    EXPECT_EQ(w.property("demoTheme").toString(), u"Dark");
    EXPECT_EQ(d->property("settingsTheme").toString(), u"Dark");

    d->font_slider()->setFocus();
    QTest::keyClick(d->font_slider(), Qt::Key_Right);
    // Two presses from 100% give 120%, and the window, the store and the dialog's label must all
    // agree on it.
    QTest::keyClick(d->font_slider(), Qt::Key_Right);
    EXPECT_EQ(w.font_scale(), 120);
    EXPECT_EQ(Settings().demo_font_scale(), 120);
    EXPECT_EQ(d->font_value_label()->text(), u"120%");

    // A second press brings the same dialog forward.
    QTest::mouseClick(w.settings_button, Qt::LeftButton);
    EXPECT_EQ(Access::settings_dialog(w), d.data());
    // The same pointer alone would not rule out a second dialog left as a child of the window, so
    // the children are counted too.
    EXPECT_EQ(w.findChildren<DemoSettingsDialog *>().size(), 1);

    // Closed, it is forgotten; the next one is built in step with the window.
    d->reject();
    // The window drops its pointer at once, while the dialog itself lives until its deferred
    // deletion is handled.
    EXPECT_EQ(Access::settings_dialog(w), nullptr);
    // No event loop runs between these lines, so the pending deletion is carried out by hand;
    // without this the dialog would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    Access::open_settings(w);
    DemoSettingsDialog *again = Access::settings_dialog(w);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(checked_theme(*again), u"Dark");
    EXPECT_EQ(again->font_value_label()->text(), u"120%");
    EXPECT_EQ(again->language_list()->currentData().toString(), JA);
    EXPECT_EQ(again->windowTitle(), u"設定");
    again->reject();
    // This test leaves Japanese, Dark and 120% in the store, which later tests would otherwise
    // inherit.
    reset_store();
}

TEST(SettingsDialog, PlacedOverTheWindowInsideTheScreenAndRememberedWhenClosed)
{
    reset_store();
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Moved before the dialog opens, because the default place is counted from the window's
    // position.
    w.move(0, 0);
    Access::open_settings(w);
    DemoSettingsDialog *d = Access::settings_dialog(w);
    ASSERT_NE(d, nullptr);
    const QRect area = d->screen()->availableGeometry();
    // The frame size includes the title bar and borders the platform adds; clamping with the bare
    // dialog size would let those stick out.
    const QSize frame = d->frameGeometry().size();
    // The cases below need room to move in: with a frame as large as the area, the left and right
    // limits would coincide.
    ASSERT_LT(frame.width(), area.width());
    ASSERT_LT(frame.height(), area.height());

    // Clamping: the whole frame ends inside the available area.
    const int right = area.right() - frame.width() + 1;
    const int bottom = area.bottom() - frame.height() + 1;
    // Each pair is a wished position and the clamped one. In order: well inside and unchanged,
    // past the top left corner, far past the bottom right, one pixel too far right with y
    // untouched, and exactly on the limit.
    const std::pair<QPoint, QPoint> clamps[] = {
        { QPoint(area.left() + 10, area.top() + 20), QPoint(area.left() + 10, area.top() + 20) },
        { QPoint(area.left() - 50, area.top() - 70), QPoint(area.left(), area.top()) },
        { QPoint(area.right() + 500, area.bottom() + 1), QPoint(right, bottom) },
        { QPoint(right + 1, area.top() + 5), QPoint(right, area.top() + 5) },
        { QPoint(right, bottom), QPoint(right, bottom) },
    };
    for (const auto &[given, expected] : clamps)
        EXPECT_EQ(Access::clamp_to_screen(w, d, given), expected) << given.x() << "," << given.y();

    // First opening: centred across the window, a little above its middle, then clamped.
    const QPoint centred = w.mapToGlobal(QPoint(std::max(0, (w.width() - d->width()) / 2),
        std::max(0, int((w.height() - d->height()) * 0.32))));
    EXPECT_EQ(Access::default_settings_pos(w, d), centred);
    EXPECT_EQ(d->pos(), Access::clamp_to_screen(w, d, centred));
    EXPECT_FALSE(Access::remembered_settings_pos(w));

    // Pressed again while open: back to the default place, since nothing was remembered yet.
    d->move(area.left() + 3, area.top() + 4);
    // Opening while the dialog is already up places it again, so the move just above is undone.
    Access::open_settings(w);
    EXPECT_EQ(d->pos(), Access::clamp_to_screen(w, d, centred));

    // Closed where the user left it; reopened there, in screen terms, after the window moved.
    const QPoint left_at(area.left() + 12, area.top() + 9);
    d->move(left_at);
    d->reject();
    ASSERT_TRUE(Access::remembered_settings_pos(w));
    EXPECT_EQ(*Access::remembered_settings_pos(w), left_at);
    // With the window moved, a place remembered relative to it would come out somewhere else.
    w.move(40, 30);
    Access::open_settings(w);
    DemoSettingsDialog *reopened = Access::settings_dialog(w);
    ASSERT_NE(reopened, nullptr);
    // The old pointer is only compared, never followed: after reject() its dialog is due for
    // deletion.
    EXPECT_NE(reopened, d);
    EXPECT_EQ(reopened->pos(), left_at);

    // Left partly outside the screen, it comes back fully inside.
    reopened->move(area.right() - 20, area.bottom() - 10);
    reopened->reject();
    Access::open_settings(w);
    DemoSettingsDialog *inside = Access::settings_dialog(w);
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(area.contains(inside->frameGeometry()))
        << inside->frameGeometry().x() << "," << inside->frameGeometry().y();
    inside->reject();
}

// Changes the window applies from elsewhere reach the open dialog without echoing back.
TEST(SettingsDialog, OpenDialogFollowsTheWindowsThemeAndScale)
{
    reset_store();
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Access::open_settings(w);
    DemoSettingsDialog *d = Access::settings_dialog(w);
    ASSERT_NE(d, nullptr);
    // One counter serves both signals, since neither may fire while the window is the one making
    // the change.
    int echoes = 0;
    QObject::connect(d, &DemoSettingsDialog::font_scale_selected, [&] { ++echoes; });
    QObject::connect(d, &DemoSettingsDialog::theme_selected, [&] { ++echoes; });

    // The window is given 126, but the dialog shows the nearest step: slider 13, label 130%.
    w.set_font_scale(126);
    EXPECT_EQ(d->font_value_label()->text(), u"130%");
    EXPECT_EQ(d->font_slider()->value(), 13);
    w.set_theme(ThemeName::AQUA);
    EXPECT_EQ(d->property("settingsTheme").toString(), u"Aqua");
    EXPECT_EQ(checked_theme(*d), u"Aqua");
    EXPECT_EQ(echoes, 0);
    d->reject();
    reset_store();
}

// A screen reader works every control through its accessible action; each must do what a click
// does, through to the window: the theme applied and stored, the scale and language switched,
// the help opened.
TEST(SettingsDialog, EveryControlDoesThroughItsAccessibleActionWhatAClickDoes)
{
    reset_store();
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.settings_button, Qt::LeftButton);
    QPointer<DemoSettingsDialog> d = Access::settings_dialog(w);
    ASSERT_TRUE(d);
    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only
    // this lambda, so the checks after the call still run and fail on their own.
    auto act = [](QWidget *widget, const QString &action) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(face && face->actionInterface()) << widget->metaObject()->className();
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(action))
            << face->actionInterface()->actionNames().join(u' ').toStdString();
        face->actionInterface()->doAction(action);
        QTest::qWait(200); // a press is an animated click
    };

    // The store starts at Light, so beginning with Aqua and ending with Light makes every round a
    // real change of theme.
    for (const ThemeName theme : { ThemeName::AQUA, ThemeName::DARK, ThemeName::LIGHT }) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(d->theme_button(theme));
        ASSERT_TRUE(face && face->actionInterface());
        for (const QString &action : face->actionInterface()->actionNames()) {
            // Setting the focus chooses nothing, so the theme checks below would not hold after
            // it.
            if (action == QAccessibleActionInterface::setFocusAction())
                continue;
            act(d->theme_button(theme), action);
            EXPECT_EQ(Settings().demo_theme(), theme) << action.toStdString();
            EXPECT_EQ(d->theme(), theme) << action.toStdString();
            EXPECT_EQ(checked_theme(*d), value_text(theme));
        }
    }

    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(d->font_slider());
    ASSERT_TRUE(slider && slider->valueInterface());
    // The accessible value is in the slider's own steps, so 15 means 150%.
    slider->valueInterface()->setCurrentValue(15);
    EXPECT_EQ(Settings().demo_font_scale(), 150);
    EXPECT_EQ(d->font_value_label()->text(), u"150%");
    slider->valueInterface()->setCurrentValue(10);
    EXPECT_EQ(Settings().demo_font_scale(), 100);

    // The list's entries are chosen by selecting them.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(d->language_list());
    // The closed list is expected to expose a single child that holds the entries, so the rows are
    // found one level further down.
    ASSERT_TRUE(list && list->childCount() == 1);
    QAccessibleInterface *entries = list->child(0);
    ASSERT_EQ(entries->childCount(), 2);
    // Japanese comes first because English is current; each toggle then has to switch the
    // language, and the loop ends in English again.
    for (const auto &[row, language] : { std::pair { 1, JA }, std::pair { 0, EN } }) {
        QAccessibleInterface *entry = entries->child(row);
        ASSERT_TRUE(entry && entry->actionInterface());
        entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(w.language(), language);
        EXPECT_EQ(Settings().demo_language(), language);
        EXPECT_EQ(d->language_list()->currentData().toString(), language);
    }
    // Inside the open pop-up too Toggle commits and closes it; the arrow keys there only move.
    d->language_list()->showPopup();
    QAbstractItemView *popup = d->language_list()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(w.language(), EN);
    // Puts the highlight back on the English row that is still in use, before the loop acts on the
    // open pop-up.
    QTest::keyClick(popup, Qt::Key_Up);
    for (const auto &[row, language] : { std::pair { 1, JA }, std::pair { 0, EN } }) {
        // The first round finds the pop-up still open from the key presses. Toggle closes it, so
        // the second round has to open it again.
        if (!popup->isVisible())
            d->language_list()->showPopup();
        QAccessibleInterface *open_entries = QAccessible::queryAccessibleInterface(popup);
        ASSERT_TRUE(open_entries && open_entries->childCount() == 2);
        QAccessibleInterface *entry = open_entries->child(row);
        ASSERT_TRUE(entry && entry->actionInterface());
        entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(w.language(), language);
        EXPECT_EQ(d->language_list()->currentData().toString(), language);
        // The pop-up may need some turns of the event loop to close, so this waits instead of
        // looking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    }

    test::UrlCapture browser;
    act(d->help_button(), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(browser.take(), QStringList { HELP_BASE_URL });
    reset_store();
}

// The first opening's place, worked out by hand for a few windows and dialog sizes on the test
// screen (800 × 800): centred across the window, 0.32 of the spare height down, then clamped so
// that the whole dialog stays on the screen. An unclamped coordinate is counted from the
// window's top left corner on the screen (the platform may add a frame), a clamped one is where
// the screen's edge puts it.
TEST(SettingsDialog, DefaultPlaceForWindowAndDialogSizes)
{
    reset_store();
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The table's numbers hold only for this screen, so any other one ends the test here rather
    // than failing row by row.
    ASSERT_EQ(w.screen()->availableGeometry(), QRect(0, 0, 800, 800));
    struct Coordinate
    {
        int value;
        bool at_screen_edge;
    };
    // Row 1: (1060 - 420) / 2 = 320 across, and (720 - 380) * 0.32 = 108.8, cut to 108, down. Row
    // 2: 100 + 450 = 550 is past the limit 800 - 300, so x is 500. Row 5: 500 + 134 = 634 is held
    // at 800 - 300 = 500. In the sixth row the dialog is larger than the screen, the limits turn
    // negative, and the left and top edges win.
    const struct
    {
        QRect window;
        QSize dialog;
        Coordinate x, y;
    } cases[] = {
        { QRect(0, 0, 1060, 720), QSize(420, 380), { 320, false }, { 108, false } },
        { QRect(100, 50, 1200, 800), QSize(300, 250), { 500, true }, { 176, false } },
        { QRect(-200, -100, 1060, 720), QSize(420, 380), { 320, false }, { 108, false } },
        { QRect(-400, -300, 1060, 720), QSize(500, 200), { 0, true }, { 0, true } },
        { QRect(0, 500, 1060, 720), QSize(400, 300), { 330, false }, { 500, true } },
        { QRect(0, 0, 1400, 900), QSize(900, 850), { 0, true }, { 0, true } }, // larger
        { QRect(0, 0, 1060, 720), QSize(850, 100), { 0, true }, { 198, false } }, // wider
    };
    for (const auto &c : cases) {
        w.setGeometry(c.window);
        // Lets the platform apply the new geometry before the size and the origin are read.
        QCoreApplication::processEvents();
        // A platform that refused the size would make the worked numbers wrong.
        ASSERT_EQ(w.size(), c.window.size());
        // Read back from the window rather than taken from the row, so a frame that shifts the
        // contents is already counted in.
        const QPoint origin = w.mapToGlobal(QPoint(0, 0));
        const QPoint expected(c.x.value + (c.x.at_screen_edge ? 0 : origin.x()),
            c.y.value + (c.y.at_screen_edge ? 0 : origin.y()));
        // A plain widget of the row's size stands for the dialog, since only its size and the
        // window matter here, and the real dialog has a minimum width of its own.
        QWidget dialog;
        dialog.setFixedSize(c.dialog);
        EXPECT_EQ(
            Access::clamp_to_screen(w, &dialog, Access::default_settings_pos(w, &dialog)), expected)
            << c.window.x() << "," << c.window.y() << " " << c.dialog.width() << "x"
            << c.dialog.height();
    }
}
