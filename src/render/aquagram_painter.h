#pragma once

// Geometry and painting of the aquagram radar chart. Everything here is a plain function of
// its arguments, so the widget, the picture export and the tests share one calculation.

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"
#include "render/aquagram_labels.h"
#include "render/chart_common.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPaintDevice;
class QPainter;

namespace norvessa {

// The point that the hover card describes.
struct ChartHover
{
    int line = 0;
    int coordinate = 0;
    friend bool operator==(const ChartHover &, const ChartHover &) = default;
};

// Everything the painter needs besides the analysis: the state of one chart.
struct ChartViewState
{
    double zoom = 1.0;
    QPointF pan_offset;
    int font_scale = 100;
    // The application's display ratio: the texts, their room and the lines grow with it as
    // with the font scale.
    double display_ratio = 1.0;
    std::vector<bool> line_visible; // one flag per line; a missing flag counts as visible
    std::optional<ChartHover> hover;
    // On screen the lines lie over the scale chips; a saved picture cannot be hovered for a
    // value, so it keeps its scale readable by drawing the chips last.
    bool chips_over_lines = false;
    // The lines' intervals at the twelve coordinates, drawn as bands under the lines; none: off.
    std::shared_ptr<const IntervalResult> intervals;
};

// Smallest value and span of the whole data matrix.
struct ChartValueRange
{
    double lo = 0.0;
    double span = 1.0;
};

// Where the chart sits within a rectangle.
struct ChartGeometry
{
    QPointF centre;
    double radius = 0.0;
};

inline constexpr std::array<double, 4> CHART_RING_FRACTIONS = { 0.25, 0.5, 0.75, 1.0 };
inline constexpr double CHART_MIN_ZOOM = 0.5;
inline constexpr double CHART_MAX_ZOOM = 3.0;
inline constexpr double CHART_ZOOM_STEP = 0.1;
inline constexpr double CHART_HOVER_DISTANCE = 9.0;

// The scale the chart's texts are drawn at, in percent: the accepted font scale times the
// display ratio.
double chart_text_percent(const ChartViewState &state);

// Radius of the markers on significant coordinates, their white ring a third of it wide: 4.5 px
// times the text scale, but no more than 4 % of the chart's radius, so that in a small chart at
// large text a line's neighbouring markers stay apart (a usual chart leaves room for 4.5 px).
inline constexpr double CHART_MARKER_RADIUS = 4.5;
inline constexpr double CHART_MARKER_RADIUS_SHARE = 0.04;
struct ChartLayout;
double chart_marker_radius(const ChartLayout &layout, const ChartViewState &state);

// Drawing margin: 30 px times max(1, scale), truncated.
int chart_margin(double font_scale);

// Centre (with the pan offset) and radius (with the zoom) of the chart drawn in `rect`, before
// the labels ask for room (chart_layout gives the radius drawn).
ChartGeometry chart_geometry(
    const QRectF &rect, double font_scale, double zoom, const QPointF &pan_offset);

// lo/span over all lines; equal values sit in the middle of the scale. With intervals, over
// their bounds too, so every band lies inside the chart.
ChartValueRange chart_value_range(const Matrix &data, const IntervalResult *intervals = nullptr);

// Point at `fraction` of the radius on axis `index` of `count` (axis 0 straight up, clockwise).
QPointF chart_axis_point(const ChartGeometry &geometry, int index, int count, double fraction);

// Fraction of the radius at which `value` is placed: 22 % for lo, 94 % for lo + span.
double chart_value_fraction(double value, const ChartValueRange &range);

// Screen point of line `line` at coordinate `coordinate`.
QPointF chart_value_point(const ChartGeometry &geometry, const ChartValueRange &range,
    const Matrix &data, int line, int coordinate);

// Value that a ring at `fraction` of the radius stands for, and its chip text.
double chart_ring_value(const ChartValueRange &range, double fraction);
QString chart_ring_label(const ChartValueRange &range, double fraction);

bool chart_line_visible(const ChartViewState &state, int line);

// The visible line point nearest to `pos` within 9 px of a segment, as the hover card shows it.
std::optional<ChartHover> chart_hover_at(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QPointF &pos);

// Largest pan offset, per axis, that keeps the outermost labels inside a widget of `size`.
QPointF chart_pan_limit(const QSizeF &size, double font_scale, double zoom);
QPointF chart_bounded_pan(
    const QPointF &offset, const QSizeF &size, double font_scale, double zoom);

// The hover card's texts.
QString chart_axis_target_text(int index, const ChartTextLookup &texts);
QString chart_axis_assignment_text(int index, const ChartTextLookup &texts);
QString chart_hover_detail(
    const DemoAnalysis &analysis, const ChartHover &hover, const ChartTextLookup &texts);
// The card's interval line, "95 % interval: lower – upper (n = 5)" or "n = 1: no interval";
// empty without intervals.
QString chart_hover_interval(
    const ChartViewState &state, const ChartHover &hover, const ChartTextLookup &texts);

// Screen points of every line, and the places of the labels and chips, for one rectangle and
// view state, worked out once and shared by painting and hover hit-testing until the size,
// zoom, pan, font or font scale change.
struct ChartLayout
{
    ChartGeometry geometry;
    double text_scale = 1.0; // chart_text_percent / 100
    // At zoom 1 every label and chip lies inside the rectangle and none meets another; the
    // radius gives way for them where the rectangle is small for its text.
    std::vector<ChartAxisLabel> labels;
    std::vector<ChartChip> chips; // those with room on the top axis
    ChartValueRange range;
    int count = 0; // points per line (the data's columns)
    std::vector<QPointF> points; // line after line
    const QPointF *line_points(int line) const
    {
        return points.data() + static_cast<size_t>(line) * static_cast<size_t>(count);
    }
    // With intervals: the lower and upper points of each line that has a band, as `points`.
    std::vector<QPointF> lower_points;
    std::vector<QPointF> upper_points;
};

// The labels are measured in `base_font` for `device` (the screen when null).
ChartLayout chart_layout(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QFont &base_font = QFont(),
    const ChartTextLookup &texts = english_chart_text, QPaintDevice *device = nullptr);

// chart_hover_at on points already laid out.
std::optional<ChartHover> chart_hover_in(
    const ChartLayout &layout, const ChartViewState &state, const QPointF &pos);

// Paints the chart without its hover card over the whole of `image`
// (Format_ARGB32_Premultiplied, at its device pixel ratio), the lines with the round-line
// rasteriser: the same picture as paint_aquagram up to antialiasing at the line edges.
void paint_aquagram_layer(QImage &image, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state, const QFont &base_font, const QColor &background,
    const ChartTextLookup &texts = english_chart_text);

// The area the hover card of `state.hover` covers within `rect` (empty when no card is shown),
// measured with fonts for `device`, and the card itself.
QRectF chart_hover_card_area(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartLayout &layout, const ChartViewState &state, const QFont &base_font,
    QPaintDevice *device, const ChartTextLookup &texts = english_chart_text);
void paint_aquagram_hover_card(QPainter &painter, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartLayout &layout, const ChartViewState &state, const QFont &base_font,
    const ChartTextLookup &texts = english_chart_text);

// Paints the whole chart into `rect`: canvas, axes, labels, rings, chips, lines, centre dot and
// the hover card when `state.hover` is set.
void paint_aquagram(QPainter &painter, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QFont &base_font,
    const QColor &background = QColor(QStringLiteral("#ffffff")),
    const ChartTextLookup &texts = english_chart_text);

} // namespace norvessa
