// The window's look on real widgets: sheet parsing, theme overrides against plain rules, the
// chart panel's fixed light look, the text scale, glyph files and the theme application order.
#include "app/spectro_app.h"
#include "app/themed_icons.h"
#include "config/settings.h"
#include "config/theme.h"
#include "io/input.h"
#include "page_views.h"
#include "qt_printers.h"
#include "resources.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"
#include "window/window_stylesheet.h"

#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace norvessa {

// Puts the calls on the window's internals in one place, so the tests below name none of its
// underscore members themselves. It stands in namespace norvessa, not in the unnamed namespace
// further down, which gives it a name that other translation units can refer to.
struct AppearanceTestAccess
{
    static QString icon_path(const QString &glyph, ThemeName theme)
    {
        return themed_icon_path(glyph, theme);
    }
    // Returns a reference to the window's own string. A test that wants to see whether the sheet
    // changes must copy it first, or it would compare the string with itself.
    static const QString &base_sheet(const DemoWindow &w) { return w.base_stylesheet_; }
    static QToolButton *info_button(DemoWindow &w, const QString &topic)
    {
        return w.info_button(topic);
    }
    static void register_glyph(DemoWindow &w, QWidget *widget, const QString &glyph, int size)
    {
        w.register_themed_icon(widget, glyph, size);
    }
    static void set_table_dialog(DemoWindow &w, QDialog *dialog) { w.table_dialog_ = dialog; }
    static QString chart_background(const DemoWindow &w)
    {
        return w.results_page->chart_background();
    }
    // Gives the window a processing state without opening an input: rows A and B, B checked, and
    // the section "derived" collapsed. route_state reads the same three things back.
    static void set_route_state(DemoWindow &w)
    {
        w.processed_rows_ = { PreviewProcessedRow { QStringLiteral("A"), {}, 3 },
            PreviewProcessedRow { QStringLiteral("B"), {}, 2 } };
        w.checked_processed_names_ = { QStringLiteral("B") };
        w.process_page->set_collapsed_sections({ QStringLiteral("derived") });
    }
    // Flattens the state into one list with "|" between the parts; after set_route_state it reads
    // A, B, |, B, |, derived. The checked names and the collapsed sections hold one entry each
    // there, so the order in which values() returns them does not matter.
    static QStringList route_state(const DemoWindow &w)
    {
        QStringList state;
        for (const auto &row : w.processed_rows_)
            state << row.name;
        state << QStringLiteral("|") << QStringList(w.checked_processed_names_.values())
              << QStringLiteral("|") << QStringList(w.process_page->collapsed_sections().values());
        return state;
    }
};

} // namespace norvessa

using namespace norvessa;
using Access = AppearanceTestAccess;

namespace {

const ThemeName ALL_THEMES[] = { ThemeName::LIGHT, ThemeName::AQUA, ThemeName::DARK };

// Collects Qt's warnings while alive; a sheet Qt cannot read is reported as one.
class WarningCatcher
{
public:
    // The list is emptied before the handler goes in, so a message left by an earlier catcher
    // cannot count against this one.
    WarningCatcher()
    {
        messages().clear();
        previous_ = qInstallMessageHandler(&WarningCatcher::handle);
    }
    // Puts back the handler that was active before, so messages after this scope go where they
    // went earlier.
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function pointer as handler, with no object to pass along.
    // The list therefore outlives the catcher, and two catchers alive at once would share it, the
    // second one clearing what the first had gathered.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    // Keeps warnings and anything graver, and drops debug and info messages. Nothing is passed on
    // to the previous handler, so a caught message shows up only if the test prints the list.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// Forces the style sheet's fonts and palettes onto the root and its descendants at every depth,
// which Qt otherwise leaves until a widget is first shown. Tests that read a palette or a font of
// a window never shown depend on it. Dialogs parented to the root are among the descendants.
void polish_all(QWidget *root)
{
    root->ensurePolished();
    for (QWidget *child : root->findChildren<QWidget *>())
        child->ensurePolished();
}

// One widget of every named kind the window's sheet styles, on the selection page's place in
// the stack, so every rule meets a widget while the sheet is applied.
struct Specimens
{
    // None of these pointers owns its widget. The page belongs to the window's stack once
    // add_specimens has added it, and the rest belong to the page, so they dangle when the window
    // is gone.
    QWidget *page = nullptr;
    QLabel *heading = nullptr;
    QLabel *muted = nullptr;
    QLabel *plain = nullptr;
    QLabel *warning = nullptr;
    QFrame *chart_panel = nullptr;
    QLabel *chart_muted = nullptr;
    QLabel *chart_eyebrow = nullptr;
    QLabel *chart_plain = nullptr;
    QListWidget *group_list = nullptr;
    QPushButton *secondary = nullptr;
};

// Builds the page in full, with object names and properties set, before it joins the window, so
// that the sheet meets finished widgets. The window must outlive the returned pointers.
Specimens add_specimens(DemoWindow &window)
{
    Specimens s;
    s.page = new QWidget;
    auto *layout = new QVBoxLayout(s.page);
    // An empty name leaves the label without an object name, so no rule written for a named widget
    // matches it. That is how the plain specimens show the colour a label gets by default.
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, s.page);
        l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    s.heading = label("demoHeading", QStringLiteral("Heading"));
    s.muted = label("demoMuted", QStringLiteral("Muted"));
    s.plain = label("", QStringLiteral("Plain"));
    s.warning = label("demoWarning", QStringLiteral("Warning"));
    // These labels are not kept in the struct; a test that needs one finds it by object name, as
    // the text scale test does with demoProcessedRowName.
    for (const char *name : { "demoSubheading", "demoEyebrow", "demoWorkflowTitle", "demoCounter",
             "demoErrorText", "demoProcessedRowName" })
        label(name, QString::fromLatin1(name));
    for (const char *name : { "demoOpenCard", "demoErrorCard", "demoCalloutCard", "demoResultPanel",
             "demoWorkflowCard", "demoDivider" }) {
        auto *frame = new QFrame(s.page);
        frame->setObjectName(QLatin1String(name));
        // The value is the string "true", not a bool, and is set before the first polish: Qt does
        // not evaluate attribute selectors again by itself when a property changes later.
        frame->setProperty("dashed", "true");
        frame->setMinimumSize(40, 20);
        layout->addWidget(frame);
    }
    for (const char *name : { "demoPrimaryButton", "demoSecondaryButton" }) {
        auto *button = new QPushButton(QString::fromLatin1(name), s.page);
        button->setObjectName(QLatin1String(name));
        layout->addWidget(button);
        if (QLatin1String(name) == QLatin1String("demoSecondaryButton"))
            s.secondary = button;
    }
    for (const char *name :
        { "demoSegmentButton", "demoRowCheckbox", "demoRowActionButton", "demoRowDeleteButton" }) {
        auto *button = new QToolButton(s.page);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        layout->addWidget(button);
    }
    for (const char *name : { "demoGroupSelectionList", "demoPreparedRowsList",
             "demoProcessedRowsList", "demoBaselineList" }) {
        auto *list = new QListWidget(s.page);
        list->setObjectName(QLatin1String(name));
        list->setProperty("cardsMode", "false");
        // Entry 0 is checked and the other two are not, which gives the indicator test one of each
        // kind in the same list.
        for (int i = 0; i < 3; ++i) {
            auto *item = new QListWidgetItem(QStringLiteral("Group %1").arg(i), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
        }
        // The check lists keep their selection equal to their checked entries.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->item(0)->setSelected(true);
        layout->addWidget(list);
        // Keeps the first list made, demoGroupSelectionList; the other three are there for their
        // rules alone.
        if (!s.group_list)
            s.group_list = list;
    }
    s.chart_panel = new QFrame(s.page);
    s.chart_panel->setObjectName(QStringLiteral("demoChartPanel"));
    auto *panel_layout = new QHBoxLayout(s.chart_panel);
    // One of the panel's labels is named demoMuted, just like the label outside the panel. The
    // same name in both places shows whether the panel's own colour wins over the theme's: in the
    // dark theme the outer label is expected as #aab2c8 and the inner one as #536273.
    auto panel_label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, s.chart_panel);
        l->setObjectName(QLatin1String(name));
        panel_layout->addWidget(l);
        return l;
    };
    s.chart_eyebrow = panel_label("demoChartEyebrow", QStringLiteral("AQUAGRAM"));
    s.chart_muted = panel_label("demoMuted", QStringLiteral("Your Aquagram will appear here."));
    s.chart_plain = panel_label("", QStringLiteral("plain"));
    auto *pill = new QFrame(s.chart_panel);
    pill->setObjectName(QStringLiteral("demoZoomPill"));
    panel_layout->addWidget(pill);
    auto *legend = new QToolButton(s.chart_panel);
    legend->setObjectName(QStringLiteral("demoLegendButton"));
    legend->setProperty("hidden", "true");
    panel_layout->addWidget(legend);
    layout->addWidget(s.chart_panel);

    // addWidget hands the page to the stack, which deletes it along with the window. Making it
    // current matters too, since a stack shows one page at a time and the tests grab pixels from
    // this one.
    window.page_stack->addWidget(s.page);
    window.page_stack->setCurrentWidget(s.page);
    return s;
}

// Reads the colour from the palette, where the style sheet's colour lands once the widget is
// polished. On a widget not yet polished the answer can be the one from before the sheet.
QColor text_colour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// set_theme stores the theme in the settings as well, unlike apply_demo_theme, so a test that goes
// through here leaves its last theme stored. Polishing afterwards lets palettes be read without
// showing the window.
void apply(DemoWindow &window, ThemeName theme)
{
    window.set_theme(theme);
    polish_all(&window);
}

// Pixels of `image` within `tolerance` of `colour` in every channel.
int pixels_near(const QImage &image, const QColor &colour, int tolerance = 6)
{
    int count = 0;
    // The 32-bit format without alpha gives each pixel three plain channels to compare. Blended
    // pixels at the edge of a shape or letter fall outside the tolerance and are not counted, so
    // thresholds in the tests stay below the drawn area.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance
                && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// The bounding box of the pixels near `colour`.
QRect fill_bounds(const QImage &image, const QColor &colour)
{
    // Starts as a null rectangle, and uniting that with a pixel gives the pixel's own rectangle,
    // so no first-pixel case is needed. When nothing matches, the null rectangle is returned, and
    // callers must expect it.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6
                && std::abs(c.blue() - colour.blue()) <= 6)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class AppearanceTest : public ::testing::Test
{
protected:
    // set_font_scale writes to the settings and every new window reads them at construction, so a
    // scale left behind would change the sizes the next test sees. TearDown runs even when an
    // ASSERT has ended the test early.
    void TearDown() override { Settings().set_demo_font_scale(100); }
};

} // namespace

TEST_F(AppearanceTest, EverySheetParsesInEveryThemeAndScale)
{
    // Installed before the window is built, so warnings from its construction count as well as
    // those from the later theme and scale changes.
    WarningCatcher warnings;
    {
        DemoWindow window;
        Specimens specimens = add_specimens(window);
        // The dialog is parented to the window, which deletes it, and is handed over through the
        // accessor so that theme changes restyle it too.
        auto *dialog = new QDialog(&window);
        dialog->setObjectName(QStringLiteral("demoOverallMeanDialog"));
        auto *table = new QTableWidget(3, 2, dialog);
        table->setObjectName(QStringLiteral("demoResultsTable"));
        (new QVBoxLayout(dialog))->addWidget(table);
        Access::set_table_dialog(window, dialog);
        window.show();
        for (const ThemeName theme : ALL_THEMES) {
            // Three themes at four scales make twelve sheets. Polishing after each one makes
            // widgets resolve it although the scale and theme change again at once.
            for (const int scale : { 90, 100, 150, 200 }) {
                window.apply_font_scale(scale);
                apply(window, theme);
                polish_all(dialog);
            }
        }
        // The cast relies on the test program running with a SpectroApp as its application object;
        // a plain QApplication here would make the calls undefined.
        auto *app = static_cast<SpectroApp *>(qApp);
        for (const ThemeName theme : ALL_THEMES) {
            // Covers the application's sheet apart from the window's, in six combinations of theme
            // and indicator, set directly and so without passing through the settings.
            for (const IndicatorName indicator : { IndicatorName::MARINE, IndicatorName::EMBER }) {
                app->setStyleSheet(build_qss(theme, indicator));
                polish_all(&window);
            }
        }
        // Ends with a sheet installed by apply_theme in place of the last one set by hand.
        app->apply_theme(ThemeName::AQUA);
    }
    // Checked after the inner block has destroyed the window, so messages raised while it was torn
    // down are included. The joined list in the output names each offending message.
    EXPECT_TRUE(WarningCatcher::messages().isEmpty())
        << WarningCatcher::messages().join('\n').toStdString();
}

TEST_F(AppearanceTest, ApplicationThemeInstallsTheTokenSheet)
{
    auto *app = static_cast<SpectroApp *>(qApp);
    // The installed sheet is compared with build_qss output that knows nothing of a display ratio.
    // At another ratio fixed sizes grow, so the test stops here instead of reporting a confusing
    // difference between two long strings.
    ASSERT_DOUBLE_EQ(app->display_ratio(), 1.0);
    app->apply_theme(ThemeName::DARK);
    EXPECT_EQ(app->styleSheet(), build_qss(ThemeName::DARK, Settings().indicator()));
    EXPECT_EQ(Settings().theme(), ThemeName::DARK);
    app->apply_theme(ThemeName::AQUA);
    EXPECT_EQ(app->styleSheet(), build_qss(ThemeName::AQUA, Settings().indicator()));
}

TEST_F(AppearanceTest, ThemeOverridesOutrankPlainRulesOnRealWidgets)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    struct Case
    {
        // The columns run dark, light, aqua, which is not the order of ALL_THEMES. A row with its
        // colours in another order still compiles and checks the wrong theme.
        QWidget *widget;
        const char *dark, *light, *aqua;
    } cases[] = {
        { s.heading, "#ffffff", "#1e1e1e", "#ffffff" },
        { s.muted, "#aab2c8", "#536273", "#ffffff" },
        { s.plain, "#edeef2", "#1e1e1e", "#edeef2" },
        { s.warning, "#f9d294", "#7a4700", "#f9d294" },
        { window.brand_label, "#88c8e4", "#0070c0", "#88c8e4" },
        { window.tagline_label, "#a8afbf", "#536273", "#a8afbf" },
        { window.rail_steps[1].title, "#b6bdca", "#1e1e1e", "#b6bdca" },
        { window.rail_steps[0].title, "#ffffff", "#005a9c", "#ffffff" }, // current step
        { window.rail_steps[0].detail, "#88c8e4", "#0070c0", "#88c8e4" },
        { window.rail_steps[1].detail, "#7e8797", "#536273", "#7e8797" },
        { s.secondary, "#dce3ed", "#1e1e1e", "#ffffff" },
        // The chart panel keeps its light look whatever the theme.
        { s.chart_muted, "#536273", "#536273", "#536273" },
        { s.chart_eyebrow, "#0070c0", "#0070c0", "#0070c0" },
        { s.chart_plain, "#1e1e1e", "#1e1e1e", "#1e1e1e" },
    };
    const QString shots = qEnvironmentVariable("NORVESSA_SCREENSHOT_DIR");
    window.resize(1400, 1000);
    for (const ThemeName theme : ALL_THEMES) {
        // The window is never shown in this test, so the polishing inside apply is what puts the
        // new colours into the palettes read below.
        apply(window, theme);
        if (!shots.isEmpty())
            window.grab().save(
                shots + QStringLiteral("/specimens-%1.png").arg(value_text(theme).toLower()));
        for (const Case &c : cases) {
            SCOPED_TRACE(
                (c.widget->objectName() + QLatin1Char(' ') + value_text(theme)).toStdString());
            const char *expected = theme == ThemeName::LIGHT ? c.light
                : theme == ThemeName::AQUA                   ? c.aqua
                                                             : c.dark;
            QWidget *widget = c.widget;
            // A push button draws its text with ButtonText and a label with WindowText, so the
            // role is chosen by the widget's class.
            const QPalette::ColorRole role
                = qobject_cast<QPushButton *>(widget) ? QPalette::ButtonText : QPalette::WindowText;
            EXPECT_EQ(widget->palette().color(role).name(), QLatin1String(expected));
        }
    }
    // Read after the loop, whose last theme is dark, so a chart that followed the theme would show
    // it here.
    EXPECT_EQ(Access::chart_background(window), QStringLiteral("#FFFFFF"));
}

TEST_F(AppearanceTest, WindowBackgroundFollowsTheTheme)
{
    DemoWindow window;
    window.resize(1100, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case
    {
        ThemeName theme;
        QColor background;
    } cases[] = {
        { ThemeName::DARK, QColor(0x1e, 0x1f, 0x24) },
        { ThemeName::LIGHT, QColor(0xe6, 0xe6, 0xe6) },
    };
    // In a window of 1100 × 760 this point lies well to the right of the rail, which is 246 px
    // wide at 100 %, and so shows the background of the content.
    const QPoint content(800, 400);
    for (const Case &c : cases) {
        apply(window, c.theme);
        EXPECT_EQ(window.grab().toImage().pixelColor(content).name(), c.background.name())
            << value_text(c.theme).toStdString();
    }
    // Aqua: a gradient, violet-blue towards the top left and paler towards the bottom right.
    apply(window, ThemeName::AQUA);
    const QImage aqua = window.grab().toImage();
    // Just right of the 246 px rail and close to the top, while the other sample lies 10 px from
    // the right and bottom edges. Comparing two distant points checks that there is a gradient
    // without fixing its exact colours.
    const QColor near = aqua.pixelColor(300, 20);
    const QColor far = aqua.pixelColor(1090, 750);
    EXPECT_GT(far.lightness(), near.lightness());
    EXPECT_GT(near.blue(), near.green());
}

TEST_F(AppearanceTest, TextScaleMultipliesFontsFromTheBaseAndWidensTheRail)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    QLabel *row_name = s.page->findChild<QLabel *>(QStringLiteral("demoProcessedRowName"));
    ASSERT_NE(row_name, nullptr);
    window.resize(1500, 900); // wide enough that the rail's share of the window does not hold it back
    // A copy, since the accessor returns a reference to the live string. Each case below compares
    // against it, which shows that scaling derives a new sheet and leaves the base as it was.
    const QString base = Access::base_sheet(window);
    struct Case
    {
        // Rail and mark widths are cut to whole pixels, unlike the fonts, which are rounded: at
        // 110 % the rail is 246 × 1.1 = 270.6 → 270 and the mark 16 × 1.1 = 17.6 → 17. Half to
        // even shows at 100 %, where 12.5 px becomes 12 and not 13.
        int percent;
        int rail, mark;
        int brand_px, row_name_px; // 21 px and 12.5 px at 100 %, whole pixels half to even
    } cases[] = {
        { 100, 246, 16, 21, 12 }, { 90, 221, 14, 19, 11 }, // 18.90 → 19, 11.25 → 11
        { 110, 270, 17, 23, 14 }, // 23.10 → 23, 13.75 → 14
        { 200, 492, 32, 42, 25 }, { 95, 246, 16, 21, 12 }, // snapped to 100
        { 250, 492, 32, 42, 25 }, // clamped to 200
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        window.apply_font_scale(c.percent);
        polish_all(&window);
        // Minimum and maximum are both checked because equal limits are what hold the rail at one
        // width whatever the layout would like to give it.
        EXPECT_EQ(window.rail->minimumWidth(), c.rail);
        EXPECT_EQ(window.rail->maximumWidth(), c.rail);
        for (const auto &step : window.rail_steps)
            EXPECT_EQ(step.mark->maximumWidth(), c.mark);
        EXPECT_EQ(window.brand_label->font().pixelSize(), c.brand_px);
        EXPECT_EQ(row_name->font().pixelSize(), c.row_name_px);
        EXPECT_EQ(Access::base_sheet(window), base);
    }

    // Scales never compound: 150 % then 120 % is a direct 120 %.
    window.apply_font_scale(150);
    // Had the second call started from the sheet already scaled, the brand would come to 21 × 1.5
    // × 1.2 = 37.8 px instead of 25.2. Comparing the whole sheet with that of a window scaled once
    // covers every other size too.
    window.apply_font_scale(120);
    const QString via_150 = window.styleSheet();
    DemoWindow direct;
    direct.apply_font_scale(120);
    EXPECT_EQ(via_150, direct.styleSheet());
    EXPECT_TRUE(via_150.contains(QStringLiteral("font-size: 25px"))); // brand 21 × 1.2 = 25.2
}

TEST_F(AppearanceTest, StoredScaleIsSnappedAndUsedAtConstruction)
{
    DemoWindow window;
    window.set_font_scale(126);
    // 126 goes to the nearest step of ten, 130, and the snapped value is what gets stored, so the
    // settings and the window agree.
    EXPECT_EQ(Settings().demo_font_scale(), 130);
    EXPECT_EQ(window.font_scale(), 130);
    DemoWindow next;
    EXPECT_EQ(next.font_scale(), 130);
    // Cut to 319, not rounded to 320, like the other rail widths.
    EXPECT_EQ(next.rail->width(), 319); // 246 × 1.3 = 319.8
}

// The info, language and settings buttons keep their sizes up to 100 %; above it they grow with
// their text (whole pixels, half to even), so the text keeps the room around it it has at 100 %.
TEST_F(AppearanceTest, FixedButtonSizesHoldUpToTheUsualTextAndGrowWithLargerText)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    // Adding the button to the page's layout below makes the page its parent, so it is deleted
    // with the window.
    QToolButton *info = Access::info_button(window, QStringLiteral("aquagram"));
    s.page->layout()->addWidget(info);
    window.show();
    struct Case
    {
        int percent;
        int letter_px, language_px; // the "i" 11 px and "EN" / "JA" 10 px at 100 %
        // Settings is the button's outer size: the 44 × 28 inside scales and the 2 px added to
        // each side's length do not, so 200 % gives 44 × 2 + 2 = 90 by 28 × 2 + 2 = 58. Glyph is
        // the icon within it, 18 × 1.5 = 27 at 150 %. At 90 % all four sizes stay as at 100 %
        // while the text shrinks.
        QSize info, settings, language, glyph;
    } cases[] = {
        { 90, 10, 9, { 18, 18 }, { 46, 30 }, { 29, 24 }, { 18, 18 } }, // 9.9 px, 9 px text
        { 100, 11, 10, { 18, 18 }, { 46, 30 }, { 29, 24 }, { 18, 18 } },
        // 16 × 1.5 + 2 × 2 (the 1.5 px border rounds to 2); 44 × 1.5 + 2; 29 × 1.5 = 43.5 → 44;
        // 16.5 px text rounds to 16.
        { 150, 16, 15, { 28, 28 }, { 68, 44 }, { 44, 36 }, { 27, 27 } },
        { 200, 22, 20, { 36, 36 }, { 90, 58 }, { 58, 48 }, { 36, 36 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        window.apply_font_scale(c.percent);
        polish_all(&window);
        // A layout normally applies new size limits on a later turn of the event loop. Activating
        // it does so now; otherwise size() could still give the previous scale's values. The info
        // button sits in the page's layout and the others in the rail, so both are activated.
        s.page->layout()->activate();
        window.rail->layout()->activate();
        EXPECT_EQ(info->size(), c.info);
        EXPECT_EQ(info->font().pixelSize(), c.letter_px);
        EXPECT_EQ(window.settings_button->size(), c.settings);
        EXPECT_EQ(window.settings_button->iconSize(), c.glyph);
        EXPECT_EQ(window.english_button->size(), c.language);
        EXPECT_EQ(window.japanese_button->size(), c.language);
        EXPECT_EQ(window.japanese_button->font().pixelSize(), c.language_px);
    }
}

TEST_F(AppearanceTest, CheckedIndicatorsShowTheThemesFillAndMark)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    window.resize(1100, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case
    {
        ThemeName theme;
        QColor fill, mark;
    } cases[] = {
        { ThemeName::LIGHT, QColor(0x00, 0x70, 0xc0), QColor(0xff, 0xff, 0xff) },
        { ThemeName::DARK, QColor(0x88, 0xc8, 0xe4), QColor(0x10, 0x20, 0x2e) },
        { ThemeName::AQUA, QColor(0x9e, 0xd6, 0xee), QColor(0x10, 0x20, 0x2e) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(value_text(c.theme).toStdString());
        apply(window, c.theme);
        QListWidget *list = s.group_list;
        // Grabs just the rectangle of one entry, so the colours of neighbouring entries cannot add
        // to the counts. Entry 0 is the checked one and entry 1 is not.
        const QImage checked
            = list->viewport()->grab(list->visualItemRect(list->item(0))).toImage();
        const QImage unchecked
            = list->viewport()->grab(list->visualItemRect(list->item(1))).toImage();
        // The checked indicator is 15 × 15, filled: far more fill pixels than the border an
        // unchecked one may share with it (Aqua's), and the mark's colour inside the fill.
        const int checked_fill = pixels_near(checked, c.fill);
        // A filled 15 × 15 square has 225 pixels, and the mark, the corners and blended edges take
        // some away, so 60 leaves ample room. The next check asks that the unchecked entry have
        // less than half as many.
        EXPECT_GT(checked_fill, 60);
        EXPECT_LT(pixels_near(unchecked, c.fill) * 2, checked_fill);
        // The search is limited to the box around the fill, since the entry's text may have the
        // mark's colour. The wider tolerance of 24 allows for the thin strokes of the mark, whose
        // pixels are largely blended with the fill.
        EXPECT_GT(pixels_near(checked.copy(fill_bounds(checked, c.fill)), c.mark, 24), 4);
        // Filled, not only outlined: the fill's colour inside the border too.
        const QRect inside = fill_bounds(checked, c.fill).adjusted(3, 3, -3, -3);
        // Taking 3 px from each side of a 15 px box leaves 9, above the limit of 7. If no fill was
        // found the width is negative, and the test ends here before copying such a rectangle.
        ASSERT_GE(inside.width(), 7);
        EXPECT_GT(pixels_near(checked.copy(inside), c.fill), 20);
        // The checked entry's own fill, in every theme.
        EXPECT_GT(pixels_near(checked, QColor(0x34, 0x59, 0x7a), 2), 200);
        // The same row colour is expected in all three themes. Zero on the unchecked entry shows
        // that the colour comes from the checked state and not from the list's background.
        EXPECT_EQ(pixels_near(unchecked, QColor(0x34, 0x59, 0x7a), 2), 0);
    }
}

TEST_F(AppearanceTest, EveryGlyphFileRendersInBothVariants)
{
    const char *themed[] = { "upload_file", "mountains", "drop", "flask", "edit_pencil",
        "close_cross", "eye_slash", "arrow_down", "arrow_up", "arrow_left", "arrow_right" };
    // Draws on a transparent image, so alpha alone tells ink from background and white drawings
    // can be measured as well as black ones. An unreadable file fails the expectation but still
    // returns an image, blank, so the other glyphs are tested too.
    auto render = [](const QString &path, int size) {
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid()) << path.toStdString();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    };
    // Mean lightness of the drawn pixels, and how many there are.
    auto ink = [](const QImage &image) {
        // Pixels at half opacity or less are left out, which keeps faint edges from affecting the
        // mean. With no ink the mean is -1, which also avoids dividing by zero; the check on the
        // count is the one that reports an empty drawing.
        int count = 0;
        long lightness = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128) {
                    ++count;
                    lightness += c.lightness();
                }
            }
        }
        return std::pair { count, count ? lightness / count : -1 };
    };
    for (const char *glyph : themed) {
        for (const int size : { 12, 36 }) {
            SCOPED_TRACE(std::string(glyph) + " at " + std::to_string(size));
            const auto black
                = ink(render(Access::icon_path(QLatin1String(glyph), ThemeName::LIGHT), size));
            const auto white
                = ink(render(Access::icon_path(QLatin1String(glyph), ThemeName::DARK), size));
            // The least amount of ink grows with the size: more than 6 pixels at 12 and more than
            // 18 at 36. Testing a small and a large size catches a drawing whose strokes vanish
            // when reduced.
            EXPECT_GT(black.first, size / 2);
            EXPECT_EQ(black.first, white.first); // the same drawing in two colours
            EXPECT_LT(black.second, 60);
            EXPECT_GT(white.second, 200);
        }
    }
    // Aqua takes the white drawing, as the dark theme does, so two files per glyph serve three
    // themes.
    EXPECT_EQ(Access::icon_path(QStringLiteral("drop"), ThemeName::AQUA),
        resource_path(QStringLiteral("icons/drop_white.svg")));
    for (const char *fixed : { "check_mark_dark.svg", "check_mark_light.svg", "settings-tune.svg",
             "norvessa-logo.svg" }) {
        const auto drawn
            = ink(render(resource_path(QStringLiteral("icons/") + QLatin1String(fixed)), 18));
        EXPECT_GT(drawn.first, 9) << fixed;
    }
    EXPECT_FALSE(QImage(resource_path(QStringLiteral("icons/norvessa-logo.png"))).isNull());
    // A glyph that does not exist is an empty icon, not a failure.
    EXPECT_TRUE(QIcon(Access::icon_path(QStringLiteral("no_such"), ThemeName::DARK))
                    .pixmap(16, 16)
                    .isNull());
}

TEST_F(AppearanceTest, ThemeChangeRepaintsGlyphsRestylesTheTableDialogAndKeepsState)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    auto *flask = new QLabel(s.page);
    auto *pencil = new QToolButton(s.page);
    // One label and one button, because a glyph reaches them in different ways: the label receives
    // a pixmap, the button an icon together with an icon size.
    Access::register_glyph(window, flask, QStringLiteral("flask"), 16);
    Access::register_glyph(window, pencil, QStringLiteral("edit_pencil"), 13);
    auto *dialog = new QDialog(&window);
    dialog->setObjectName(QStringLiteral("demoOverallMeanDialog"));
    auto *table = new QTableWidget(12, 4, dialog);
    table->setObjectName(QStringLiteral("demoResultsTable"));
    table->setAlternatingRowColors(true);
    for (int row = 0; row < 12; ++row)
        table->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    (new QVBoxLayout(dialog))->addWidget(table);
    dialog->resize(500, 600);
    dialog->show();
    Access::set_table_dialog(window, dialog);
    Access::set_route_state(window);
    // Taken before the first theme change and compared after each one, so a rebuild of the pages
    // that lost rows, checks or collapsed sections would show.
    const QStringList state = Access::route_state(window);

    // Builds the expected picture by the same route from file to pixmap, so the images can be
    // compared exactly, without a tolerance.
    auto glyph_image = [](const QString &glyph, ThemeName theme, int size) {
        return QIcon(Access::icon_path(glyph, theme)).pixmap(size, size).toImage();
    };
    struct Case
    {
        ThemeName theme;
        const char *table_base, *table_alternate, *table_text;
    } cases[] = {
        { ThemeName::DARK, "#202126", "#292b32", "#e8ebf2" },
        { ThemeName::LIGHT, "#ffffff", "#f3f7fb", "#1e1e1e" },
        { ThemeName::AQUA, "#06356f", "#07549a", "#ffffff" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(value_text(c.theme).toStdString());
        apply(window, c.theme);
        polish_all(dialog);
        EXPECT_EQ(Settings().demo_theme(), c.theme);
        EXPECT_EQ(window.property("demoTheme").toString(), value_text(c.theme));
        EXPECT_EQ(flask->pixmap().toImage(), glyph_image(QStringLiteral("flask"), c.theme, 16));
        EXPECT_EQ(pencil->iconSize(), QSize(13, 13));
        EXPECT_EQ(pencil->icon().pixmap(13, 13).toImage(),
            glyph_image(QStringLiteral("edit_pencil"), c.theme, 13));
        EXPECT_EQ(dialog->styleSheet(), table_dialog_stylesheet(c.theme));
        EXPECT_EQ(table->palette().color(QPalette::Base).name(), QLatin1String(c.table_base));
        EXPECT_EQ(table->palette().color(QPalette::AlternateBase).name(),
            QLatin1String(c.table_alternate));
        EXPECT_EQ(table->palette().color(QPalette::Text).name(), QLatin1String(c.table_text));
        // Rows alternate on screen, not only in the palette; the right-hand cells hold no text.
        const QImage cells = table->viewport()->grab().toImage();
        // Text was set in column 0 alone, so the centre of a cell in column 3 shows pure
        // background. Rows 0 and 1 are enough to see the base and the alternate colour.
        const QRect first = table->visualRect(table->model()->index(0, 3));
        const QRect second = table->visualRect(table->model()->index(1, 3));
        EXPECT_EQ(cells.pixelColor(first.center()).name(), QLatin1String(c.table_base));
        EXPECT_EQ(cells.pixelColor(second.center()).name(), QLatin1String(c.table_alternate));
        EXPECT_EQ(Access::route_state(window), state);
    }
    // Light and the dark themes use different drawings of the same glyph.
    EXPECT_NE(glyph_image(QStringLiteral("flask"), ThemeName::LIGHT, 16),
        glyph_image(QStringLiteral("flask"), ThemeName::DARK, 16));

    // A widget destroyed after registration is skipped, not touched.
    delete flask;
    // The loop ended on Aqua with the white drawing, so the pencil has to change to the black one
    // here. That shows the remaining registered widgets are still updated after one of them is
    // gone.
    apply(window, ThemeName::LIGHT);
    EXPECT_EQ(pencil->icon().pixmap(13, 13).toImage(),
        glyph_image(QStringLiteral("edit_pencil"), ThemeName::LIGHT, 13));
}

TEST_F(AppearanceTest, StoredThemeIsAppliedAtConstructionWithoutStoringAgain)
{
    // Stored before the window exists, as the constructor is where it is read.
    Settings().set_demo_theme(ThemeName::AQUA);
    DemoWindow window;
    EXPECT_EQ(window.property("demoTheme").toString(), QStringLiteral("Aqua"));
    window.apply_demo_theme(ThemeName::DARK);
    EXPECT_EQ(window.property("demoTheme").toString(), QStringLiteral("Dark"));
    EXPECT_EQ(Settings().demo_theme(), ThemeName::AQUA); // applying alone does not store
    // TearDown resets the text scale but not the theme, so the stored theme is put back here for
    // the tests that follow.
    Settings().set_demo_theme(ThemeName::LIGHT);
}

TEST_F(AppearanceTest, PagesHiddenAtAThemeChangeTakeItWhenShown)
{
    DemoWindow window;
    window.show();
    window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
    selection_view(window).select_all_button->click();
    selection_view(window).generate_button->click();
    ASSERT_EQ(window.current_page(), DemoWindow::PROCESS);
    // Returns the icon of the first checked row box as an image, or a null image when no box is
    // checked. A null image never equals a rendered check mark, so lost choices fail the
    // comparison as surely as an old glyph does.
    auto checked_glyph = [&] {
        // The rows a rebuild replaced go at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The search covers every descendant of the list. Rows already replaced but not yet
        // deleted would be found too, with the glyph of the former theme, which is why their
        // deletion is carried out just before.
        for (auto *box : processing_view(window).processed_rows_list->findChildren<QToolButton *>(
                 QStringLiteral("demoRowCheckbox"))) {
            if (box->isChecked())
                return box->icon().pixmap(11, 11).toImage();
        }
        return QImage();
    };
    auto check_mark = [](const char *file) {
        return QIcon(resource_path(QStringLiteral("icons/") + QLatin1String(file)))
            .pixmap(11, 11)
            .toImage();
    };
    // Without a checked row there would be no check mark to compare after the theme changes.
    processing_view(window).select_all_processed_button->click();
    apply(window, ThemeName::DARK);
    EXPECT_EQ(checked_glyph(), check_mark("check_mark_dark.svg"));

    // Away on the opening page, the theme changes twice; the error and processing pages show it
    // when they come up, with the rows, their choices and the new glyphs.
    window.navigate_rail(0);
    // Two changes while the processing page is hidden: when it returns it must show the last one,
    // Light, and neither Aqua nor the Dark it was left with.
    window.set_theme(ThemeName::AQUA);
    window.set_theme(ThemeName::LIGHT);
    window.navigate_rail(2);
    ASSERT_EQ(window.current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(checked_glyph(), check_mark("check_mark_light.svg"));
    EXPECT_EQ(
        text_colour(processing_view(window).process_heading).name(), QStringLiteral("#1e1e1e"));
    window.open_input(QStringLiteral("/nonexistent/samples.csv"));
    ASSERT_EQ(window.current_page(), DemoWindow::ERROR);
    EXPECT_EQ(text_colour(window.error_file_label).name(), QStringLiteral("#1e1e1e"));
    // This time the error page is on screen, so its label must change at once, without leaving the
    // page and coming back.
    window.set_theme(ThemeName::DARK);
    EXPECT_EQ(text_colour(window.error_file_label).name(), QStringLiteral("#ffffff"));
}

// The checked option of a segmented control, by pixel: the theme's fill fills the button.
TEST_F(AppearanceTest, CheckedSegmentTakesTheThemesFill)
{
    DemoWindow window;
    Specimens s = add_specimens(window);
    auto *control = new SegmentedControl({ { QStringLiteral("a"), QStringLiteral("First") },
                                             { QStringLiteral("b"), QStringLiteral("Second") } },
        s.page);
    // The layout gives the control a place on the specimen page, which is current and shown, so
    // its buttons have real sizes when they are grabbed.
    s.page->layout()->addWidget(control);
    control->set_current(QStringLiteral("b"));
    window.resize(1100, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The light and Aqua fills are close blues, 22 apart in red (0x16 against 0x00). With the
    // tolerance of 3 used below, one theme's fill cannot pass for the other's.
    const std::pair<ThemeName, QColor> cases[] = {
        { ThemeName::DARK, QColor(0x5b, 0x8f, 0xcb) },
        { ThemeName::LIGHT, QColor(0x16, 0x71, 0xba) },
        { ThemeName::AQUA, QColor(0x00, 0x70, 0xc0) },
    };
    for (const auto &[theme, fill] : cases) {
        SCOPED_TRACE(value_text(theme).toStdString());
        apply(window, theme);
        QToolButton *checked = control->button(QStringLiteral("b"));
        const QImage image = checked->grab().toImage();
        // Most of the button but its corners and text.
        EXPECT_GT(pixels_near(image, fill, 3) * 2, image.width() * image.height());
        // A few stray pixels are allowed on the unchecked button; a fill would bring hundreds.
        EXPECT_LT(pixels_near(control->button(QStringLiteral("a"))->grab().toImage(), fill, 3), 10);
    }
}

// An entry both selected and under the pointer, drawn by the application sheet: the sheet's
// colour for a hovered selection, composited by hand over white.
TEST_F(AppearanceTest, HoveredSelectedEntryOfTheApplicationSheet)
{
    const struct
    {
        ThemeName theme;
        IndicatorName indicator;
        QColor over_white;
    } cases[] = {
        // rgba(0,70,120,107): 255 × (1 − 107/255) = 148, 70 × 0.42 + 148 = 177, 120 × 0.42 + 148.
        { ThemeName::LIGHT, IndicatorName::MARINE, QColor(148, 177, 198) },
        // rgba(240,160,118,104): 151 + 240 × 0.408, 151 + 160 × 0.408, 151 + 118 × 0.408.
        { ThemeName::DARK, IndicatorName::EMBER, QColor(249, 216, 199) },
        // rgba(65,148,208,97): 158 + 65 × 0.380, 158 + 148 × 0.380, 158 + 208 × 0.380.
        { ThemeName::AQUA, IndicatorName::MARINE, QColor(183, 214, 237) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((value_text(c.theme) + u'/' + value_text(c.indicator)).toStdString());
        // The sheet goes on a list of its own rather than on the application, so each case stands
        // alone and no window sheet interferes. The list is never shown, hence the explicit
        // polish.
        QListWidget list;
        list.setStyleSheet(build_qss(c.theme, c.indicator));
        list.ensurePolished();
        QStyleOptionViewItem option;
        // initFrom fills in rectangle and state from the widget, so both must be set after it. The
        // other way round, the selected and hovered flags would be overwritten.
        option.initFrom(&list);
        option.rect = QRect(0, 0, 200, 30);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected
            | QStyle::State_MouseOver;
        QImage image(200, 30, QImage::Format_RGB32);
        // The sheet's colour is partly transparent, so what is drawn depends on what lies beneath.
        // The expected values are worked out for white.
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before a
            // pixel is read.
            QPainter painter(&image);
            list.style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, &list);
        }
        // The middle of the 200 × 30 entry, away from borders and corners; the option carries no
        // text that could cover it.
        const QColor centre = image.pixelColor(100, 15);
        // The margin of 2 takes up the rounding in the hand-worked values, for example 120 × 0.42
        // + 148 = 198.4, written as 198.
        EXPECT_NEAR(centre.red(), c.over_white.red(), 2);
        EXPECT_NEAR(centre.green(), c.over_white.green(), 2);
        EXPECT_NEAR(centre.blue(), c.over_white.blue(), 2);
    }
}
