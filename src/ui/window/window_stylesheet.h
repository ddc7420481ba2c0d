#pragma once

#include "config/theme_names.h"

#include <QString>
#include <QStringList>

namespace norvessa {

// The Preview window's own sheet (the window carries the object name demoScreen). Its plain
// rules give the Dark look; Light and Aqua come as overrides that start with the window selector
// and its demoTheme property, so they outrank the plain rule of the same element whatever the
// order. Rules for the chart panel start with the window and the panel and outrank all three:
// the chart keeps one light look in every theme.
QString demo_window_stylesheet();

// The checked-indicator glyphs of the three check lists: the dark mark on the pale fill of Dark
// and Aqua, the white mark on Light's blue fill. `icons_dir` is written with forward slashes.
QString checkbox_glyph_stylesheet(const QString &icons_dir);

// The overall-mean table dialog's own sheet for a theme.
QString table_dialog_stylesheet(ThemeName theme);

// Every "font-size: <n>px" multiplied by `factor` and written with two decimals.
QString scale_stylesheet_fonts(const QString &sheet, double factor);

// Every "<n>tpx" (a length that grows with the text) as whole pixels: <n> up to a factor of 1,
// <n> × `factor` rounded half to even above it.
QString scale_text_lengths(const QString &sheet, double factor);

// Every "font-size: <n>px" written as whole pixels, rounded half to even. Qt 6.4 ignores a
// pixel font size with a decimal point ("21.00px" leaves the font unchanged), so this is the
// form the window installs.
QString whole_pixel_font_sizes(const QString &sheet);

// The font families of the Japanese interface, in order of preference: the Windows families
// first; Linux desktops rarely carry any of them, so Noto Sans CJK JP stands behind them
// (Debian's fonts-noto-cjk).
QStringList japanese_ui_fonts();

// The window selector that prefixes every override rule of a theme.
QString theme_override_prefix(ThemeName theme);

} // namespace norvessa
