#pragma once

#include "config/theme_names.h"

#include <QMap>
#include <QString>
#include <cstdint>
#include <map>

namespace norvessa {

// The colour tokens of one application theme. Colours are stylesheet texts: #RRGGBB,
// rgba(r,g,b,a) with four integers 0..255, or "transparent".
struct ThemeTokens
{
    QString base_bg;
    QString base_fg;
    QString panel_bg;
    QString popup_bg;
    QString popup_sel_fg;
    QString control_bg;
    QString list_bg;
    QString progress_bg;
    QString border;
    QString control_border;
    QString control_border_disabled;
    QString disabled_border;
    QString category_border;
    QString category_title_fg;
    QString disabled_fg;
    QString button_bg;
    QString button_fg;
    QString accent;
    QString accent_light;
    QString selection_bg;
    QString selection_fg;
    QString selection_outline;
    QString msg_pass_fg;
    QString msg_fail_fg;
    QString hover_0 = QStringLiteral("rgba(0,112,192,64)");
    QString hover_75 = QStringLiteral("rgba(0,176,240,128)");
    QString hover_100 = QStringLiteral("rgba(102,204,255,230)");
    QString popup_item_sel_bg = QStringLiteral("rgba(0,112,192,64)");
    QString popup_item_hover_bg = QStringLiteral("rgba(0,112,192,80)");
    QString popup_outline; // empty: the selection outline
    QString disabled_bg = QStringLiteral("rgba(180,180,180,20)");
    QString scrollbar_handle = QStringLiteral("rgba(255,255,255,32)");
    int widget_radius = 8;

    // The record as it is used: an empty popup outline takes the selection outline.
    ThemeTokens completed() const;
};

// The main background of the Aqua theme: violet to blue to pale blue from the top-left corner.
inline const QString AQUA_GRADIENT = QStringLiteral(
    "qradialgradient(cx:0, cy:0, radius:1.60, stop:0 #7030A0, stop:0.5 #0070C0, stop:1 #88C8E4)");

// One completed token record per theme.
extern const std::map<ThemeName, ThemeTokens> THEMES;

// `top` painted over `bottom`; both read as rgba texts (anything else reads as half-transparent
// mid grey). Channels and alpha truncate toward zero.
QString composite_rgba(const QString &top, const QString &bottom);

// The alpha that, painted twice, looks like the colour's alpha painted once. Only an rgba text
// with four parts changes.
QString double_paint_alpha(const QString &colour);

// An rgba text with its alpha integer-halved; any other text unchanged.
QString halve_rgba_alpha(const QString &colour);

// The placeholder values of the application stylesheet for a theme and indicator, by name.
QMap<QString, QString> qss_values(
    ThemeName theme, IndicatorName indicator, const QString &icons_dir);

// The application-wide stylesheet. `icons_dir` defaults to resources/icons of the program root
// folder, written with forward slashes.
QString build_qss(ThemeName theme, IndicatorName indicator = IndicatorName::MARINE);
QString build_qss(ThemeName theme, IndicatorName indicator, const QString &icons_dir);

// Every run of digits directly followed by "px" scaled by `factor` (half to even), never below
// 75 % of its value nor below 1 px; 0px stays 0px.
QString scale_qss_pixels(const QString &qss, double factor);

// The group list's entries as its item delegate paints them, in one theme: the window sheet's
// colours for the list's rows and cards, each as 0xAARRGGBB. "Checked" is the look of a checked
// entry, "hover" that of the entry under the pointer.
struct GroupEntryLook
{
    uint32_t text;
    uint32_t row_hover_fill;
    uint32_t row_checked_fill;
    uint32_t row_checked_text;
    uint32_t card_fill;
    uint32_t card_border;
    uint32_t card_hover_border;
    uint32_t card_checked_fill;
    uint32_t card_checked_border;
    uint32_t card_checked_text;
    uint32_t indicator_fill;
    uint32_t indicator_border;
    uint32_t indicator_checked_fill;
    uint32_t indicator_checked_border;
    const char *check_glyph; // below resources/icons
};

GroupEntryLook group_entry_look(ThemeName theme);

} // namespace norvessa
