// The application stylesheet (tokens, derived colours, pixel scaling) and the text of the
// window's own sheet. Expected colours are hand calculations of the compositing rules: e.g. Light
// with Marine, rgba(0,0,0,40) over rgba(0,112,192,80): alpha 40/255 + 80/255 × (1 − 40/255) =
// 0.4214 → 107; green (112 × 0.3137 × 0.8431) / 0.4214 = 70.3 → 70.
#include "config/theme.h"
#include "qt_printers.h"
#include "window/window_stylesheet.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace norvessa;

namespace {

// One theme and indicator pair with the four colours computed for it by hand. The theme's
// selection_bg and the indicator's popup_item_hover_bg are the inputs behind the numbers, so a
// change to either token means working the row out again.
struct DerivedCase
{
    ThemeName theme;
    IndicatorName indicator;
    // Equals selection_bg with its alpha halved and the fraction dropped: Light 40 gives 20, Dark
    // 35 gives 17, Aqua 25 gives 12. The indicator plays no part, so both rows of a theme agree.
    const char *alt_row_bg;
    // Equals selection_bg laid over popup_item_hover_bg. Dark with Marine: alpha 35/255 + 80/255 ×
    // (1 − 35/255) = 0.4079, which is 104; red is (255 × 0.1373) / 0.4079 = 85.8, cut to 85.
    // Fractions are dropped, not rounded.
    const char *selection_hover_bg;
    // Equals popup_item_hover_bg with an alpha that reaches the original strength when painted
    // twice. For 80 that is 1 − √(1 − 80/255) = 0.1716, or 43.75, cut to 43. The hover token does
    // not differ between themes, so the value varies with the indicator alone.
    const char *tree_hover_bg;
    // The same double-paint reduction applied to selection_hover_bg: alpha 107 becomes 60, 104
    // becomes 58 and 97 becomes 54, with red, green and blue untouched.
    const char *tree_selection_hover_bg;
};

// Read twice: directly by the derived colours test and through expected_value for the sheet's
// rules. It must hold a row for each theme and indicator pair, since expected_value finds these
// four names nowhere else and reports a failure without them.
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

// The loops below take their themes from here, so a new ThemeName has to be added by hand. The
// size check on THEMES fails when the token table grows, which is the reminder to do so.
const ThemeName ALL_THEMES[] = { ThemeName::LIGHT, ThemeName::AQUA, ThemeName::DARK };
const IndicatorName ALL_INDICATORS[] = { IndicatorName::MARINE, IndicatorName::EMBER };

// The blank in the path is deliberate test input: the sheet must carry the directory exactly as
// given, because later tests search for this text followed by the icon's file name.
const QString ICONS = QStringLiteral("/opt/nor vessa/resources/icons");

} // namespace

// Compares qss_values with the hand-worked rows as exact text, so spacing inside rgba(...) counts
// as well as the numbers.
TEST(ThemeValues, DerivedColoursForEveryThemeAndIndicator)
{
    for (const DerivedCase &c : DERIVED_CASES) {
        // Names the pair in any failure message, since the same expectations run for each of the
        // six rows.
        SCOPED_TRACE(
            (value_text(c.theme) + QLatin1Char('/') + value_text(c.indicator)).toStdString());
        const auto v = qss_values(c.theme, c.indicator, ICONS);
        EXPECT_EQ(v.value(QStringLiteral("alt_row_bg")), QLatin1String(c.alt_row_bg));
        EXPECT_EQ(
            v.value(QStringLiteral("selection_hover_bg")), QLatin1String(c.selection_hover_bg));
        EXPECT_EQ(v.value(QStringLiteral("tree_hover_bg")), QLatin1String(c.tree_hover_bg));
        EXPECT_EQ(v.value(QStringLiteral("tree_selection_hover_bg")),
            QLatin1String(c.tree_selection_hover_bg));
        // No hand-written number is needed here: tree_selection_bg must be the theme's own
        // selection_bg unchanged, whichever indicator is chosen. Compare tree_selection_hover_bg,
        // whose alpha is reduced.
        EXPECT_EQ(v.value(QStringLiteral("tree_selection_bg")), THEMES.at(c.theme).selection_bg);
        EXPECT_EQ(v.value(QStringLiteral("item_radius")), QStringLiteral("7"));
    }
}

// Covers the fields that are filled in by a default or from another field, as opposed to the
// literal colours, which the token table further down checks one by one.
TEST(ThemeValues, TokenTableHoldsThreeCompletedThemes)
{
    // An assertion that stops the test, because the lookups below use at(), which throws for a
    // theme that is not in the map.
    ASSERT_EQ(THEMES.size(), 3u);
    for (const ThemeName theme : ALL_THEMES) {
        const ThemeTokens &t = THEMES.at(theme);
        // popup_outline has to follow selection_outline in each theme. The token table below also
        // spells out both values, so changing one of them alone fails in two places.
        EXPECT_EQ(t.popup_outline, t.selection_outline);
        EXPECT_EQ(t.widget_radius, 8);
    }
    // The two tokens Light sets where the others keep the defaults.
    EXPECT_EQ(THEMES.at(ThemeName::LIGHT).disabled_bg, QStringLiteral("#C8C8C8"));
    EXPECT_EQ(THEMES.at(ThemeName::DARK).disabled_bg, QStringLiteral("rgba(180,180,180,20)"));
    EXPECT_EQ(THEMES.at(ThemeName::LIGHT).scrollbar_handle, QStringLiteral("rgba(0,0,0,32)"));
}

// Checks how composite_rgba reads its texts as well as its arithmetic. A text that is not a
// four-part rgba(...) counts as grey 128 at alpha 0.5. Over a fully transparent bottom that gives
// alpha 127.5, cut to 127.
TEST(ThemeValues, CompositingReadsRgbaAndTreatsOtherTextsAsHalfGrey)
{
    struct Case
    {
        // The order matters: top is painted over bottom. With top alpha 0 the bottom comes back
        // unchanged, and with top alpha 255 the bottom has no influence. When both alphas are 0
        // the combined alpha is 0 too, and the result must be plain zeros despite the division by
        // alpha in the formula.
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
    // The top text alone labels a failure. Several cases share a top or a bottom, so read the
    // expected value in the message to tell them apart.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.top);
        EXPECT_EQ(composite_rgba(QLatin1String(c.top), QLatin1String(c.bottom)),
            QLatin1String(c.expected));
    }
}

// double_paint_alpha solves 1 − (1 − a)² = alpha for a, which leaves the ends of the range fixed:
// 0 stays 0 and 255 stays 255. For 107 it gives 1 − √(1 − 107/255) = 0.2382, or 60.7, cut to 60.
TEST(ThemeValues, DoublePaintingAlphaOnlyChangesFourPartRgba)
{
    struct Case
    {
        // Texts that are not rgba with four numeric parts must come back as they went in: hex
        // colours, names, three parts, or an alpha that is not a number. This differs from
        // composite_rgba, which turns such texts into half grey.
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
    // Halving drops the fraction, so 35 becomes 17 where rounding 17.5 would give 18. The result
    // is also written without the blanks of the input, while a hex colour passes through
    // untouched.
    EXPECT_EQ(halve_rgba_alpha(QStringLiteral("rgba(255, 255, 255, 35)")),
        QStringLiteral("rgba(255,255,255,17)"));
    EXPECT_EQ(halve_rgba_alpha(QStringLiteral("#123456")), QStringLiteral("#123456"));
}

// Ties go to the even number: at 1.25, 2px is 2.5 and stays 2, while 6px is 7.5 and becomes 8. The
// small factors act like 0.75: at 0.5, 25px gives 18.75 and so 19, and at 0.1, 10px gives 7.5 and
// so 8.
TEST(ThemePixels, ScalingRoundsHalfToEvenWithAFloor)
{
    struct Case
    {
        double factor;
        // The unit must follow the digits directly and in lower case, so "12 px" and "12PX" stay
        // as they are. Numbers without the unit, such as colour channels and gradient stops, are
        // left alone too. "00px" comes back as "0px" because the number is read and written anew.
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
        // Both texts go through fromUtf8 so that the case with digits outside ASCII reaches the
        // function as those characters and not as separate bytes.
        EXPECT_EQ(scale_qss_pixels(QString::fromUtf8(c.in), c.factor), QString::fromUtf8(c.out));
    }
}

// Ties the finished sheet to the values it was built from: a colour typed straight into the
// template, without a placeholder, fails here unless some value happens to have the same text.
TEST(ThemeSheet, EveryPlaceholderIsFilledAndOnlyKnownColoursAppear)
{
    // Matches six-digit hex colours and rgba(...) up to the first closing bracket. Named colours
    // such as transparent are outside the pattern and are not compared here.
    static const QRegularExpression colour(QStringLiteral(R"(#[0-9A-Fa-f]{6}\b|rgba\([^)]*\))"));
    for (const ThemeName theme : ALL_THEMES) {
        for (const IndicatorName indicator : ALL_INDICATORS) {
            SCOPED_TRACE(
                (value_text(theme) + QLatin1Char('/') + value_text(indicator)).toStdString());
            const QString sheet = build_qss(theme, indicator, ICONS);
            // Placeholders begin with a dollar sign, so one left in the sheet means a name that
            // found no value.
            EXPECT_FALSE(sheet.contains(QLatin1Char('$')));
            EXPECT_EQ(sheet, build_qss(theme, indicator, ICONS)); // pure

            const auto values = qss_values(theme, indicator, ICONS);
            // The set holds whole values, so main_bg for Aqua goes in as one long gradient text.
            // The pattern finds the colours inside that gradient singly, which is why its stops
            // are added one by one below.
            QSet<QString> allowed;
            for (const QString &value : values)
                allowed.insert(value);
            // The gradient's own stops.
            for (auto it = colour.globalMatch(AQUA_GRADIENT); it.hasNext();)
                allowed.insert(it.next().captured(0));
            // The lookup is by exact text: the same colour in another letter case or with blanks
            // after the commas counts as unknown.
            for (auto it = colour.globalMatch(sheet); it.hasNext();) {
                const QString found = it.next().captured(0);
                EXPECT_TRUE(allowed.contains(found)) << found.toStdString();
            }
            // Checks that the stop position and the colour come from the same indicator. Marine
            // pairs 0.75 with rgba(0,176,240,128), and Ember pairs 0.8 with rgba(233,113,50,255).
            EXPECT_TRUE(sheet.contains(QStringLiteral("stop:%1 %2")
                                           .arg(values.value(QStringLiteral("hover_mid_stop")),
                                               values.value(QStringLiteral("hover_75")))));
        }
    }
}

// Spot checks of complete fragments of the sheet, to catch a right value filled into the wrong
// place, which the colour set of the previous test would accept.
TEST(ThemeSheet, IconsBackgroundsAndIndicatorGradients)
{
    const QString light = build_qss(ThemeName::LIGHT, IndicatorName::MARINE, ICONS);
    EXPECT_TRUE(light.contains(ICONS + QStringLiteral("/arrow_down_black.svg")));
    // Light must take no white icon at all, so a single arrow whose path ignores the icon variant
    // is enough to fail.
    EXPECT_FALSE(light.contains(QStringLiteral("_white.svg")));
    const QString dark = build_qss(ThemeName::DARK, IndicatorName::MARINE, ICONS);
    for (const char *arrow : { "arrow_down", "arrow_up", "arrow_left", "arrow_right" })
        EXPECT_TRUE(dark.contains(
            ICONS + QLatin1Char('/') + QLatin1String(arrow) + QStringLiteral("_white.svg")))
            << arrow;

    // Aqua's window background is the gradient and not base_bg, which is transparent for that
    // theme. Light and Dark use their base_bg as a flat colour.
    EXPECT_TRUE(
        build_qss(ThemeName::AQUA, IndicatorName::MARINE, ICONS)
            .contains(QStringLiteral("QMainWindow, QDialog { background: ") + AQUA_GRADIENT));
    EXPECT_TRUE(light.contains(QStringLiteral("QMainWindow, QDialog { background: #E6E6E6; }")));
    EXPECT_TRUE(dark.contains(QStringLiteral("QMainWindow, QDialog { background: #1E1F24; }")));

    // The three stops are hover_0, hover_mid_stop with hover_75, and hover_100. Marine's texts are
    // the same in the three themes, so one literal serves the whole loop.
    const QString marine_hover = QStringLiteral(
        "stop:0 rgba(0,112,192,64), stop:0.75 rgba(0,176,240,128), stop:1 rgba(102,204,255,230)");
    const QString ember_hover = QStringLiteral(
        "stop:0 rgba(192,0,0,0), stop:0.8 rgba(233,113,50,255), stop:1 rgba(255,192,0,255)");
    // The indicator alone decides the hover gradient. The negative check on the Ember sheet makes
    // sure that Marine's gradient is replaced and not left standing beside Ember's in some rule.
    for (const ThemeName theme : ALL_THEMES) {
        EXPECT_TRUE(build_qss(theme, IndicatorName::MARINE, ICONS).contains(marine_hover));
        const QString ember = build_qss(theme, IndicatorName::EMBER, ICONS);
        EXPECT_TRUE(ember.contains(ember_hover));
        // The pressed gradient has its own middle stop, 0.55 for Ember, but uses the same hover_75
        // colour as the hover gradient does at 0.8.
        EXPECT_TRUE(ember.contains(QStringLiteral("stop:0.55 rgba(233,113,50,255)")));
        EXPECT_FALSE(ember.contains(marine_hover));
    }
    // A locked choice still shows which option is chosen.
    EXPECT_TRUE(light.contains(QStringLiteral(
        "QCheckBox::indicator:disabled:checked { border: 1px solid #9B9B9B; background: "
        "rgba(120,120,120,220)")));
}

// Runs the pixel scaling over a real sheet instead of short samples. Because the reduction stops
// at three quarters, an 8px radius becomes 6px and not 4px.
TEST(ThemeSheet, HalfScaleKeepsHairlinesAndShrinksRadii)
{
    const QString sheet = build_qss(ThemeName::DARK, IndicatorName::MARINE, ICONS);
    const QString half = scale_qss_pixels(sheet, 0.5);
    // Equal counts mean that each 1px line survived and that no thicker line fell to 1px: a 2px
    // line gives 1.5, which rounds to the even 2.
    EXPECT_EQ(half.count(QStringLiteral("1px solid")), sheet.count(QStringLiteral("1px solid")));
    EXPECT_FALSE(half.contains(QStringLiteral("border-radius: 8px")));
    EXPECT_TRUE(half.contains(QStringLiteral("border-radius: 6px")));
    // Only pixel lengths move: the gradient stops and colours read the same.
    static const QRegularExpression px(QStringLiteral(R"(\d+px)"));
    // With the pixel lengths cut out of both texts the remainders must be identical. The QString
    // copies are needed because remove() edits its object in place, and both sheets are const.
    EXPECT_EQ(QString(half).remove(px), QString(sheet).remove(px));
}

// scale_stylesheet_fonts touches font-size and no other length. It writes one blank after the
// colon and two decimals, even at factor 1: 12.5px × 0.9 is 11.25px and 13px × 1.1 is 14.30px. A
// malformed number such as 1.2.3 leaves its text unchanged.
TEST(WindowSheet, FontSizesScaleWithTwoDecimals)
{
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
    // The whole-pixel form also rounds ties to the even number: 12.50 goes down to 12 while 13.50
    // goes up to 14.
    EXPECT_EQ(
        whole_pixel_font_sizes(QStringLiteral(
            "font-size: 11.25px; font-size: 12.50px; font-size: 13.50px; font-size: 21.00px")),
        QStringLiteral("font-size: 11px; font-size: 12px; font-size: 14px; font-size: 21px"));
}

// Keeps the window's sheet from reaching other widgets, and fixes how themes are layered: plain
// rules serve as Dark, prefixed rules override them for Light and Aqua, and the chart panel takes
// no override.
TEST(WindowSheet, EveryRuleBelongsToTheWindowAndOverridesCarryTheThemePrefix)
{
    const QString sheet = demo_window_stylesheet() + checkbox_glyph_stylesheet(ICONS);
    // Captures the text between one closing brace and the next opening one as the selector list.
    // Comments are not stripped here, as rules_of does, so a comment placed before a selector
    // would fail the prefix check.
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{[^{}]*\})"));
    int overrides = 0;
    int chart_rules = 0;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        // Each selector of a comma list is checked separately, because in a style sheet a prefix
        // on the first one does not carry over to the rest. simplified() removes the line breaks
        // and indents between them.
        for (QString selector : it.next().captured(1).split(QLatin1Char(','))) {
            selector = selector.simplified();
            SCOPED_TRACE(selector.toStdString());
            EXPECT_TRUE(selector.startsWith(QLatin1String("QWidget#demoScreen")));
            // An override is recognised by the theme property in its selector, and it must begin
            // with exactly one of the two prefixes. An override for any further theme has to be
            // admitted here first.
            if (selector.contains(QLatin1String("demoTheme"))) {
                ++overrides;
                EXPECT_TRUE(selector.startsWith(theme_override_prefix(ThemeName::LIGHT))
                    || selector.startsWith(theme_override_prefix(ThemeName::AQUA)));
                EXPECT_FALSE(selector.contains(QLatin1String("demoChartPanel")));
            }
            // The panel must hang directly under the unprefixed window selector, so a chart rule
            // written in some other form fails even if it would match the same widget.
            if (selector.contains(QLatin1String("demoChartPanel"))) {
                ++chart_rules;
                EXPECT_TRUE(
                    selector.startsWith(QLatin1String("QWidget#demoScreen QFrame#demoChartPanel")));
            }
        }
    }
    // The counters go up per selector, not per rule. These lower bounds keep the loop from passing
    // without having checked much, for instance if the pattern stopped matching.
    EXPECT_GT(overrides, 40);
    EXPECT_GT(chart_rules, 8);
    EXPECT_FALSE(sheet.contains(QLatin1Char('@')));
    // Dark is the base look, so its values belong in the plain rules. colour_of relies on this
    // when the colour test falls back from a theme's override to the plain selector.
    EXPECT_FALSE(sheet.contains(QLatin1String("demoTheme=\"Dark\"")));
}

// The path has a drive letter and a blank, so the rules must put it in quotes inside url(...) and
// keep the forward slashes.
TEST(WindowSheet, CheckGlyphRulesUseAbsoluteForwardSlashPaths)
{
    const QString icons = QStringLiteral("C:/Program Files/Norvessa/resources/icons");
    const QString rules = checkbox_glyph_stylesheet(icons);
    for (const char *list : { "QListView#demoGroupSelectionList",
             "QListWidget#demoPreparedRowsList", "QListWidget#demoProcessedRowsList" }) {
        // The leading blank is the descendant combinator: the same text is appended to the plain
        // window selector and to Light's prefix. Light needs its own mark, so each list is
        // expected under both.
        const QString selector = QStringLiteral(" %1::indicator:checked").arg(QLatin1String(list));
        EXPECT_TRUE(rules.contains(QStringLiteral("QWidget#demoScreen") + selector
            + QStringLiteral(" { image: url(\"") + icons
            + QStringLiteral("/check_mark_dark.svg\"); }")))
            << list;
        EXPECT_TRUE(rules.contains(theme_override_prefix(ThemeName::LIGHT) + selector
            + QStringLiteral(" { image: url(\"") + icons
            + QStringLiteral("/check_mark_light.svg\"); }")))
            << list;
    }
    // The baseline list has no check boxes, which is also why LIST_COLOURS leaves it out of the
    // indicator rows.
    EXPECT_FALSE(rules.contains(QLatin1String("demoBaselineList")));
    EXPECT_FALSE(rules.contains(QLatin1Char('\\')));
}

namespace {

// ---- Every colour of the sheets, against tables written out from the description ----

// The token table: Light, Dark, Aqua.
struct TokenRow
{
    const char *name;
    // A pointer to the member, so that one loop can read any token as THEMES.at(theme).*field. It
    // must name the same token as the text beside it: the test reads the actual value through the
    // pointer and looks up the expected one by name.
    QString ThemeTokens::*field;
    // The order here is Light, Dark, Aqua, while the window and dialog tables below put Dark
    // first. Take care when copying rows between them.
    const char *light, *dark, *aqua;
};

// Holds the themes' own values, which are also what Marine uses. Token texts are compared exactly,
// including the letter case of hex colours. A new placeholder of the application sheet needs a row
// here or a branch in expected_value.
const TokenRow TOKEN_TABLE[] = {
    { "base_bg", &ThemeTokens::base_bg, "#E6E6E6", "#1E1F24", "transparent" },
    { "base_fg", &ThemeTokens::base_fg, "#1E1E1E", "#EDEEF2", "#FFFFFF" },
    { "panel_bg", &ThemeTokens::panel_bg, "#FFFFFF", "#2A2B31", "transparent" },
    { "popup_bg", &ThemeTokens::popup_bg, "#FFFFFF", "#2A2B31", "#333399" },
    { "popup_sel_fg", &ThemeTokens::popup_sel_fg, "#000000", "#EDEEF2", "#FFFFFF" },
    { "control_bg", &ThemeTokens::control_bg, "#FFFFFF", "rgba(0,0,0,35)", "rgba(0,0,0,35)" },
    { "list_bg", &ThemeTokens::list_bg, "#FFFFFF", "rgba(0,0,0,35)", "rgba(0,0,0,35)" },
    { "progress_bg", &ThemeTokens::progress_bg, "#E6E6E6", "#2A2C33", "rgba(0,0,0,60)" },
    { "border", &ThemeTokens::border, "#555555", "#AFAFAF", "#C3C3D7" },
    { "control_border", &ThemeTokens::control_border, "#555555", "#AFAFAF", "#C3C3D7" },
    { "control_border_disabled", &ThemeTokens::control_border_disabled, "#9B9B9B", "#696969",
        "#87879B" },
    { "disabled_border", &ThemeTokens::disabled_border, "#9B9B9B", "#696969", "#87879B" },
    { "category_border", &ThemeTokens::category_border, "rgba(150,150,150,160)",
        "rgba(130,130,130,150)", "rgba(200,200,200,120)" },
    { "category_title_fg", &ThemeTokens::category_title_fg, "rgba(140,140,140,220)",
        "rgba(160,160,160,220)", "rgba(210,210,210,200)" },
    { "disabled_fg", &ThemeTokens::disabled_fg, "rgba(120,120,120,220)", "rgba(150,150,150,170)",
        "rgba(180,180,180,160)" },
    { "button_bg", &ThemeTokens::button_bg, "#FFFFFF", "#2A2B31", "rgba(255,255,255,0)" },
    { "button_fg", &ThemeTokens::button_fg, "#1E1E1E", "#EDEEF2", "#FFFFFF" },
    { "accent", &ThemeTokens::accent, "rgba(0,176,240,180)", "rgba(0,176,240,200)",
        "rgba(0,176,240,200)" },
    { "accent_light", &ThemeTokens::accent_light, "rgba(102,204,255,200)", "rgba(102,204,255,220)",
        "rgba(102,204,255,220)" },
    { "selection_bg", &ThemeTokens::selection_bg, "rgba(0,0,0,40)", "rgba(255,255,255,35)",
        "rgba(255,255,255,25)" },
    { "selection_fg", &ThemeTokens::selection_fg, "#000000", "#FFFFFF", "#FFFFFF" },
    { "selection_outline", &ThemeTokens::selection_outline, "rgba(0,0,0,80)",
        "rgba(255,255,255,80)", "rgba(255,255,255,60)" },
    { "msg_pass_fg", &ThemeTokens::msg_pass_fg, "#29A340", "#00EE00", "#00EE00" },
    { "msg_fail_fg", &ThemeTokens::msg_fail_fg, "#C67E0A", "#FF9201", "#FF9201" },
    { "hover_0", &ThemeTokens::hover_0, "rgba(0,112,192,64)", "rgba(0,112,192,64)",
        "rgba(0,112,192,64)" },
    { "hover_75", &ThemeTokens::hover_75, "rgba(0,176,240,128)", "rgba(0,176,240,128)",
        "rgba(0,176,240,128)" },
    { "hover_100", &ThemeTokens::hover_100, "rgba(102,204,255,230)", "rgba(102,204,255,230)",
        "rgba(102,204,255,230)" },
    { "popup_item_sel_bg", &ThemeTokens::popup_item_sel_bg, "rgba(0,112,192,64)",
        "rgba(0,112,192,64)", "rgba(0,112,192,64)" },
    { "popup_item_hover_bg", &ThemeTokens::popup_item_hover_bg, "rgba(0,112,192,80)",
        "rgba(0,112,192,80)", "rgba(0,112,192,80)" },
    { "popup_outline", &ThemeTokens::popup_outline, "rgba(0,0,0,80)", "rgba(255,255,255,80)",
        "rgba(255,255,255,60)" },
    { "disabled_bg", &ThemeTokens::disabled_bg, "#C8C8C8", "rgba(180,180,180,20)",
        "rgba(180,180,180,20)" },
    { "scrollbar_handle", &ThemeTokens::scrollbar_handle, "rgba(0,0,0,32)", "rgba(255,255,255,32)",
        "rgba(255,255,255,32)" },
};

// What Ember puts in place of the theme's values, whatever the theme.
const std::pair<const char *, const char *> EMBER_TABLE[] = {
    { "accent", "rgba(233,113,50,200)" },
    { "accent_light", "rgba(255,192,0,220)" },
    { "hover_0", "rgba(192,0,0,0)" },
    { "hover_mid_stop", "0.8" },
    { "press_mid_stop", "0.55" },
    { "hover_75", "rgba(233,113,50,255)" },
    { "hover_100", "rgba(255,192,0,255)" },
    { "popup_item_sel_bg", "rgba(233,113,50,64)" },
    { "popup_item_hover_bg", "rgba(233,113,50,80)" },
};

// Written out in full instead of using AQUA_GRADIENT, so that a change to the constant in the
// program is noticed. The two literals join into one text, and blanks count where qss_values is
// compared.
const char *const AQUA_MAIN_BG = "qradialgradient(cx:0, cy:0, radius:1.60, stop:0 #7030A0, "
                                 "stop:0.5 #0070C0, stop:1 #88C8E4)";

// The value a placeholder of the application sheet takes, from the tables above alone.
QString expected_value(ThemeName theme, IndicatorName indicator, const QString &name)
{
    // Picks the theme's column of a row; what is neither Light nor Dark is Aqua.
    const auto column = [theme](const TokenRow &row) {
        return QLatin1String(theme == ThemeName::LIGHT ? row.light
                : theme == ThemeName::DARK             ? row.dark
                                                       : row.aqua);
    };
    // Must come before the token table, because most of these names appear there with Marine's
    // value. For Light with Ember, accent has to give rgba(233,113,50,200) and not the table's
    // rgba(0,176,240,180).
    if (indicator == IndicatorName::EMBER) {
        for (const auto &[value, ember] : EMBER_TABLE)
            if (name == QLatin1String(value))
                return QLatin1String(ember);
    }
    // Reached with Marine alone, since Ember's two middle stops were returned above. They are no
    // theme tokens and have no row in TOKEN_TABLE.
    if (name == QLatin1String("hover_mid_stop"))
        return QStringLiteral("0.75");
    if (name == QLatin1String("press_mid_stop"))
        return QStringLiteral("0.25");
    // The derived colours depend on theme and indicator together, so both must match before a name
    // is compared. A name that is none of the four falls through to the lookups below.
    for (const DerivedCase &c : DERIVED_CASES) {
        if (c.theme != theme || c.indicator != indicator)
            continue;
        if (name == QLatin1String("alt_row_bg"))
            return QLatin1String(c.alt_row_bg);
        if (name == QLatin1String("selection_hover_bg"))
            return QLatin1String(c.selection_hover_bg);
        if (name == QLatin1String("tree_hover_bg"))
            return QLatin1String(c.tree_hover_bg);
        if (name == QLatin1String("tree_selection_hover_bg"))
            return QLatin1String(c.tree_selection_hover_bg);
    }
    // Aqua paints its window with the gradient while its base_bg is transparent; the other themes
    // reuse base_bg. The recursive call ends in the token table.
    if (name == QLatin1String("main_bg")) {
        return theme == ThemeName::AQUA ? QLatin1String(AQUA_MAIN_BG)
                                        : expected_value(theme, indicator, "base_bg");
    }
    // An alias: selection_bg has no Ember replacement, so the indicator passed along does not
    // change the answer.
    if (name == QLatin1String("tree_selection_bg"))
        return expected_value(theme, indicator, "selection_bg");
    for (const TokenRow &row : TOKEN_TABLE)
        if (name == QLatin1String(row.name))
            return column(row);
    // An unknown name marks the test as failed without stopping it, and the null string returned
    // then fails the caller's comparison as well, which adds the theme and selector to the output.
    ADD_FAILURE() << "no value " << name.toStdString();
    return {};
}

// The colour rules of the application sheet: selector, property, the value it takes.
const char *const APP_SHEET_COLOURS[][3] = {
    { "QWidget", "color", "base_fg" },
    { "QMainWindow", "background", "main_bg" },
    { "QDialog", "background", "main_bg" },
    { "QWidget:disabled", "color", "disabled_fg" },
    { "QPushButton", "background", "button_bg" },
    { "QPushButton", "color", "button_fg" },
    { "QPushButton", "border", "border" },
    { "QPushButton:hover", "border", "hover_100" },
    { "QPushButton:pressed", "border", "accent_light" },
    { "QPushButton:checked", "background", "accent" },
    { "QPushButton:checked", "color", "selection_fg" },
    { "QPushButton:checked", "border", "accent_light" },
    { "QPushButton:disabled", "background", "disabled_bg" },
    { "QPushButton:disabled", "border", "disabled_border" },
    { "QPushButton:disabled", "color", "disabled_fg" },
    { "QLineEdit", "background", "control_bg" },
    { "QLineEdit", "color", "base_fg" },
    { "QLineEdit", "border", "control_border" },
    { "QLineEdit", "selection-background-color", "selection_bg" },
    { "QLineEdit", "selection-color", "selection_fg" },
    { "QLineEdit:disabled", "background", "disabled_bg" },
    { "QLineEdit:disabled", "border", "disabled_border" },
    { "QLineEdit:disabled", "color", "disabled_fg" },
    { "QPlainTextEdit", "background", "control_bg" },
    { "QTextEdit", "border", "control_border" },
    { "QTextEdit:hover", "border", "hover_100" },
    { "QPlainTextEdit:disabled", "background", "disabled_bg" },
    { "QComboBox", "background", "control_bg" },
    { "QComboBox", "color", "base_fg" },
    { "QComboBox", "border", "control_border" },
    { "QComboBox:hover", "border", "hover_100" },
    { "QComboBox:disabled", "background", "disabled_bg" },
    { "QComboBox:disabled", "border", "disabled_border" },
    { "QComboBox:disabled", "color", "disabled_fg" },
    { "QDoubleSpinBox", "background", "control_bg" },
    { "QSpinBox:hover", "border", "hover_100" },
    { "QSpinBox:disabled", "color", "disabled_fg" },
    { "QComboBox QAbstractItemView", "color", "popup_sel_fg" },
    { "QComboBox QAbstractItemView", "border", "popup_outline" },
    { "QComboBox QAbstractItemView", "selection-background-color", "popup_item_sel_bg" },
    { "QComboBox QAbstractItemView::item:selected", "background", "popup_item_sel_bg" },
    { "QComboBox QAbstractItemView::item:hover:!selected", "background", "popup_item_hover_bg" },
    { "QRadioButton::indicator", "border", "control_border" },
    { "QRadioButton::indicator:checked", "border", "accent_light" },
    { "QRadioButton::indicator:checked", "background", "accent" },
    { "QRadioButton::indicator:disabled", "border", "disabled_border" },
    { "QRadioButton::indicator:disabled:checked", "border", "disabled_border" },
    { "QRadioButton::indicator:disabled:checked", "background", "disabled_fg" },
    { "QCheckBox::indicator", "border", "control_border" },
    { "QCheckBox::indicator:checked", "border", "accent_light" },
    { "QCheckBox::indicator:checked", "background", "accent" },
    { "QCheckBox::indicator:disabled", "border", "disabled_border" },
    { "QCheckBox::indicator:disabled:checked", "border", "disabled_border" },
    { "QCheckBox::indicator:disabled:checked", "background", "disabled_fg" },
    { "QListWidget", "background", "list_bg" },
    { "QListView", "color", "base_fg" },
    { "QListWidget", "border", "control_border" },
    { "QListView", "selection-color", "selection_fg" },
    { "QListWidget::item:selected", "background", "selection_bg" },
    { "QListView::item:selected", "color", "selection_fg" },
    { "QListWidget::item:selected", "border", "selection_outline" },
    { "QListView::item:hover:!selected", "background", "popup_item_hover_bg" },
    { "QListWidget::item:selected:hover", "background", "selection_hover_bg" },
    { "QListView::item:selected:hover", "background", "selection_hover_bg" },
    { "QListWidget::item:selected:hover", "color", "selection_fg" },
    { "QListView::item:selected:hover", "border", "selection_outline" },
    { "QListWidget:disabled", "background", "disabled_bg" },
    { "QListView:disabled", "color", "disabled_fg" },
    { "QListWidget:disabled", "border", "control_border_disabled" },
    { "QListWidget::item:disabled", "color", "disabled_fg" },
    { "QTreeView", "background", "list_bg" },
    { "QTreeWidget", "border", "control_border" },
    { "QTreeWidget", "alternate-background-color", "alt_row_bg" },
    { "QTreeView", "alternate-background-color", "alt_row_bg" },
    { "QTreeWidget::item:selected", "background", "tree_selection_bg" },
    { "QTreeView::item:selected", "border", "selection_outline" },
    { "QTreeWidget::item:hover:!selected", "background", "tree_hover_bg" },
    { "QTreeView::item:hover:!selected", "background", "tree_hover_bg" },
    { "QTreeWidget::item:selected:hover", "background", "tree_selection_hover_bg" },
    { "QTreeView::item:selected:hover", "color", "selection_fg" },
    { "QTreeView:disabled", "background", "disabled_bg" },
    { "QTreeWidget:disabled", "border", "control_border_disabled" },
    { "QHeaderView::section", "color", "category_title_fg" },
    { "QTabWidget::pane", "border", "border" },
    { "QTabBar::tab", "background", "button_bg" },
    { "QTabBar::tab", "color", "button_fg" },
    { "QTabBar::tab", "border", "border" },
    { "QTabBar::tab:selected", "background", "accent" },
    { "QTabBar::tab:selected", "color", "selection_fg" },
    { "QScrollBar::handle:vertical", "background", "scrollbar_handle" },
    { "QScrollBar::handle:horizontal", "border", "border" },
    { "QScrollBar::handle:hover", "background", "accent" },
    { "QScrollBar::handle:hover", "border", "accent" },
    { "QScrollBar::handle:disabled", "background", "disabled_bg" },
    { "QScrollBar::handle:disabled", "border", "disabled_border" },
    { "QProgressBar", "background", "progress_bg" },
    { "QProgressBar", "border", "border" },
    { "QProgressBar", "color", "base_fg" },
    { "QProgressBar::chunk", "background", "accent" },
    { "QGroupBox", "border", "category_border" },
    { "QGroupBox::title", "color", "category_title_fg" },
    { "QStatusBar", "color", "base_fg" },
    { "QMenu", "background", "popup_bg" },
    { "QMenu", "color", "popup_sel_fg" },
    { "QMenu", "border", "border" },
    { "QMenu::item:selected", "background", "popup_item_hover_bg" },
    { "QToolTip", "background", "popup_bg" },
    { "QToolTip", "color", "popup_sel_fg" },
    { "QToolTip", "border", "border" },
};

// A window sheet colour: element (after the window selector; empty: the window itself),
// property, and the Dark, Light and Aqua values (null: as Dark).
struct WindowColour
{
    // Uses the selector syntax of the sheet without the window's own part, which the test puts in
    // front for the theme at hand. It is a bare pointer, so whoever fills it must keep the text
    // alive.
    const char *element;
    const char *property;
    // A null for Light or Aqua expects Dark's colour. That holds when the theme has no override,
    // and also when it has one that repeats the same value.
    const char *dark, *light, *aqua;
};

// Names for the four list selectors, so that LIST_COLOURS can say which lists share a rule.
const char *const GROUPS = "QListView#demoGroupSelectionList";
const char *const OPERANDS = "QListWidget#demoPreparedRowsList";
const char *const ROWS = "QListWidget#demoProcessedRowsList";
const char *const BASELINES = "QListWidget#demoBaselineList";

// Colours go through normal() before comparison, so letter case and blanks do not matter here,
// unlike in the token table. For borders the row holds the colour alone, without width and style.
const WindowColour WINDOW_COLOURS[] = {
    { "", "background", "#1e1f24", "#e6e6e6",
        "qradialgradient(cx:0.12, cy:0.1, radius:1.6, fx:0.12, fy:0.1, stop:0 #7030a0, "
        "stop:0.48 #0070c0, stop:1 #88c8e4)" },
    { "", "color", "#edeef2", "#1e1e1e", nullptr },
    { "QFrame#demoRail", "background", "#25262d", "#f5f7fa", "rgba(0,35,90,215)" },
    { "QFrame#demoRail", "border-right", "rgba(220,220,220,30)", "#c8d0da",
        "rgba(220,245,255,90)" },
    { "QLabel#demoBrand", "color", "#88c8e4", "#0070c0", nullptr },
    { "QLabel#demoEyebrow", "color", "#88c8e4", "#0070c0", nullptr },
    { "QLabel#demoStepMark", "color", "#88c8e4", "#0070c0", nullptr },
    { "QLabel#demoHeading", "color", "#ffffff", "#1e1e1e", nullptr },
    { "QLabel#demoWorkflowTitle", "color", "#ffffff", "#1e1e1e", nullptr },
    // Aqua's secondary texts are white: Dark's grey is unreadable on the gradient's pale part.
    { "QLabel#demoSubheading", "color", "#aab2c8", "#536273", "#ffffff" },
    { "QLabel#demoMuted", "color", "#aab2c8", "#536273", "#ffffff" },
    { "QLabel#demoEdition", "color", "#aab2c8", "#536273", nullptr },
    { "QLabel#demoCounter", "color", "#aab2c8", "#536273", "#ffffff" },
    { "QLabel#demoTagline", "color", "#a8afbf", "#536273", nullptr },
    { "QLabel#demoStepTitle", "color", "#b6bdca", "#1e1e1e", nullptr },
    { "QLabel#demoStepTitle[stage=\"current\"]", "color", "#ffffff", "#005a9c", nullptr },
    { "QLabel#demoStepDetail", "color", "#7e8797", "#536273", nullptr },
    { "QLabel#demoStepDetail[stage=\"current\"]", "color", "#88c8e4", "#0070c0", nullptr },
    { "QFrame#demoStep", "border-left", "#3a3c46", nullptr, nullptr },
    { "QFrame#demoStep[stage=\"current\"]", "border-left", "#88c8e4", nullptr, nullptr },
    { "QFrame#demoStep[stage=\"complete\"]", "border-left", "#6b9ed0", nullptr, nullptr },
    { "QFrame#demoStep[available=\"true\"]:hover", "background", "rgba(136,200,228,12)", nullptr,
        nullptr },
    { "QFrame#demoErrorCard", "background", "#2a2b31", "#ffffff", "rgba(0,35,90,158)" },
    { "QFrame#demoErrorCard", "border", "rgba(220,220,220,32)", "#c8d0da",
        "rgba(210,240,255,130)" },
    { "QWidget#demoResultPanel", "background", "#24252b", "#ffffff", "rgba(0,35,90,158)" },
    { "QWidget#demoResultPanel", "border", "rgba(220,220,220,32)", "#c8d0da",
        "rgba(210,240,255,130)" },
    { "QFrame#demoOpenCard", "background", "#24252b", "#ffffff", "rgba(0,35,90,158)" },
    { "QFrame#demoOpenCard", "border", "rgba(220,220,220,32)", "#c8d0da", "rgba(210,240,255,130)" },
    { "QFrame#demoOpenCard[dashed=\"true\"]", "border", "#6b93b8", "#6693b8", "#9ed6ee" },
    { "QFrame#demoOpenCard[dashed=\"true\"]", "background", "rgba(136,200,228,10)",
        "rgba(0,112,192,8)", "rgba(0,112,192,25)" },
    { "QWidget#demoWorkflowCard", "background", "#24252b", "#f6f9fc", "rgba(0,32,85,145)" },
    { "QWidget#demoWorkflowCard", "border", "rgba(136,200,228,65)", "#9dc8e2",
        "rgba(195,235,255,135)" },
    { "QWidget#demoCalloutCard", "background", "#24252b", "#f6f9fc", "rgba(0,35,90,158)" },
    { "QWidget#demoCalloutCard", "border", "rgba(220,220,220,32)", "#c8d0da",
        "rgba(210,240,255,130)" },
    { "QFrame#demoDivider", "background", "#3a3c46", "#c8d0da", "rgba(220,245,255,90)" },
    { "QPushButton#demoPrimaryButton", "background", "#5b8fcb", nullptr, nullptr },
    { "QPushButton#demoPrimaryButton", "border", "#88c8e4", nullptr, nullptr },
    { "QPushButton#demoPrimaryButton", "color", "#ffffff", nullptr, nullptr },
    { "QPushButton#demoPrimaryButton:hover", "background", "#6ea2db", nullptr, nullptr },
    { "QPushButton#demoSecondaryButton", "background", "transparent", "#ffffff", nullptr },
    // Aqua's outlined buttons: white words and a pale outline that read on the gradient.
    { "QPushButton#demoSecondaryButton", "border", "#596273", "#8b99a8", "rgba(210,240,255,150)" },
    { "QPushButton#demoSecondaryButton", "color", "#dce3ed", "#1e1e1e", "#ffffff" },
    { "QWidget#demoSegmented", "background", "#24252b", "#eef2f6", "rgba(0,35,90,158)" },
    { "QWidget#demoSegmented", "border", "#596273", "#c8d0da", "rgba(210,240,255,130)" },
    { "QToolButton#demoSegmentButton", "color", "#aab2c8", "#536273", "#d7ecfa" },
    { "QToolButton#demoSegmentButton:checked", "background", "#5b8fcb", "#1671ba", "#0070c0" },
    { "QToolButton#demoSegmentButton:checked", "border", "#5b8fcb", "#1671ba", "#9ed6ee" },
    { "QToolButton#demoSegmentButton:checked", "color", "#ffffff", "#ffffff", "#ffffff" },
    { "QToolButton#demoInfoButton", "background", "#30333c", "#ffffff", "rgba(0,35,90,158)" },
    { "QToolButton#demoInfoButton", "border", "#58718d", "#9dc8e2", "#9ed6ee" },
    { "QToolButton#demoInfoButton", "color", "#88c8e4", "#0070c0", "#ffffff" },
    { "QToolButton#demoInfoButton:hover", "background", "#3b5b78", "#e8f1f8",
        "rgba(0,112,192,55)" },
    { "QFrame#demoLanguageSwitcher", "background", "rgba(20,26,38,120)", "#ffffff", nullptr },
    { "QFrame#demoLanguageSwitcher", "border", "#596273", "#8b99a8", nullptr },
    { "QToolButton#demoLanguageButton", "color", "#cdd4df", "#405064", nullptr },
    { "QToolButton#demoLanguageButton:checked", "background", "#1671ba", "#1671ba", nullptr },
    { "QToolButton#demoLanguageButton:checked", "color", "#ffffff", "#ffffff", nullptr },
    { "QToolButton#demoSettingsButton", "background", "transparent", "#ffffff", nullptr },
    { "QToolButton#demoSettingsButton", "border", "#596273", "#8b99a8", nullptr },
    { "QToolButton#demoRowCheckbox", "border", "#7a8699", "#8b99a8", nullptr },
    { "QToolButton#demoRowCheckbox", "background", "#1e1f24", "#ffffff", nullptr },
    { "QToolButton#demoRowCheckbox:checked", "border", "#88c8e4", "#0070c0", nullptr },
    { "QToolButton#demoRowCheckbox:checked", "background", "#88c8e4", "#0070c0", nullptr },
    // Warnings and the error text: Light's dark amber is the program's own (the warm text of the
    // dark themes all but vanishes on pale surfaces), so only their surfaces are held here.
    { "QLabel#demoWarning", "background", "rgba(255,146,1,20)", nullptr, nullptr },
    { "QLabel#demoWarning", "border", "rgba(255,146,1,105)", nullptr, nullptr },
};

// Rules that hold for several lists at once: %1 is each list of the set.
struct ListColour
{
    // The lists that must each carry the colour. They are expanded to one WindowColour per list
    // before the test runs its lookups.
    std::vector<const char *> lists;
    // Its element contains %1 where the list's selector goes, so it cannot be looked up until that
    // has been replaced.
    WindowColour colour;
};

// The sets differ on purpose: selected items are checked for three lists without ROWS, check marks
// for three without BASELINES, and the card look for GROUPS. Expanded, the 14 entries make 34
// checks per theme.
const ListColour LIST_COLOURS[] = {
    { { GROUPS, OPERANDS, ROWS, BASELINES },
        { "%1", "background", "#24252b", "#ffffff", "rgba(0,35,90,190)" } },
    { { GROUPS, OPERANDS, ROWS, BASELINES }, { "%1", "border", "#596273", "#8b99a8", "#9ed6ee" } },
    { { GROUPS, OPERANDS, ROWS, BASELINES }, { "%1", "color", "#f4f7fb", "#1e1e1e", "#ffffff" } },
    { { GROUPS, OPERANDS, BASELINES },
        { "%1::item:selected", "background", "#34597a", nullptr, nullptr } },
    { { GROUPS, OPERANDS, BASELINES },
        { "%1::item:selected", "color", "#ffffff", "#ffffff", "#ffffff" } },
    { { GROUPS, OPERANDS, ROWS }, { "%1::indicator", "border", "#7a8699", "#8b99a8", "#9ed6ee" } },
    { { GROUPS, OPERANDS, ROWS },
        { "%1::indicator", "background", "#1e1f24", "#ffffff", "rgba(0,20,65,150)" } },
    { { GROUPS, OPERANDS, ROWS },
        { "%1::indicator:checked", "border", "#88c8e4", "#0070c0", "#9ed6ee" } },
    { { GROUPS, OPERANDS, ROWS },
        { "%1::indicator:checked", "background", "#88c8e4", "#0070c0", "#9ed6ee" } },
    { { GROUPS },
        { "%1[cardsMode=\"true\"]::item", "border", "#596273", "#c8d0da",
            "rgba(255,255,255,90)" } },
    { { GROUPS },
        { "%1[cardsMode=\"true\"]::item", "background", "#1e1f24", "#f6f9fc",
            "rgba(0,20,65,120)" } },
    { { GROUPS },
        { "%1[cardsMode=\"true\"]::item:selected", "border", "#88c8e4", "#0070c0", "#9ed6ee" } },
    { { GROUPS },
        { "%1[cardsMode=\"true\"]::item:selected", "background", "rgba(136,200,228,20)",
            "rgba(0,112,192,10)", "rgba(0,112,192,55)" } },
};

// The chart panel's rules, one look in every theme: element after the panel, property, value.
const char *const CHART_COLOURS[][3] = {
    { "", "background", "#ffffff" },
    { "", "border", "#d7d9de" },
    { "QLabel#demoChartEyebrow", "color", "#0070c0" },
    { "QLabel#demoMuted", "color", "#536273" },
    { "QFrame#demoZoomPill", "background", "#f3f5f8" },
    { "QFrame#demoZoomPill", "border", "#d7d9de" },
    { "#demoZoomButton", "color", "#1e1e1e" },
    { "#demoZoomButton:hover", "background", "rgba(0,112,192,15)" },
    { "QLabel#demoZoomPercent", "color", "#1e1e1e" },
};

// The table dialog's own sheet: selector, property, Dark, Light, Aqua.
const char *const DIALOG_COLOURS[][5] = {
    { "QDialog#demoOverallMeanDialog", "background", "#2a2b31", "#ffffff", "#06356f" },
    { "QDialog#demoOverallMeanDialog", "color", "#f4f7fb", "#1e1e1e", "white" },
    { "QDialog#demoOverallMeanDialog QPushButton", "background", "#30323a", "#ffffff",
        "rgba(0,35,90,220)" },
    { "QDialog#demoOverallMeanDialog QPushButton", "border", "#596273", "#8b99a8", "#9ed6ee" },
    { "QDialog#demoOverallMeanDialog QPushButton", "color", "#f4f7fb", "#1e1e1e", "white" },
    { "QDialog#demoOverallMeanDialog QTableView", "background", "#202126", "white", "#06356f" },
    { "QDialog#demoOverallMeanDialog QTableView", "alternate-background-color", "#292b32",
        "#f3f7fb", "#07549a" },
    { "QDialog#demoOverallMeanDialog QTableView::item:alternate", "background", "#292b32",
        "#f3f7fb", "#07549a" },
    { "QDialog#demoOverallMeanDialog QTableView", "color", "#e8ebf2", "#1e1e1e", "white" },
    { "QDialog#demoOverallMeanDialog QTableView", "gridline-color", "#596273", "#d6dde5",
        "#9ed6ee" },
    { "QDialog#demoOverallMeanDialog QHeaderView::section", "background", "#30323a", "#e8f1f8",
        "#0070c0" },
    { "QDialog#demoOverallMeanDialog QHeaderView::section", "color", "#e8ebf2", "#405064",
        "white" },
};

// A sheet as rules: each rule's selectors and its declarations in order.
struct Rule
{
    QStringList selectors;
    // Kept in the order of the sheet, repeats included, because colour_of lets the last
    // declaration of a property win.
    std::vector<std::pair<QString, QString>> declarations;
};

// A small reader for flat sheets, where a block holds declarations and no nested braces. It takes
// the sheet by value because it cuts the comments out of its own copy.
std::vector<Rule> rules_of(QString sheet)
{
    // The shortest match stops at the first end mark, so two comments do not swallow the rules
    // between them, and the dot has to match line breaks for comments that run over several lines.
    static const QRegularExpression comment(
        QStringLiteral(R"(/\*.*?\*/)"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression block(QStringLiteral(R"(([^{}]+)\{([^{}]*)\})"));
    sheet.remove(comment);
    std::vector<Rule> rules;
    for (auto it = block.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        Rule rule;
        // One rule for "QMainWindow, QDialog" becomes two entries, so that a lookup by either name
        // finds it.
        for (const QString &selector : match.captured(1).split(u','))
            rule.selectors.append(selector.simplified());
        for (const QString &declaration : match.captured(2).split(u';')) {
            // The first colon separates property and value, so a gradient such as
            // qradialgradient(cx:0, cy:0, ...) keeps its own colons. The blank piece after the
            // last semicolon has no colon, gives −1 and is skipped.
            const qsizetype colon = declaration.indexOf(u':');
            if (colon > 0)
                rule.declarations.emplace_back(
                    declaration.left(colon).simplified(), declaration.mid(colon + 1).simplified());
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// What the sheet sets `property` of `selector` to: the last such declaration of the rules
// that name the selector; its colour alone ("1px solid #abc" gives "#abc").
std::optional<QString> colour_of(
    const std::vector<Rule> &rules, const QString &selector, const QString &property)
{
    // Stays empty when no rule sets the property. Callers depend on that difference: the window
    // check falls back to the plain rule, and the comparisons show <unset>.
    std::optional<QString> found;
    for (const Rule &rule : rules) {
        // The selector must match in full: "QLineEdit" does not find "QLineEdit:disabled", and a
        // more general rule is not consulted. Order alone decides between hits, without the
        // specificity a real style engine would weigh.
        if (!rule.selectors.contains(selector))
            continue;
        // Property names must be equal too, so a colour set through background-color is not found
        // under background.
        for (const auto &[name, value] : rule.declarations)
            if (name == property)
                found = value;
    }
    // The colour is taken as the part after the last blank, so it must be written without inner
    // blanks: "1px solid rgba(0, 0, 0, 40)" would yield "40)". Gradients contain blanks between
    // their stops and are therefore kept whole.
    if (found && !found->contains(QLatin1String("gradient")))
        found = found->section(u' ', -1);
    return found;
}

// Colour texts compared as written, less blanks and case; "white" is #ffffff.
QString normal(QString colour)
{
    // Applied to both sides of a comparison, so "#E6E6E6" equals "#e6e6e6", and a gradient broken
    // over lines equals one on a single line.
    colour = colour.toLower().remove(u' ');
    return colour == QLatin1String("white") ? QStringLiteral("#ffffff") : colour;
}

QString column(ThemeName theme, const char *dark, const char *light, const char *aqua)
{
    // The arguments come in the tables' order, Dark first. A null for the chosen theme falls back
    // to dark, which itself must not be null.
    const char *value = theme == ThemeName::LIGHT ? light : theme == ThemeName::AQUA ? aqua : dark;
    return QLatin1String(value ? value : dark);
}

} // namespace

// Goes from the source to the result: the token fields, then the values for the application sheet,
// then the rules of the three sheets. A wrong token therefore shows up in several parts, and the
// first failure is the one nearest the cause.
TEST(ThemeColours, EveryTokenAndRuleColourOfEveryThemeAndIndicator)
{
    // The tokens themselves.
    for (const ThemeName theme : ALL_THEMES) {
        for (const TokenRow &row : TOKEN_TABLE) {
            // Marine is passed because the fields hold the theme's own values. With Ember,
            // expected_value would return the replacements, which are not stored in THEMES.
            EXPECT_EQ(THEMES.at(theme).*row.field,
                expected_value(theme, IndicatorName::MARINE, QLatin1String(row.name)))
                << value_text(theme).toStdString() << " " << row.name;
        }
    }

    // The application sheet: every value it is filled with and every colour of its rules.
    for (const ThemeName theme : ALL_THEMES) {
        for (const IndicatorName indicator : ALL_INDICATORS) {
            const std::string at
                = (value_text(theme) + QLatin1Char('/') + value_text(indicator)).toStdString();
            const auto values = qss_values(theme, indicator, ICONS);
            // Walks the names the program supplies, not those of the tables, so a placeholder
            // added to qss_values without an expected value fails in expected_value.
            for (const QString &name : values.keys()) {
                // These four are a path, an icon name part and two lengths, not colours, and
                // expected_value does not know them. The two middle stops are no colours either,
                // but they are in its tables and stay in the check.
                if (name == QLatin1String("icons_dir") || name == QLatin1String("icon_variant")
                    || name == QLatin1String("item_radius")
                    || name == QLatin1String("widget_radius"))
                    continue;
                EXPECT_EQ(values.value(name), expected_value(theme, indicator, name))
                    << at << " " << name.toStdString();
            }
            const std::vector<Rule> rules = rules_of(build_qss(theme, indicator, ICONS));
            for (const auto &[selector, property, value] : APP_SHEET_COLOURS) {
                // A selector that is grouped in the sheet is still found by its own name, since
                // rules_of splits the groups.
                const std::optional<QString> found
                    = colour_of(rules, QLatin1String(selector), QLatin1String(property));
                // A missing rule is compared as <unset>, which equals no colour, so it shows as an
                // ordinary mismatch with its selector and property instead of reading an empty
                // optional.
                EXPECT_EQ(normal(found.value_or(QStringLiteral("<unset>"))),
                    normal(expected_value(theme, indicator, QLatin1String(value))))
                    << at << " " << selector << " " << property;
            }
        }
    }

    // The window sheet: a theme's override where it has one, else the plain (Dark) rule.
    const std::vector<Rule> window
        = rules_of(demo_window_stylesheet() + checkbox_glyph_stylesheet(ICONS));
    std::vector<WindowColour> colours(std::begin(WINDOW_COLOURS), std::end(WINDOW_COLOURS));
    // Owns the expanded selector texts. The entries of colours point into these arrays, so the
    // vector has to live as long as colours is used and must not be changed after the pointers are
    // taken.
    std::vector<QByteArray> list_elements;
    for (const ListColour &rows : LIST_COLOURS) {
        for (const char *list : rows.lists) {
            // Puts the list in place of %1: "%1::indicator" with ROWS gives
            // "QListWidget#demoProcessedRowsList::indicator".
            list_elements.push_back(
                QString::fromLatin1(rows.colour.element).arg(QLatin1String(list)).toLatin1());
        }
    }
    // A running index over list_elements. This second pass must visit entries and lists in the
    // same order as the first, or a colour would be paired with another rule's selector.
    size_t element = 0;
    for (const ListColour &rows : LIST_COLOURS) {
        for (size_t i = 0; i < rows.lists.size(); ++i) {
            // A copy, because the element is replaced for each list while the table's entry keeps
            // its %1.
            WindowColour colour = rows.colour;
            colour.element = list_elements[element++].constData();
            colours.push_back(colour);
        }
    }
    for (const ThemeName theme : ALL_THEMES) {
        // Builds the full selector a theme would use. Dark has no prefix of its own and gets the
        // plain window selector; an empty element means the window itself, without a trailing
        // blank that would break the exact match.
        const auto selector = [](ThemeName t, const char *element) {
            const QString prefix = t == ThemeName::DARK ? QStringLiteral("QWidget#demoScreen")
                                                        : theme_override_prefix(t);
            return *element ? prefix + u' ' + QLatin1String(element) : prefix;
        };
        for (const WindowColour &c : colours) {
            std::optional<QString> found
                = colour_of(window, selector(theme, c.element), QLatin1String(c.property));
            // Does what the layering of the sheet does: where Light or Aqua has no override for
            // this property, the plain rule shows through. Dark was already looked up there, so a
            // second search would be pointless.
            if (!found && theme != ThemeName::DARK)
                found = colour_of(
                    window, selector(ThemeName::DARK, c.element), QLatin1String(c.property));
            EXPECT_EQ(normal(found.value_or(QStringLiteral("<unset>"))),
                normal(column(theme, c.dark, c.light, c.aqua)))
                << value_text(theme).toStdString() << " " << c.element << " " << c.property;
        }
        // The panel is looked up without a theme prefix and its expected colours have one column,
        // so the outcome is the same in each round of the theme loop.
        for (const auto &[element, property, value] : CHART_COLOURS) {
            const QString panel = QStringLiteral("QWidget#demoScreen QFrame#demoChartPanel");
            const std::optional<QString> found = colour_of(window,
                *element ? panel + u' ' + QLatin1String(element) : panel, QLatin1String(property));
            EXPECT_EQ(normal(found.value_or(QStringLiteral("<unset>"))), normal(value))
                << element << " " << property;
        }
        // The dialog's sheet is built separately for each theme and has no plain rules beneath it.
        // A colour missing from one theme's sheet is therefore a failure, with no fallback to
        // Dark's.
        const std::vector<Rule> dialog = rules_of(table_dialog_stylesheet(theme));
        for (const auto &[selector, property, dark, light, aqua] : DIALOG_COLOURS) {
            const std::optional<QString> found
                = colour_of(dialog, QLatin1String(selector), QLatin1String(property));
            // Some expected values are the word white, which normal() turns into #ffffff, so
            // either spelling in the sheet passes.
            EXPECT_EQ(normal(found.value_or(QStringLiteral("<unset>"))),
                normal(column(theme, dark, light, aqua)))
                << value_text(theme).toStdString() << " " << selector << " " << property;
        }
    }
}
