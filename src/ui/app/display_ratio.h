#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace norvessa {

// The display ratio the application runs at (appearance/display_scale), 1 without the
// program's application object. Fixed pixel sizes of widgets and widget sheets go through it, so
// that at 200 % they stand in the same proportion to the text as at 100 %.
double display_ratio();
// A pixel length at the display ratio, rounded to whole pixels (never below one).
int display_px(int pixels);
// A sheet with every pixel length at the display ratio; the sheet itself at 100 %.
QString display_sheet(const QString &sheet);

// The room the screen of `widget` (or else the primary screen) leaves for a window: the largest
// size a dialog may grow to with its text.
QSize available_screen_size(const QWidget *widget);

} // namespace norvessa
