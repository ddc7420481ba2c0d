#pragma once

// What the aquagram and the spectra chart share: their texts, the font scale they accept, their
// fonts and the size and place of their hover cards.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

namespace norvessa {

// Looks up a user-visible text by catalogue key; gets the English text and returns the text to
// show. The chart's own default returns the English text unchanged. Keys and English texts:
//   chart_tooltip          "Use the mouse wheel to zoom. Drag to pan when zoomed in."
//                          (meant to stay English in every language)
//   chart_axis_target      "{target}nm"
//   chart_axis_assignment  "({assignment})"
//   chart_hover_detail     "{assignment} · {wavelength} nm · y={value}"
//   chart_hover_interval   "{level} % interval: {lower} – {upper} (n = {n})"
//   chart_no_interval      "n = 1: no interval"
//   chart_legend_more      "+{count} more" (picture legend only)
using ChartTextLookup = std::function<QString(const char *key, const QString &english)>;

QString english_chart_text(const char *key, const QString &english);

// Font scale in percent as the chart takes it: 90..200, anything else 100.
int accepted_font_scale(int percent);

// The fonts of the chart: the base font with only weight and point size changed.
QFont chart_font(const QFont &base, double point_size, bool bold);

// Card size from the advances of its name (bold 9 × s pt) and detail (7 × s pt); s is
// `font_scale` / 100.
QSizeF chart_hover_card_size(double name_advance, double detail_advance, double font_scale);

// Card rectangle above and to the right of `anchor`, pushed inside `bounds` by 4 px; the right
// and bottom limits win when the card does not fit.
QRectF chart_hover_card_rect(const QPointF &anchor, const QSizeF &card_size, const QRectF &bounds);

// The scale `s` a hover card is drawn at, lowered where the card at `s` (`size_at` measures it)
// would not fit 4 px inside `bounds`: large text and a display ratio shrink the card instead of
// pushing it past the chart's edge. It never goes below the card's size at 100 %.
double chart_hover_card_scale(
    double s, const QRectF &bounds, const std::function<QSizeF(double)> &size_at);

} // namespace norvessa
