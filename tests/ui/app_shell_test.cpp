/*
 * Tests the process environment set-up, the application object's identity, theme and font, display
 * scaling, the item-view style and the Return key rule. Most of the tests work on the running
 * application object, which they reach through Qt's global instance. That object, the environment
 * and the settings store are shared by tests run in one process, so a test that changes the
 * variables, theme or ratio puts them back. The key tests use a fixture with a real dialog that
 * counts the clicks on each button.
 */
#include "app/display_ratio.h"
#include "app/no_double_hover_style.h"
#include "app/process_environment.h"
#include "app/spectro_app.h"
#include "config/settings.h"
#include "qt_printers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

SpectroApp &app()
{
    // The cast is unchecked: the test program's main must have built a SpectroApp, not a plain
    // application object, before a test calls this.
    return *static_cast<SpectroApp *>(QCoreApplication::instance());
}

// Sets or removes a variable for one test and puts the old state back afterwards.
class ScopedVariable
{
public:
    // Build it before the test changes the variable. Presence is recorded apart from the value
    // because qgetenv returns an empty array both for an unset variable and for one set to
    // nothing.
    explicit ScopedVariable(const char *name)
        : name_(name)
        , was_set_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name))
    { }
    ~ScopedVariable()
    {
        if (was_set_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char *name_;
    bool was_set_;
    QByteArray old_;
};

} // namespace

TEST(ProcessEnvironment, SetsOnlyAbsentVariables)
{
    const char *thread_variables[] = { "OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS",
        "VECLIB_MAXIMUM_THREADS", "NUMEXPR_NUM_THREADS" };
    // Held by pointer so that a growing vector moves pointers. Copying the guards themselves would
    // run extra destructors, each writing to the environment.
    std::vector<std::unique_ptr<ScopedVariable>> saved;
    for (const char *name : thread_variables)
        saved.push_back(std::make_unique<ScopedVariable>(name));
    ScopedVariable platform("QT_QPA_PLATFORM");

    // Covers three starting states: a value, an empty value and no variable. The first two must
    // survive the call, and only the absent ones get a default.
    qputenv("OMP_NUM_THREADS", "4");
    qputenv("OPENBLAS_NUM_THREADS", "");
    qunsetenv("MKL_NUM_THREADS");
    qunsetenv("VECLIB_MAXIMUM_THREADS");
    qunsetenv("NUMEXPR_NUM_THREADS");
    qunsetenv("QT_QPA_PLATFORM");
    prepare_process_environment();

    EXPECT_EQ(qgetenv("OMP_NUM_THREADS"), QByteArray("4"));
    // Presence needs its own check, since the comparison with an empty value on the next line
    // would also pass for an unset variable.
    EXPECT_TRUE(qEnvironmentVariableIsSet("OPENBLAS_NUM_THREADS"));
    EXPECT_EQ(qgetenv("OPENBLAS_NUM_THREADS"), QByteArray(""));
    EXPECT_EQ(qgetenv("MKL_NUM_THREADS"), QByteArray("1"));
    EXPECT_EQ(qgetenv("VECLIB_MAXIMUM_THREADS"), QByteArray("1"));
    EXPECT_EQ(qgetenv("NUMEXPR_NUM_THREADS"), QByteArray("1"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));

    // The same call that filled in a platform above must now keep the one already chosen.
    qputenv("QT_QPA_PLATFORM", "wayland");
    prepare_process_environment();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
}

TEST(SpectroApp, IdentityStyleAndStoredTheme)
{
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Norvessa"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Norvessa"));
    NoDoubleHoverStyle *style = app().proxy_style();
    ASSERT_NE(style, nullptr);
    // With the application sheet installed, Qt's sheet style draws through the proxy.
    EXPECT_TRUE(QApplication::style() == style
        || QApplication::style()->inherits("QStyleSheetStyle"));
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_DOUBLE_EQ(app().display_ratio(), 1.0);
    // The constructor wrote back the theme it read from the empty store.
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, ORG_NAME, APP_NAME)
                  .value("appearance/theme")
                  .toString(),
        QStringLiteral("Aqua"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Calibri"));
    EXPECT_EQ(QApplication::font().pointSize(), 10);
}

TEST(SpectroApp, ApplyThemeStoresItAndSignals)
{
    // The spy counts from here on and is never cleared, so the expected counts run 1, then 2.
    QSignalSpy spy(&app(), &SpectroApp::theme_changed);
    app().apply_theme(ThemeName::DARK);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Settings().theme(), ThemeName::DARK);
    // Gives the second signal and also keeps the dark theme from leaking into later tests, which
    // share the application object.
    app().apply_theme(ThemeName::AQUA);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(Settings().theme(), ThemeName::AQUA);
}

TEST(SpectroApp, ApplicationFontRoundsHalfToEven)
{
    struct Case
    {
        int text_size;
        int display_scale;
        int points;
    };
    // The ties go both ways: 10 pt at 125 % is 12.5 and drops to 12, while 9 pt at 150 % is 13.5
    // and rises to 14. Neither rounding halves up nor cutting off fractions would pass every row.
    const Case cases[] = {
        { 10, 125, 12 }, // 12.5
        { 10, 115, 12 }, // 11.5
        { 10, 100, 10 }, { 9, 150, 14 }, // 13.5
        { 11, 150, 16 }, // 16.5
        { 10, 90, 9 }, { 12, 110, 13 }, // 13.2
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            SpectroApp::application_point_size(c.text_size, c.display_scale / 100.0), c.points)
            << c.text_size << " pt at " << c.display_scale << " %";
}

// Widget sizes and widget sheets at the display ratios a user picks: whole lengths rounded half
// to even (never cut down), sheet lengths with their fractions kept to a tenth of a pixel.
TEST(DisplayRatio, LengthsAndSheetsFollowTheRatio)
{
    struct Case
    {
        double ratio;
        int pixels, shown;
        const char *sheet, *shown_sheet;
    };
    // The two roundings differ on ties. As a whole length, 3 px at 1.5 is 4.5 and becomes 4, the
    // even neighbour; in a sheet, 1.5px at 1.5 is 2.25 and becomes 2.3. A whole result is written
    // without a fraction (3px), and numbers without the px unit, such as gradient stops and
    // colours, stay as they are.
    const Case cases[] = {
        { 1.25, 6, 8, "border: 1.5px solid", "border: 1.9px solid" }, // 7.5, 1.875
        { 1.25, 7, 9, "font-size: 18px;", "font-size: 22.5px;" }, // 8.75
        { 1.25, 2, 2, "font-size: 12.5px;", "font-size: 15.6px;" }, // 2.5, 15.625
        { 1.25, 1, 1, "padding: 0px 3px", "padding: 0px 3.8px" }, // 1.25, 3.75
        { 1.5, 3, 4, "border: 1.5px solid", "border: 2.3px solid" }, // 4.5, 2.25
        { 1.5, 5, 8, "font-size: 13px;", "font-size: 19.5px;" }, // 7.5
        { 1.5, 7, 10, "margin: 2px 0.5px;", "margin: 3px 0.8px;" }, // 10.5, 0.75
        { 1.5, 1, 2, "stop:0.75 rgba(0,0,0,64)", "stop:0.75 rgba(0,0,0,64)" }, // 1.5
        { 2.0, 7, 14, "border: 1.5px solid", "border: 3px solid" },
        { 2.0, 22, 44, "width: 0.25px;", "width: 0.5px;" },
    };
    // The ratio belongs to the shared application object, so a destructor resets it however the
    // test ends.
    struct Restore
    {
        ~Restore() { app().set_display_ratio(1.0); }
    } restore;
    for (const Case &c : cases) {
        // Must come first in each round: the two functions below take no ratio and follow the
        // application's current one.
        app().set_display_ratio(c.ratio);
        EXPECT_EQ(display_px(c.pixels), c.shown) << c.pixels << " px at " << c.ratio;
        EXPECT_EQ(display_sheet(QString::fromUtf8(c.sheet)), QString::fromUtf8(c.shown_sheet))
            << c.sheet << " at " << c.ratio;
    }
}

TEST(NoDoubleHoverStyle, LeavesItemBackgroundsToTheStylesheet)
{
    // Draws one element on a white image as a selected, hovered item, the state in which a style
    // would normally paint a highlight.
    const auto painted = [](QStyle *style, QStyle::PrimitiveElement element) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_MouseOver;
        option.showDecorationSelected = true;
        QPainter painter(&image);
        style->drawPrimitive(element, &option, &painter);
        // Painting must end before the image is returned, because the painter's own destructor
        // runs only after the return value is made.
        painter.end();
        return image;
    };
    QImage blank(40, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    NoDoubleHoverStyle ours;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (auto element : { QStyle::PE_PanelItemViewItem, QStyle::PE_PanelItemViewRow }) {
        EXPECT_EQ(painted(&ours, element), blank);
    }
    // The control: plain Fusion does paint with these options, so the blank results above come
    // from our style and not from options that draw nothing.
    EXPECT_NE(painted(fusion.get(), QStyle::PE_PanelItemViewItem), blank);
    EXPECT_EQ(painted(&ours, QStyle::PE_FrameFocusRect).size(), blank.size());
}

// A dialog whose default button is not the focused one: without the application's rule the
// dialog would click its default button on Return.
class ReturnKeyRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&dialog);
        default_button = new QPushButton(QStringLiteral("Default"), &dialog);
        default_button->setDefault(true);
        focused_button = new QPushButton(QStringLiteral("Other"), &dialog);
        // An auto-default button would become the dialog's default on taking focus. Turning that
        // off keeps the default and the focused button apart.
        focused_button->setAutoDefault(false);
        tool_button = new QToolButton(&dialog);
        list = new QListWidget(&dialog);
        list->addItem(QStringLiteral("item"));
        for (QWidget *w :
            std::initializer_list<QWidget *> { default_button, focused_button, tool_button, list })
            layout->addWidget(w);
        QObject::connect(default_button, &QPushButton::clicked, [this] { ++default_clicks; });
        QObject::connect(focused_button, &QPushButton::clicked, [this] { ++focused_clicks; });
        QObject::connect(tool_button, &QToolButton::clicked, [this] { ++tool_clicks; });
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus needs an active window. If this fails, GoogleTest does not run the test
        // body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    void focus(QWidget *widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(widget->hasFocus());
    }

    // Parent of the widgets below, so it deletes them; the pointers own nothing.
    QDialog dialog;
    QPushButton *default_button = nullptr;
    QPushButton *focused_button = nullptr;
    QToolButton *tool_button = nullptr;
    QListWidget *list = nullptr;
    // The counters add up within a test and start at zero in the next, since each test gets a new
    // fixture object.
    int default_clicks = 0;
    int focused_clicks = 0;
    int tool_clicks = 0;
};

TEST_F(ReturnKeyRule, ReturnAndEnterClickTheFocusedPushButton)
{
    focus(focused_button);
    QTest::keyClick(focused_button, Qt::Key_Return);
    EXPECT_EQ(focused_clicks, 1);
    QTest::keyClick(focused_button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focused_clicks, 2);
    // Auto-repeat clicks again, once per key press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    // Delivered at once and with no release event, so the press alone has to click.
    QApplication::sendEvent(focused_button, &repeat);
    EXPECT_EQ(focused_clicks, 3);
    // Shows that none of the three presses also reached the dialog's default button.
    EXPECT_EQ(default_clicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ReturnKeyRule, OtherWidgetsAndKeysAreLeftAlone)
{
    focus(focused_button);
    QTest::keyClick(focused_button, Qt::Key_Space);
    EXPECT_EQ(focused_clicks, 1); // the button's own Space handling, not doubled
    QTest::keyClick(focused_button, Qt::Key_A);
    EXPECT_EQ(focused_clicks, 1);

    focus(tool_button);
    // The tool button leaves the key unhandled, so it travels up to the dialog, which clicks its
    // default button.
    QTest::keyClick(tool_button, Qt::Key_Return);
    EXPECT_EQ(tool_clicks, 0);
    EXPECT_EQ(default_clicks, 1); // the dialog's own default-button handling

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    focus(list);
    QTest::keyClick(list, Qt::Key_Return);
    // Still the one click from Space above.
    EXPECT_EQ(focused_clicks, 1);
    EXPECT_EQ(tool_clicks, 0);
}
