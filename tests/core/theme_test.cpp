// The application stylesheet (tokens, derived colours, pixel scaling) and the text of the
// window's own sheet. Expected colours are hand calculations of the compositing rules: e.g. Light
// with Marine, rgba(0,0,0,40) over rgba(0,112,192,80): alpha 40/255 + 80/255 × (1 − 40/255) =
// 0.4214 → 107; green (112 × 0.3137 × 0.8431) / 0.4214 = 70.3 → 70.
#include "config/theme.h"
#include "config/window_stylesheet.h"
#include "qt_printers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// The expected colours are texts, compared exactly, since they go into the stylesheet as they are.
struct DerivedCase
{
    ThemeName theme;
    IndicatorName indicator;
    const char *alt_row_bg;
    const char *selection_hover_bg;
    const char *tree_hover_bg;
    const char *tree_selection_hover_bg;
};

// The tree columns follow from the others. Their alpha is chosen so that painting the colour twice
// looks like painting the original once: 107 / 255 = 0.4196, and 1 - sqrt(1 - 0.4196) = 0.238,
// which times 255 is cut to 60. In the same way 104 gives 58, 97 gives 54, and the plain hover
// alpha 80 gives 43. The red, green and blue parts stay the same.
const DerivedCase DERIVED_CASES[] = {
    { ThemeName::LIGHT, IndicatorName::MARINE, "rgba(0,0,0,20)", "rgba(0,70,120,107)",
        "rgba(0,112,192,43)", "rgba(0,70,120,60)" },
    { ThemeName::LIGHT, IndicatorName::EMBER, "rgba(0,0,0,20)", "rgba(146,70,31,107)",
        "rgba(233,113,50,43)", "rgba(146,70,31,60)" },
    { ThemeName::DARK, IndicatorName::MARINE, "rgba(255,255,255,17)", "rgba(85,160,213,104)",
        "rgba(0,112,192,43)", "rgba(85,160,213,58)" },
    { ThemeName::DARK, IndicatorName::EMBER, "rgba(255,255,255,17)", "rgba(240,160,118,104)",
        "rgba(233,113,50,43)", "rgba(240,160,118,58)" },
    { ThemeName::AQUA, IndicatorName::MARINE, "rgba(255,255,255,12)", "rgba(65,148,208,97)",
        "rgba(0,112,192,43)", "rgba(65,148,208,54)" },
    { ThemeName::AQUA, IndicatorName::EMBER, "rgba(255,255,255,12)", "rgba(238,149,102,97)",
        "rgba(233,113,50,43)", "rgba(238,149,102,54)" },
};

const ThemeName ALL_THEMES[] = { ThemeName::LIGHT, ThemeName::AQUA, ThemeName::DARK };
const IndicatorName ALL_INDICATORS[] = { IndicatorName::MARINE, IndicatorName::EMBER };

// Contains a space on purpose, as an installation path may. The tests look for it as text in the
// sheet.
const QString ICONS = QStringLiteral("/opt/nor vessa/resources/icons");

} // namespace

TEST(ThemeValues, DerivedColoursForEveryThemeAndIndicator)
{
    for (const DerivedCase &c : DERIVED_CASES) {
        // A failure inside the loop is reported with its theme and indicator; without this the six
        // cases could not be told apart.
        SCOPED_TRACE(
            (value_text(c.theme) + QLatin1Char('/') + value_text(c.indicator)).toStdString());
        const auto v = qss_values(c.theme, c.indicator, ICONS);
        EXPECT_EQ(v.value(QStringLiteral("alt_row_bg")), QLatin1String(c.alt_row_bg));
        EXPECT_EQ(
            v.value(QStringLiteral("selection_hover_bg")), QLatin1String(c.selection_hover_bg));
        EXPECT_EQ(v.value(QStringLiteral("tree_hover_bg")), QLatin1String(c.tree_hover_bg));
        EXPECT_EQ(v.value(QStringLiteral("tree_selection_hover_bg")),
            QLatin1String(c.tree_selection_hover_bg));
        // The selected tree row takes the theme's own selection colour, without the adjustment for
        // double painting that the hover colours get.
        EXPECT_EQ(v.value(QStringLiteral("tree_selection_bg")), THEMES.at(c.theme).selection_bg);
        EXPECT_EQ(v.value(QStringLiteral("item_radius")), QStringLiteral("7"));
    }
}

TEST(ThemeValues, TokenTableHoldsThreeCompletedThemes)
{
    ASSERT_EQ(THEMES.size(), 3u);
    for (const ThemeName theme : ALL_THEMES) {
        const ThemeTokens &t = THEMES.at(theme);
        // Holds for all three themes, so neither value may be changed for a single theme without
        // changing this rule.
        EXPECT_EQ(t.popup_outline, t.selection_outline);
        EXPECT_EQ(t.widget_radius, 8);
    }
    // The two tokens Light sets where the others keep the defaults.
    EXPECT_EQ(THEMES.at(ThemeName::LIGHT).disabled_bg, QStringLiteral("#C8C8C8"));
    EXPECT_EQ(THEMES.at(ThemeName::DARK).disabled_bg, QStringLiteral("rgba(180,180,180,20)"));
    EXPECT_EQ(THEMES.at(ThemeName::LIGHT).scrollbar_handle, QStringLiteral("rgba(0,0,0,32)"));
}

// A text that is not a four-part rgba, be it a hex colour, "transparent" or a three-part rgba,
// counts as grey 128 at half opacity. Over a fully clear background that gives alpha 127.5, cut to
// 127.
TEST(ThemeValues, CompositingReadsRgbaAndTreatsOtherTextsAsHalfGrey)
{
    // In the first case both layers are clear. The resulting alpha is 0, and the colour formula
    // divides by it, so this case needs an answer of its own. An opaque top hides what lies below,
    // and a clear top leaves the bottom unchanged.
    struct Case
    {
        const char *top, *bottom, *expected;
    } cases[] = {
        { "rgba(0,0,0,0)", "rgba(0,0,0,0)", "rgba(0,0,0,0)" },
        { "transparent", "rgba(0,0,0,0)", "rgba(128,128,128,127)" },
        { "#FFFFFF", "rgba(0,0,0,0)", "rgba(128,128,128,127)" },
        { "rgba(10,20,30,255)", "rgba(200,200,200,255)", "rgba(10,20,30,255)" },
        { "  rgba( 0, 0, 0, 40 ) ", "rgba(0,112,192,80)", "rgba(0,70,120,107)" },
        { "rgba(0,0,0,0)", "rgba(0,112,192,80)", "rgba(0,112,192,80)" },
        // 0.5 × (0.5 grey) over opaque white: alpha 1; 128 × 0.5 + 255 × 0.5 = 191.5 → 191.
        { "#000000", "rgba(255,255,255,255)", "rgba(191,191,191,255)" },
        { "rgba(1,2,3)", "rgba(0,0,0,0)", "rgba(128,128,128,127)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.top);
        EXPECT_EQ(composite_rgba(QLatin1String(c.top), QLatin1String(c.bottom)),
            QLatin1String(c.expected));
    }
}

// The new alpha is 1 - sqrt(1 - alpha) on a scale of 0 to 1, so two layers of it add up to the old
// one. For 80: 1 - sqrt(1 - 0.3137) = 0.1716, times 255 is 43.75, cut to 43.
TEST(ThemeValues, DoublePaintingAlphaOnlyChangesFourPartRgba)
{
    // Alpha 0 and 255 are fixed points of the formula. Texts without four readable parts, such as
    // hex colours or an alpha of "x", come back unchanged.
    struct Case
    {
        const char *in, *out;
    } cases[] = {
        { "rgba(0,112,192,80)", "rgba(0,112,192,43)" },
        { "rgba(0,70,120,107)", "rgba(0,70,120,60)" },
        { "rgba(1,2,3,0)", "rgba(1,2,3,0)" },
        { "rgba(1,2,3,255)", "rgba(1,2,3,255)" },
        { "#0070C0", "#0070C0" },
        { "transparent", "transparent" },
        { "rgba(1,2,3)", "rgba(1,2,3)" },
        { "rgba(1,2,3,x)", "rgba(1,2,3,x)" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(double_paint_alpha(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // 35 / 2 = 17.5 is cut to 17, and the spaces between the parts disappear. A hex colour has no
    // alpha to halve and stays as it is.
    EXPECT_EQ(halve_rgba_alpha(QStringLiteral("rgba(255, 255, 255, 35)")),
        QStringLiteral("rgba(255,255,255,17)"));
    EXPECT_EQ(halve_rgba_alpha(QStringLiteral("#123456")), QStringLiteral("#123456"));
}

// The expected lengths fit a smallest effective factor of 0.75: at 0.5, 8px gives 6px and 25px
// gives 18.75, so 19px; at 0.1, 10px gives 7.5, so 8px.
TEST(ThemePixels, ScalingRoundsHalfToEvenWithAFloor)
{
    // Halves go to the even pixel: 2 × 1.25 = 2.5 gives 2, 6 × 1.25 = 7.5 gives 8. Only digits
    // directly followed by a lower-case "px" count as a length, so "12 px", "12PX", colour parts
    // and gradient stops stay as they are, and zero stays zero.
    struct Case
    {
        double factor;
        const char *in, *out;
    } cases[] = {
        { 0.5, "1px", "1px" },
        { 0.5, "8px", "6px" },
        { 0.5, "25px", "19px" },
        { 1.25, "2px", "2px" },
        { 1.25, "6px", "8px" },
        { 1.25, "25px", "31px" },
        { 2.0, "0px", "0px" },
        { 2.0, "00px", "0px" },
        { 2.0, "12 px", "12 px" },
        { 2.0, "12PX", "12PX" },
        { 2.0, "padding: 4px 12px;", "padding: 8px 24px;" },
        { 2.0, "rgba(0,112,192,64); stop:0.75", "rgba(0,112,192,64); stop:0.75" },
        { 0.1, "10px", "8px" },
        // Digits of another script are digits too: Arabic-Indic ١٢ is 12.
        { 2.0, "\u0661\u0662px", "24px" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Decoded as UTF-8 because one case holds digits outside Latin-1.
        EXPECT_EQ(scale_qss_pixels(QString::fromUtf8(c.in), c.factor), QString::fromUtf8(c.out));
    }
}

TEST(ThemeSheet, EveryPlaceholderIsFilledAndOnlyKnownColoursAppear)
{
    // Finds six-digit hex colours and rgba texts. The word boundary keeps it from taking the first
    // six digits of a longer hex number.
    static const QRegularExpression colour(QStringLiteral(R"(#[0-9A-Fa-f]{6}\b|rgba\([^)]*\))"));
    for (const ThemeName theme : ALL_THEMES) {
        for (const IndicatorName indicator : ALL_INDICATORS) {
            SCOPED_TRACE(
                (value_text(theme) + QLatin1Char('/') + value_text(indicator)).toStdString());
            const QString sheet = build_qss(theme, indicator, ICONS);
            // Placeholders start with a dollar sign, so one left in the sheet means a name in the
            // template without a value.
            EXPECT_FALSE(sheet.contains(QLatin1Char('$')));
            EXPECT_EQ(sheet, build_qss(theme, indicator, ICONS)); // pure

            const auto values = qss_values(theme, indicator, ICONS);
            // Every value that may fill a placeholder is allowed, not just the colours, as extra
            // entries cannot match the pattern. A colour written straight into the template and
            // missing from the values is caught this way.
            QSet<QString> allowed;
            for (const QString &value : values)
                allowed.insert(value);
            // The gradient's own stops.
            for (auto it = colour.globalMatch(AQUA_GRADIENT); it.hasNext();)
                allowed.insert(it.next().captured(0));
            for (auto it = colour.globalMatch(sheet); it.hasNext();) {
                const QString found = it.next().captured(0);
                EXPECT_TRUE(allowed.contains(found)) << found.toStdString();
            }
            // The position of the middle stop is a value of its own because it depends on the
            // indicator: 0.75 with Marine, 0.8 with Ember. The key "hover_75" therefore does not
            // promise a stop at 0.75.
            EXPECT_TRUE(sheet.contains(QStringLiteral("stop:%1 %2")
                                           .arg(values.value(QStringLiteral("hover_mid_stop")),
                                               values.value(QStringLiteral("hover_75")))));
        }
    }
}

TEST(ThemeSheet, IconsBackgroundsAndIndicatorGradients)
{
    const QString light = build_qss(ThemeName::LIGHT, IndicatorName::MARINE, ICONS);
    EXPECT_TRUE(light.contains(ICONS + QStringLiteral("/arrow_down_black.svg")));
    // Light must not load a single white icon; Dark, below, needs the white form of all four
    // arrows.
    EXPECT_FALSE(light.contains(QStringLiteral("_white.svg")));
    const QString dark = build_qss(ThemeName::DARK, IndicatorName::MARINE, ICONS);
    for (const char *arrow : { "arrow_down", "arrow_up", "arrow_left", "arrow_right" })
        EXPECT_TRUE(dark.contains(
            ICONS + QLatin1Char('/') + QLatin1String(arrow) + QStringLiteral("_white.svg")))
            << arrow;

    // Aqua has a gradient as window background where the other two have a plain colour, so this
    // value has to work as a whole background text and not just as a colour.
    EXPECT_TRUE(
        build_qss(ThemeName::AQUA, IndicatorName::MARINE, ICONS)
            .contains(QStringLiteral("QMainWindow, QDialog { background: ") + AQUA_GRADIENT));
    EXPECT_TRUE(light.contains(QStringLiteral("QMainWindow, QDialog { background: #E6E6E6; }")));
    EXPECT_TRUE(dark.contains(QStringLiteral("QMainWindow, QDialog { background: #1E1F24; }")));

    const QString marine_hover = QStringLiteral(
        "stop:0 rgba(0,112,192,64), stop:0.75 rgba(0,176,240,128), stop:1 rgba(102,204,255,230)");
    const QString ember_hover = QStringLiteral(
        "stop:0 rgba(192,0,0,0), stop:0.8 rgba(233,113,50,255), stop:1 rgba(255,192,0,255)");
    // The hover gradient depends on the indicator alone, so the same two texts must appear in
    // every theme. The last check makes sure that Ember replaces the Marine gradient and does not
    // merely add its own.
    for (const ThemeName theme : ALL_THEMES) {
        EXPECT_TRUE(build_qss(theme, IndicatorName::MARINE, ICONS).contains(marine_hover));
        const QString ember = build_qss(theme, IndicatorName::EMBER, ICONS);
        EXPECT_TRUE(ember.contains(ember_hover));
        EXPECT_TRUE(ember.contains(QStringLiteral("stop:0.55 rgba(233,113,50,255)")));
        EXPECT_FALSE(ember.contains(marine_hover));
    }
    // A locked choice still shows which option is chosen.
    EXPECT_TRUE(light.contains(QStringLiteral(
        "QCheckBox::indicator:disabled:checked { border: 1px solid #9B9B9B; background: "
        "rgba(120,120,120,220)")));
}

TEST(ThemeSheet, HalfScaleKeepsHairlinesAndShrinksRadii)
{
    const QString sheet = build_qss(ThemeName::DARK, IndicatorName::MARINE, ICONS);
    const QString half = scale_qss_pixels(sheet, 0.5);
    // The count stays equal from both sides: 1px scales to 0.75 and rounds back to 1, while 2px
    // scales to 1.5 and rounds to 2, so it does not join the hairlines.
    EXPECT_EQ(half.count(QStringLiteral("1px solid")), sheet.count(QStringLiteral("1px solid")));
    EXPECT_FALSE(half.contains(QStringLiteral("border-radius: 8px")));
    EXPECT_TRUE(half.contains(QStringLiteral("border-radius: 6px")));
    // Only pixel lengths move: the gradient stops and colours read the same.
    static const QRegularExpression px(QStringLiteral(R"(\d+px)"));
    // With the lengths taken out, both sheets must be the same text; this also catches a change in
    // spacing or order.
    EXPECT_EQ(QString(half).remove(px), QString(sheet).remove(px));
}

// This function touches font sizes only, unlike the pixel scaling above, so borders, letter
// spacing and widths pass through unchanged.
TEST(WindowSheet, FontSizesScaleWithTwoDecimals)
{
    // Two decimals are written even for whole results, and the space after the colon becomes
    // exactly one: 13 × 1.1 gives "font-size: 14.30px". The closing semicolon is optional. A text
    // such as "1.2.3px" is no number and is left alone.
    struct Case
    {
        double factor;
        const char *in, *out;
    } cases[] = {
        { 1.0, "font-size: 21px;", "font-size: 21.00px;" },
        { 0.9, "font-size: 12.5px;", "font-size: 11.25px;" },
        { 2.0, "font-size:11.5px", "font-size: 23.00px" },
        { 1.1, "font-size:   13px", "font-size: 14.30px" },
        { 2.0, "border: 1px; letter-spacing: 1px; min-width: 18px;",
            "border: 1px; letter-spacing: 1px; min-width: 18px;" },
        { 2.0, "font-size: 1.2.3px", "font-size: 1.2.3px" },
        { 2.0, "font-size: \u0661\u0660px", "font-size: 20.00px" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(
            scale_stylesheet_fonts(QString::fromUtf8(c.in), c.factor), QString::fromUtf8(c.out));
    }
    // Halves go to the even number here too: 12.50 gives 12, but 13.50 gives 14.
    EXPECT_EQ(
        whole_pixel_font_sizes(QStringLiteral(
            "font-size: 11.25px; font-size: 12.50px; font-size: 13.50px; font-size: 21.00px")),
        QStringLiteral("font-size: 11px; font-size: 12px; font-size: 14px; font-size: 21px"));
}

// A rule without the window's name in front would apply to other widgets as well, so each selector
// is checked by itself.
TEST(WindowSheet, EveryRuleBelongsToTheWindowAndOverridesCarryTheThemePrefix)
{
    const QString sheet = demo_window_stylesheet() + checkbox_glyph_stylesheet(ICONS);
    // Captures the selectors in front of each brace pair. It relies on rules that are not nested,
    // as is the case in a Qt stylesheet.
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{[^{}]*\})"));
    // The two counters prove that the loop met real rules; with a pattern that matched nothing,
    // all checks inside would pass unseen.
    int overrides = 0;
    int chart_rules = 0;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        // One rule may list several selectors, and a prefix on the first does not cover the
        // others, so the list is split at the commas.
        for (QString selector : it.next().captured(1).split(QLatin1Char(','))) {
            selector = selector.simplified();
            SCOPED_TRACE(selector.toStdString());
            EXPECT_TRUE(selector.startsWith(QLatin1String("QWidget#demoScreen")));
            // A selector that names the theme property is an override. It must start with the
            // Light or the Aqua prefix and must leave the chart panel alone, whose rules are the
            // same in every theme.
            if (selector.contains(QLatin1String("demoTheme"))) {
                ++overrides;
                EXPECT_TRUE(selector.startsWith(theme_override_prefix(ThemeName::LIGHT))
                    || selector.startsWith(theme_override_prefix(ThemeName::AQUA)));
                EXPECT_FALSE(selector.contains(QLatin1String("demoChartPanel")));
            }
            if (selector.contains(QLatin1String("demoChartPanel"))) {
                ++chart_rules;
                EXPECT_TRUE(
                    selector.startsWith(QLatin1String("QWidget#demoScreen QFrame#demoChartPanel")));
            }
        }
    }
    EXPECT_GT(overrides, 40);
    EXPECT_GT(chart_rules, 8);
    EXPECT_FALSE(sheet.contains(QLatin1Char('@')));
    // Dark has no overrides: the rules without a theme prefix are already its look.
    EXPECT_FALSE(sheet.contains(QLatin1String("demoTheme=\"Dark\"")));
}

TEST(WindowSheet, CheckGlyphRulesUseAbsoluteForwardSlashPaths)
{
    // The space in this path is why the rules must put the address in quotes.
    const QString icons = QStringLiteral("C:/Program Files/Norvessa/resources/icons");
    const QString rules = checkbox_glyph_stylesheet(icons);
    for (const char *list :
        { "demoGroupSelectionList", "demoPreparedRowsList", "demoProcessedRowsList" }) {
        // Starts with a space because it is appended to a prefix, first the plain window name and
        // then the Light override.
        const QString selector
            = QStringLiteral(" QListWidget#%1::indicator:checked").arg(QLatin1String(list));
        // The rule without a theme uses the dark variant of the check mark, and the Light override
        // replaces it with the light one.
        EXPECT_TRUE(rules.contains(QStringLiteral("QWidget#demoScreen") + selector
            + QStringLiteral(" { image: url(\"") + icons
            + QStringLiteral("/check_mark_dark.svg\"); }")))
            << list;
        EXPECT_TRUE(rules.contains(theme_override_prefix(ThemeName::LIGHT) + selector
            + QStringLiteral(" { image: url(\"") + icons
            + QStringLiteral("/check_mark_light.svg\"); }")))
            << list;
    }
    // The baseline list gets no check mark rule, in contrast to the three lists above.
    EXPECT_FALSE(rules.contains(QLatin1String("demoBaselineList")));
    // A backslash starts an escape in a stylesheet, so a path written with backslashes would not
    // be read as intended.
    EXPECT_FALSE(rules.contains(QLatin1Char('\\')));
}
