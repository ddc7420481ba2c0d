/*
 * Lays out and paints a radial line chart in which each data row is a closed line and each column
 * an axis. chart_layout settles text scale and value range, lets the measured labels decide the
 * radius, and then turns values into points, line after line with `count` points each. Painting,
 * hit testing and the hover card read that one layout, so it has to come from the same analysis
 * and view state they are given. paint_aquagram draws everything through a QPainter, while
 * paint_aquagram_layer lets the raster functions draw bands and lines between two painter passes
 * and leaves the hover card out.
 */
#include "render/aquagram_painter.h"

#include "model/wamacs.h"
#include "render/band_raster.h"
#include "render/round_line_raster.h"
#include "report/palette.h"
#include "util/number_format.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvessa {

namespace {

const QColor PRIMARY_TEXT(0x1e, 0x29, 0x3b);
const QColor SECONDARY_TEXT(0x64, 0x74, 0x8b);
const QColor AXIS_COLOR(0x64, 0x74, 0x8b, 175);
const QColor CHIP_FILL(0xff, 0xff, 0xff);
const QColor CHIP_BORDER(0xe6, 0xe7, 0xeb);
const QColor CARD_FILL(30, 31, 36, 235);
const QColor CARD_NAME(0xff, 0xff, 0xff);
const QColor CARD_DETAIL(0xc3, 0xeb, 0xff);
// A band shows through to the rings and to the other bands.
constexpr int BAND_ALPHA = 46;

// Bounds every index into CLASSIC_12. The data may have another number of columns, so code that
// reads the table checks against this as well as against the column count.
constexpr int AXIS_COUNT = static_cast<int>(CLASSIC_12.size());

double scale_of(double font_scale)
{
    return font_scale / 100.0;
}

// Used both to measure labels in place_texts and to draw them in paint_axes_and_labels. A size
// changed in only one of the two would make the text miss its measured box; the same holds for the
// two fonts below.
QFont target_font(const QFont &base, double s)
{
    return chart_font(base, 9 * s, true);
}

QFont assignment_font(const QFont &base, double s)
{
    return chart_font(base, 7 * s, false);
}

QFont chip_font(const QFont &base, double s)
{
    return chart_font(base, 7 * s, false);
}

// Axis directions follow the data's columns; an analysis without columns still gets twelve axes.
int direction_count(const DemoAnalysis &analysis)
{
    return analysis.data.cols() > 0 ? static_cast<int>(analysis.data.cols()) : AXIS_COUNT;
}

// Both dimensions count: a matrix with columns but no rows still has axes and labels, but no line
// to draw or hover.
bool has_points(const DemoAnalysis &analysis)
{
    return analysis.data.rows() > 0 && analysis.data.cols() > 0;
}

// A display ratio as the chart takes it: a positive number up to 4, anything else 1.
double line_ratio(const ChartViewState &state)
{
    // The finite test turns away NaN and infinity before they reach the text scale and line
    // widths. A ratio of 2 stays 2, while 0, -1 and 5 all become 1.
    const double r = state.display_ratio;
    return std::isfinite(r) && r > 0 && r <= 4 ? r : 1.0;
}

// The labels and chips measured, the radius that leaves them room at zoom 1, and both placed
// around the chart at its zoom and pan.
void place_texts(ChartLayout &layout, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QFont &base_font, const ChartTextLookup &texts,
    QPaintDevice *device)
{
    const double s = layout.text_scale;
    const int count = direction_count(analysis);
    // Measured for the device that will be drawn on, since the same font can have other widths on
    // a screen than in an image or on paper.
    const QFontMetricsF target(target_font(base_font, s), device);
    const QFontMetricsF assignment(assignment_font(base_font, s), device);
    // Each label as one line of assignment, as two where it has a space to break at, and as
    // its target alone.
    std::vector<ChartAxisLabel> forms[3];
    // Fills in texts and size but no position, which place_axis_labels sets. The box is as wide as
    // its widest line and as high as the target line plus one assignment line per part of `text`.
    const auto label_of = [&](int i, const QString &text) {
        ChartAxisLabel label;
        label.target = chart_axis_target_text(i, texts);
        label.assignment = text;
        label.first_line = target.height();
        double width = target.horizontalAdvance(label.target);
        // Splitting an empty string yields one empty part, which would reserve a blank line under
        // a label that has only its target. Hence the empty list.
        const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        for (const QString &line : lines)
            width = std::max(width, assignment.horizontalAdvance(line));
        label.rect.setSize(QSizeF(width, target.height() + lines.size() * assignment.height()));
        return label;
    };
    // A label needs both a column to stand at and a table entry to name it, so 8 columns give 8
    // labels and 20 columns give 12.
    for (int i = 0; i < std::min(AXIS_COUNT, count); ++i) {
        const QString text = chart_axis_assignment_text(i, texts);
        forms[0].push_back(label_of(i, text));
        // Text without a space comes back unchanged, so such a label has the same size in the
        // first two forms.
        forms[1].push_back(label_of(i, two_even_lines(text, [&](const QString &part) {
            return assignment.horizontalAdvance(part);
        })));
        forms[2].push_back(label_of(i, QString()));
    }
    const QFontMetricsF chip(chip_font(base_font, s), device);
    std::vector<ChartChip> chips;
    for (double fraction : CHART_RING_FRACTIONS) {
        const QString text = chart_ring_label(layout.range, fraction);
        // The position is left at zero for place_chips to set. As the text is centred in the chip,
        // the extra 10 * s leaves 5 * s free on either side.
        chips.push_back({ QRectF(0, 0, chip.horizontalAdvance(text) + 10 * s, 16 * s), text,
            fraction });
    }
    const ChartLabelSpacing spacing(s);
    // The fit is worked out without zoom and pan, so that neither changes the form of the labels
    // or the share of radius they cost. chart_geometry takes a percentage, hence s * 100.
    const ChartGeometry at_rest = chart_geometry(rect, s * 100, 1.0, QPointF());
    const QRectF bounds
        = rect.adjusted(spacing.edge, spacing.edge, -spacing.edge, -spacing.edge);
    // The first form that fits and leaves the chart at least half its radius; where none
    // does, the one that fits with the largest radius. A label without its assignment still has
    // it in the hover card and the overall-mean table.
    int chosen = -1;
    ChartFit fit;
    // With a radius of 200 at rest, a first form fitting at 90 is below half, so the second is
    // tried. If that fits at 110 it is taken and the loop ends; if it fits only at 80, the first
    // is kept and the third must beat 90.
    for (int form = 0; form < 3 && !(fit.fits && fit.radius >= at_rest.radius / 2); ++form) {
        const ChartFit tried
            = fitted_radius(forms[form], chips, at_rest.centre, at_rest.radius, count, spacing, bounds);
        // The first form is taken whatever its result, so `chosen` is a valid index after the
        // loop. Later ones must fit, and at an equal radius the earlier, fuller form stays.
        if (chosen < 0 || (tried.fits && (!fit.fits || tried.radius > fit.radius))) {
            chosen = form;
            fit = tried;
        }
    }
    // With no fit at all, `fit` still holds the first form's attempt. Its radius is used, but with
    // the shortest labels, which overlap least.
    if (!fit.fits)
        chosen = 2;
    layout.labels = std::move(forms[chosen]);
    const double radius = fit.radius;
    // Zoom multiplies the radius alone and leaves the text size as it is, so the labels move
    // outward with the axes instead of growing. Pan shifts the centre, and with it everything
    // placed from it.
    layout.geometry = { at_rest.centre + state.pan_offset, radius * state.zoom };
    // Chips go first because the labels are then pushed clear of those that were kept. Placed the
    // other way round, labels would give way to chips that place_chips leaves out.
    layout.chips = place_chips(chips, layout.geometry.centre, layout.geometry.radius, spacing.apart);
    place_axis_labels(layout.labels, layout.chips, layout.geometry.centre, layout.geometry.radius,
        count, spacing);
}

void paint_axes_and_labels(QPainter &painter, const ChartLayout &layout, int count,
    const QPen &axis_pen, const QFont &base_font)
{
    for (int i = 0; i < AXIS_COUNT; ++i) {
        painter.setPen(axis_pen);
        painter.drawLine(layout.geometry.centre, chart_axis_point(layout.geometry, i, count, 1.0));
    }
    const QFont target = target_font(base_font, layout.text_scale);
    const QFont assignment = assignment_font(base_font, layout.text_scale);
    for (const ChartAxisLabel &label : layout.labels) {
        const QRectF &r = label.rect;
        painter.setFont(target);
        painter.setPen(PRIMARY_TEXT);
        // The box is divided at `first_line`: target above, assignment below, each centred across
        // the full width. A line feed in the assignment breaks the line here, which is what the
        // height measured in place_texts allows for.
        painter.drawText(QRectF(r.left(), r.top(), r.width(), label.first_line),
            Qt::AlignHCenter | Qt::AlignTop, label.target);
        painter.setFont(assignment);
        painter.setPen(SECONDARY_TEXT);
        painter.drawText(QRectF(r.left(), r.top() + label.first_line, r.width(),
                             r.height() - label.first_line),
            Qt::AlignHCenter | Qt::AlignTop, label.assignment);
    }
}

// Rings are polygons with a corner on every axis, not circles. Lines between axes are straight
// too, so a row of equal values runs parallel to the rings.
void paint_rings(QPainter &painter, const ChartGeometry &geometry, int count, const QPen &axis_pen)
{
    painter.setPen(axis_pen);
    painter.setBrush(Qt::NoBrush);
    for (double fraction : CHART_RING_FRACTIONS) {
        QPolygonF ring;
        for (int i = 0; i < count; ++i)
            ring << chart_axis_point(geometry, i, count, fraction);
        painter.drawPolygon(ring);
    }
}

void paint_chips(QPainter &painter, const ChartLayout &layout, const QFont &base_font)
{
    const double s = layout.text_scale;
    painter.setFont(chip_font(base_font, s));
    for (const ChartChip &chip : layout.chips) {
        painter.setPen(QPen(CHIP_BORDER, 1));
        painter.setBrush(CHIP_FILL);
        painter.drawRoundedRect(chip.rect, 4 * s, 4 * s);
        painter.setPen(SECONDARY_TEXT);
        painter.drawText(chip.rect, Qt::AlignCenter, chip.text);
    }
    // The brush would otherwise stay set and fill the next closed shape drawn with this painter.
    painter.setBrush(Qt::NoBrush);
}

// What one hover card shows, with the fonts it is measured and drawn in. The fonts depend on the
// scale, so a card tried at another scale needs a new set.
struct CardTexts
{
    QString name;
    QString detail;
    QFont name_font;
    QFont detail_font;
    QString interval; // a third line, with intervals on
};

// Dereferences `state.hover`, so card_shown must have returned true first.
CardTexts card_texts(const DemoAnalysis &analysis, const ChartViewState &state,
    const QFont &base_font, double s, const ChartTextLookup &texts)
{
    const ChartHover &hover = *state.hover;
    return { analysis.group_names.value(hover.line), chart_hover_detail(analysis, hover, texts),
        chart_font(base_font, 9 * s, true), chart_font(base_font, 7 * s, false),
        chart_hover_interval(state, hover, texts) };
}

// Measures the card from its texts and places it by the hovered point. `font_scale` is a
// percentage and has to match the scale the fonts in `card` were made for.
QRectF card_rect(const QRectF &rect, const ChartLayout &layout, const ChartHover &hover,
    const CardTexts &card, double font_scale, QPaintDevice *device)
{
    const QFontMetricsF name_metrics(card.name_font, device);
    const QFontMetricsF detail_metrics(card.detail_font, device);
    QSizeF size = chart_hover_card_size(name_metrics.horizontalAdvance(card.name),
        std::max(detail_metrics.horizontalAdvance(card.detail),
            detail_metrics.horizontalAdvance(card.interval)),
        font_scale);
    // Room for the third line. The 16 equals the distance paint_aquagram_hover_card moves that
    // line down, so the two must change together.
    if (!card.interval.isEmpty())
        size.rheight() += 16 * font_scale / 100.0;
    // Reads the layout without a range check; card_shown has already held line and coordinate
    // against the data and the layout's count.
    const QPointF anchor = layout.line_points(hover.line)[hover.coordinate];
    return chart_hover_card_rect(anchor, size, rect);
}

// The texts, scale and area belong together: the area was measured with these fonts at this scale,
// and painting derives its inner distances from the same `s`.
struct FittedCard
{
    CardTexts texts;
    double s = 1.0;
    QRectF area;
};

// The card of `state.hover` at the chart's text scale, or smaller where that would not fit `rect`.
FittedCard fitted_card(const QRectF &rect, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state, const QFont &base_font, QPaintDevice *device,
    const ChartTextLookup &texts)
{
    const ChartHover &hover = *state.hover;
    // The callback measures the card at whatever scale is being tried, making the fonts anew each
    // time because text width need not grow in exact proportion to font size.
    const double s = chart_hover_card_scale(
        scale_of(chart_text_percent(state)), rect, [&](double scale) {
            return card_rect(rect, layout, hover,
                card_texts(analysis, state, base_font, scale, texts), 100 * scale, device)
                .size();
        });
    CardTexts card = card_texts(analysis, state, base_font, s, texts);
    const QRectF area = card_rect(rect, layout, hover, card, 100 * s, device);
    return { std::move(card), s, area };
}

// The gate before any use of the hover. It compares the layout's count with the data's columns, so
// that a layout made for other data is not indexed, and checks the line's range itself because
// chart_line_visible answers true for a line out of range. The coordinate must also lie within
// CLASSIC_12, from which the detail text is taken.
bool card_shown(
    const DemoAnalysis &analysis, const ChartLayout &layout, const ChartViewState &state)
{
    return state.hover && has_points(analysis) && layout.count == analysis.data.cols()
        && state.hover->line >= 0 && state.hover->line < analysis.data.rows()
        && state.hover->coordinate >= 0
        && state.hover->coordinate < std::min<qsizetype>(analysis.data.cols(), AXIS_COUNT)
        && chart_line_visible(state, state.hover->line);
}

// Clip, antialiasing and saved state around every part of the chart that a QPainter draws.
class ChartPainting
{
public:
    // Intersects with the clip already set instead of replacing it, so a caller that paints only
    // part of a widget keeps its own limit.
    ChartPainting(QPainter &painter, const QRectF &rect)
        : painter_(painter)
    {
        painter_.save();
        painter_.setClipRect(rect, Qt::IntersectClip);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
    }
    // Undoes the save in the constructor, so the painter must still be active when this object
    // goes out of scope.
    ~ChartPainting() { painter_.restore(); }
    // A copy would call restore a second time for a single save.
    ChartPainting(const ChartPainting &) = delete;
    ChartPainting &operator=(const ChartPainting &) = delete;

private:
    QPainter &painter_;
};

// Null when there are no intervals, the line is out of range or its interval is not available. The
// pointer leads into `state.intervals` and is valid only as long as that result is kept.
const LineInterval *band_of(const ChartViewState &state, int line)
{
    if (!state.intervals || line < 0 || size_t(line) >= state.intervals->lines.size())
        return nullptr;
    const LineInterval &interval = state.intervals->lines[size_t(line)];
    return interval.available ? &interval : nullptr;
}

// Each visible line's band between its lower and upper polygon, in its colour, under the lines.
void paint_bands(QPainter &painter, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state)
{
    // chart_layout fills the lower and upper points together or not at all, so testing one is
    // enough.
    if (layout.lower_points.empty())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int line = 0; line < analysis.data.rows(); ++line) {
        if (!chart_line_visible(state, line) || !band_of(state, line))
            continue;
        const size_t at = size_t(line) * size_t(layout.count);
        QPainterPath band;
        // Upper and lower polygon run the same way round. With the odd-even rule the area inside
        // both is crossed twice and stays empty, leaving a ring; the winding rule would fill it
        // right to the centre.
        band.setFillRule(Qt::OddEvenFill);
        band.addPolygon(QPolygonF(QList<QPointF>(layout.upper_points.begin() + at,
            layout.upper_points.begin() + at + layout.count)));
        band.closeSubpath();
        band.addPolygon(QPolygonF(QList<QPointF>(layout.lower_points.begin() + at,
            layout.lower_points.begin() + at + layout.count)));
        band.closeSubpath();
        QColor colour(QString::fromLatin1(line_color(line)));
        colour.setAlpha(BAND_ALPHA);
        painter.fillPath(band, colour);
    }
    painter.restore();
}

// Canvas, axes, labels, rings and (unless they go over the lines) the chips.
void paint_backdrop(QPainter &painter, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartLayout &layout, const ChartViewState &state, const QFont &base_font,
    const QColor &background, const ChartTextLookup &texts)
{
    // Not `layout.count`, which chart_layout sets only when there are points; the rings of an
    // empty chart need a direction count too.
    const int count = direction_count(analysis);
    painter.fillRect(rect, background);
    QPen axis_pen(AXIS_COLOR, 1, Qt::DashLine);
    paint_axes_and_labels(painter, layout, count, axis_pen, base_font);
    paint_rings(painter, layout.geometry, count, axis_pen);
    // paint_overlay tests the same flag the other way round, so the chips are painted exactly
    // once.
    if (!state.chips_over_lines)
        paint_chips(painter, layout, base_font);
}

// A filled marker on each coordinate where a derived row's interval excludes zero.
void paint_significance(QPainter &painter, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state)
{
    // The white outline is a third as wide as the marker's radius, such as 2 pixels at a radius of
    // 6, and sets the marker off from a line of the same colour.
    const double radius = chart_marker_radius(layout, state);
    for (int line = 0; line < analysis.data.rows(); ++line) {
        const LineInterval *interval = band_of(state, line);
        if (!interval || interval->significant.empty() || !chart_line_visible(state, line))
            continue;
        painter.setPen(QPen(Qt::white, radius / 3));
        painter.setBrush(QColor(QString::fromLatin1(line_color(line))));
        // The flags may be fewer than the axes; coordinates beyond their end get no marker.
        for (int i = 0; i < layout.count && size_t(i) < interval->significant.size(); ++i)
            if (interval->significant[size_t(i)])
                painter.drawEllipse(layout.line_points(line)[i], radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
}

// What lies over the lines: the chips of a saved picture, the significance markers and the
// centre dot.
void paint_overlay(QPainter &painter, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state, const QFont &base_font)
{
    // Order matters here: chips cover the markers, and the centre dot covers both.
    paint_significance(painter, analysis, layout, state);
    if (state.chips_over_lines)
        paint_chips(painter, layout, base_font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PRIMARY_TEXT);
    // The dot follows the display ratio but not the font scale: a radius of 3 at ratio 1 and 6 at
    // ratio 2.
    painter.drawEllipse(layout.geometry.centre, 3.0 * line_ratio(state), 3.0 * line_ratio(state));
    painter.setBrush(Qt::NoBrush);
}

} // namespace

// Follows the text scale until the radius share is smaller, so markers shrink with a small chart
// instead of crowding it. The view state has no influence.
double chart_marker_radius(const ChartLayout &layout, const ChartViewState &)
{
    return std::min(CHART_MARKER_RADIUS * layout.text_scale,
        CHART_MARKER_RADIUS_SHARE * layout.geometry.radius);
}

// Font scale and display ratio multiply: an accepted 120 at ratio 2 gives 240, which chart_layout
// turns into a text scale of 2.4.
double chart_text_percent(const ChartViewState &state)
{
    return accepted_font_scale(state.font_scale) * line_ratio(state);
}

// Grows with large text but does not shrink with small: 50 gives 30 pixels, 100 gives 30 and 150
// gives 45. The fraction is cut off.
int chart_margin(double font_scale)
{
    return static_cast<int>(30 * std::max(1.0, scale_of(font_scale)));
}

// The radius before labels take any of it. A 500 by 400 rectangle at 100 percent has an inner
// height of 340, so the radius is 340 * 0.36 = 122.4 at zoom 1.
ChartGeometry chart_geometry(
    const QRectF &rect, double font_scale, double zoom, const QPointF &pan_offset)
{
    const int margin = chart_margin(font_scale);
    const QRectF inner = rect.adjusted(margin, margin, -margin, -margin);
    // A rectangle smaller than twice the margin draws a point-sized chart, not an inverted one.
    const double side = std::max(0.0, std::min(inner.width(), inner.height()));
    return { inner.center() + pan_offset, side * 0.36 * zoom };
}

// Lowest value and span over all rows, hidden ones included, so hiding a line does not rescale the
// others. Available intervals widen the range so that their bands stay on the same scale as the
// lines.
ChartValueRange chart_value_range(const Matrix &data, const IntervalResult *intervals)
{
    double lo = 0.0;
    double hi = 0.0;
    // minCoeff and maxCoeff need at least one element. Empty data keeps 0 for both ends and ends
    // up with the range from -0.5 to 0.5.
    if (data.size() > 0) {
        lo = data.minCoeff();
        hi = data.maxCoeff();
    }
    if (intervals && data.size() > 0)
        for (const LineInterval &line : intervals->lines)
            if (line.available && line.lower.size() > 0) {
                // Only `lower` is tested for being empty, so `upper` has to have values whenever
                // `lower` does.
                lo = std::min(lo, line.lower.minCoeff());
                hi = std::max(hi, line.upper.maxCoeff());
            }
    double span = hi - lo;
    // Equal values would make chart_value_fraction divide by zero. If all are 0.3, the range
    // becomes -0.2 with span 1, which puts them at 0.22 + 0.72 * 0.5 = 0.58 of the radius.
    if (span < 1e-12) {
        span = 1.0;
        lo -= 0.5;
    }
    return { lo, span };
}

QPointF chart_axis_point(const ChartGeometry &geometry, int index, int count, double fraction)
{
    // Starts at -90 degrees, which is straight up because y grows downward; rising angles then
    // turn clockwise. Of 12 axes, index 3 is at 0 degrees and points right.
    const double angle = (-90.0 + 360.0 * index / count) * std::numbers::pi / 180.0;
    const double distance = geometry.radius * fraction;
    return geometry.centre + QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
}

double chart_value_fraction(double value, const ChartValueRange &range)
{
    // Maps the range to 0.22 to 0.94 of the radius, so the lowest value keeps clear of the centre
    // and the highest stops short of the axis end. With `lo` 0 and span 2, the value 1 lies at
    // 0.58.
    return 0.22 + 0.72 * (value - range.lo) / range.span;
}

QPointF chart_value_point(const ChartGeometry &geometry, const ChartValueRange &range,
    const Matrix &data, int line, int coordinate)
{
    return chart_axis_point(geometry, coordinate, static_cast<int>(data.cols()),
        chart_value_fraction(data(line, coordinate), range));
}

double chart_ring_value(const ChartValueRange &range, double fraction)
{
    return range.lo + range.span * (fraction - 0.22) / 0.72;
}

QString chart_ring_label(const ChartValueRange &range, double fraction)
{
    return format_general(chart_ring_value(range, fraction), 2);
}

// A line counts as visible unless the state holds an entry that hides it, so an empty or short
// `line_visible` shows the rest. A true answer therefore does not prove that the index is valid.
bool chart_line_visible(const ChartViewState &state, int line)
{
    return line < 0 || static_cast<size_t>(line) >= state.line_visible.size()
        || state.line_visible[static_cast<size_t>(line)];
}

ChartLayout chart_layout(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QFont &base_font, const ChartTextLookup &texts,
    QPaintDevice *device)
{
    ChartLayout layout;
    const double percent = chart_text_percent(state);
    layout.text_scale = scale_of(percent);
    // Scale and range must be set before place_texts, which measures with the one and writes the
    // other into the chips. The points below in turn need the geometry it leaves behind.
    layout.range = chart_value_range(analysis.data, state.intervals.get());
    place_texts(layout, rect, analysis, state, base_font, texts, device);
    // Axes and labels are placed by now, so an empty analysis still gives a chart that can be
    // painted, just without points.
    if (!has_points(analysis))
        return layout;
    layout.count = static_cast<int>(analysis.data.cols());
    layout.points.reserve(static_cast<size_t>(analysis.data.size()));
    for (int line = 0; line < analysis.data.rows(); ++line)
        for (int i = 0; i < layout.count; ++i)
            layout.points.push_back(
                chart_value_point(layout.geometry, layout.range, analysis.data, line, i));
    // Intervals computed for another number of rows are left out altogether; the empty point
    // vectors tell the painters that there are no bands.
    if (!state.intervals || state.intervals->lines.size() != size_t(analysis.data.rows()))
        return layout;
    // A coordinate beyond the end of `bound` goes to the centre, so each line still adds exactly
    // `count` points.
    const auto point = [&](const Vector &bound, int i) {
        return chart_axis_point(layout.geometry, i, layout.count,
            i < bound.size() ? chart_value_fraction(bound[i], layout.range) : 0.0);
    };
    for (int line = 0; line < analysis.data.rows(); ++line) {
        const LineInterval &interval = state.intervals->lines[size_t(line)];
        for (int i = 0; i < layout.count; ++i) {
            // A line without a band keeps its own points, so the vectors stay parallel.
            layout.lower_points.push_back(interval.available ? point(interval.lower, i)
                                                             : layout.line_points(line)[i]);
            layout.upper_points.push_back(interval.available ? point(interval.upper, i)
                                                             : layout.line_points(line)[i]);
        }
    }
    return layout;
}

// Finds the nearest segment among the visible lines, then reports whichever of its two ends is
// closer along it. The layout must be the one on screen, and `pos` in its coordinates.
std::optional<ChartHover> chart_hover_in(
    const ChartLayout &layout, const ChartViewState &state, const QPointF &pos)
{
    const int count = layout.count;
    if (count == 0)
        return std::nullopt;
    // The number of lines comes from the points themselves, so no index here can run past them.
    const int lines = static_cast<int>(layout.points.size() / static_cast<size_t>(count));
    std::optional<ChartHover> candidate;
    double best = 0.0;
    for (int line = 0; line < lines; ++line) {
        if (!chart_line_visible(state, line))
            continue;
        const QPointF *points = layout.line_points(line);
        for (int k = 0; k < count; ++k) {
            const QPointF a = points[k];
            // The last point joins up with the first, as in the closed polygon that is drawn.
            const QPointF b = points[(k + 1) % count];
            // A segment whose box is farther than the hover distance cannot be nearer.
            if (pos.x() < std::min(a.x(), b.x()) - CHART_HOVER_DISTANCE
                || pos.x() > std::max(a.x(), b.x()) + CHART_HOVER_DISTANCE
                || pos.y() < std::min(a.y(), b.y()) - CHART_HOVER_DISTANCE
                || pos.y() > std::max(a.y(), b.y()) + CHART_HOVER_DISTANCE)
                continue;
            // Projects the position onto the segment. For a = (0, 0), b = (10, 0) and position (7,
            // 2) the fraction is 0.7, the nearest point (7, 0) and the distance 2, and the second
            // end is reported. Clamping keeps the nearest point on the segment when the projection
            // falls beyond an end.
            const QPointF ab = b - a;
            const double length_squared = QPointF::dotProduct(ab, ab);
            double fraction = 0.0;
            // Two ends on the same spot have no direction to project on and would divide by zero;
            // the fraction stays 0 and the distance is taken to `a`.
            if (length_squared > 1e-12)
                fraction = std::clamp(QPointF::dotProduct(pos - a, ab) / length_squared, 0.0, 1.0);
            const QPointF nearest = a + ab * fraction;
            const double distance = std::hypot(pos.x() - nearest.x(), pos.y() - nearest.y());
            if (distance > CHART_HOVER_DISTANCE)
                continue;
            // At equal distance the segment found first stays, so where lines coincide the lowest
            // line index wins.
            if (!candidate || distance < best) {
                best = distance;
                candidate = ChartHover { line, fraction < 0.5 ? k : (k + 1) % count };
            }
        }
    }
    return candidate;
}

// Lays out the whole chart for a single position, with the default font, texts and device. For
// repeated queries, chart_hover_in takes a layout already built.
std::optional<ChartHover> chart_hover_at(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QPointF &pos)
{
    return chart_hover_in(chart_layout(rect, analysis, state), state, pos);
}

// How far the chart may be moved from the middle on either axis. For 400 by 400 at 100 percent and
// zoom 1, the radius is 332 * 0.36 = 119.52, and with the allowance of 118 less half the width,
// 37.52 pixels remain; at zoom 2 it is 157.04.
QPointF chart_pan_limit(const QSizeF &size, double font_scale, double zoom)
{
    const double s = scale_of(font_scale);
    const int margin = static_cast<int>(34 * s);
    const double width = size.width() - 2 * margin;
    const double height = size.height() - 2 * margin;
    const double radius = std::min(width, height) * 0.36 * zoom;
    const double allowance = 118 * s;
    // Never negative, because std::clamp in chart_bounded_pan requires its lower bound not to
    // exceed the upper. A limit of 0 holds the chart in the middle.
    return { std::max(0.0, radius + allowance - size.width() / 2),
        std::max(0.0, radius + allowance - size.height() / 2) };
}

QPointF chart_bounded_pan(
    const QPointF &offset, const QSizeF &size, double font_scale, double zoom)
{
    const QPointF limit = chart_pan_limit(size, font_scale, zoom);
    return { std::clamp(offset.x(), -limit.x(), limit.x()),
        std::clamp(offset.y(), -limit.y(), limit.y()) };
}

// The looked-up text carries a placeholder, so a translation can put the number where it likes. An
// index without a table entry gives an empty text.
QString chart_axis_target_text(int index, const ChartTextLookup &texts)
{
    if (index < 0 || index >= AXIS_COUNT)
        return {};
    return texts("chart_axis_target", QStringLiteral("{target}nm"))
        .replace(QLatin1String("{target}"), QString::number(CLASSIC_12[index].target_nm));
}

QString chart_axis_assignment_text(int index, const ChartTextLookup &texts)
{
    if (index < 0 || index >= AXIS_COUNT)
        return {};
    return texts("chart_axis_assignment", QStringLiteral("({assignment})"))
        .replace(QLatin1String("{assignment}"), assignment_text(CLASSIC_12[index]));
}

QString chart_hover_detail(
    const DemoAnalysis &analysis, const ChartHover &hover, const ChartTextLookup &texts)
{
    const int i = hover.coordinate;
    if (i < 0 || i >= AXIS_COUNT || hover.line < 0 || hover.line >= analysis.data.rows()
        || i >= analysis.data.cols())
        return {};
    // Prefers the wavelength the analysis holds for this coordinate and falls back to the table's
    // target where there is none, so the card may show another number than the axis label.
    const double nm
        = i < analysis.coordinates_nm.size() ? analysis.coordinates_nm[i] : CLASSIC_12[i].target_nm;
    QString text
        = texts("chart_hover_detail", QStringLiteral("{assignment} · {wavelength} nm · y={value}"));
    text.replace(QLatin1String("{assignment}"), assignment_text(CLASSIC_12[i]));
    text.replace(QLatin1String("{wavelength}"), QString::number(nm, 'f', 1));
    text.replace(QLatin1String("{value}"), format_general(analysis.data(hover.line, i), 3));
    return text;
}

// An empty result means no third line: card_rect then adds no height and the painter skips it.
QString chart_hover_interval(
    const ChartViewState &state, const ChartHover &hover, const ChartTextLookup &texts)
{
    if (!state.intervals || hover.line < 0 || size_t(hover.line) >= state.intervals->lines.size())
        return {};
    const LineInterval &line = state.intervals->lines[size_t(hover.line)];
    // A single scan gets a text saying why there is no interval; any other unavailable line gets
    // none.
    if (!line.available)
        return line.scans == 1 ? texts("chart_no_interval", QStringLiteral("n = 1: no interval"))
                               : QString();
    // The check covers `lower` only, and `upper` is read at the same index below, so both must
    // have the same length.
    if (hover.coordinate < 0 || hover.coordinate >= line.lower.size())
        return {};
    QString text = texts("chart_hover_interval",
        QStringLiteral("{level} % interval: {lower} \u2013 {upper} (n = {n})"));
    text.replace(QLatin1String("{level}"), interval_level_text(state.intervals->settings.level));
    text.replace(QLatin1String("{lower}"), format_general(line.lower[hover.coordinate], 3));
    text.replace(QLatin1String("{upper}"), format_general(line.upper[hover.coordinate], 3));
    text.replace(QLatin1String("{n}"), QString::number(line.scans));
    return text;
}

void paint_aquagram_layer(QImage &image, const DemoAnalysis &analysis, const ChartLayout &layout,
    const ChartViewState &state, const QFont &base_font, const QColor &background,
    const ChartTextLookup &texts)
{
    if (image.isNull())
        return;
    // The layout works in device-independent pixels, so an image with a pixel ratio of 2 is
    // addressed by half its pixel width and height.
    const QRectF rect(QPointF(0, 0), image.deviceIndependentSize());
    QPainter painter(&image);
    {
        // The inner scope makes `part` restore the painter while it is still active; after end()
        // there would be nothing to restore.
        ChartPainting part(painter, rect);
        paint_backdrop(painter, rect, analysis, layout, state, base_font, background, texts);
    }
    // The raster functions below take the image itself, so the painter has to let go of it first.
    painter.end();

    if (!layout.lower_points.empty()) {
        std::vector<BandRing> rings;
        for (int line = 0; line < analysis.data.rows(); ++line) {
            if (!chart_line_visible(state, line) || !band_of(state, line))
                continue;
            const size_t at = size_t(line) * size_t(layout.count);
            QColor colour(QString::fromLatin1(line_color(line)));
            colour.setAlpha(BAND_ALPHA);
            // The rings point into the layout's vectors without copying, so the layout must stay
            // unchanged until fill_band_rings returns.
            rings.push_back({ layout.upper_points.data() + at, layout.lower_points.data() + at,
                layout.count, colour.rgba() });
        }
        fill_band_rings(image, rings);
    }

    std::vector<RoundLine> lines;
    // Without points, or with a layout made for another number of columns, `lines` stays empty and
    // no line is drawn.
    if (has_points(analysis) && layout.count == analysis.data.cols()) {
        lines.reserve(static_cast<size_t>(analysis.data.rows()));
        for (int line = 0; line < analysis.data.rows(); ++line) {
            if (chart_line_visible(state, line))
                lines.push_back({ layout.line_points(line), layout.count,
                    QColor(QString::fromLatin1(line_color(line))).rgb() });
        }
    }
    // The same 3 times the ratio as the pen in paint_aquagram, to be changed in both places.
    draw_round_lines(image, lines, 3.0 * line_ratio(state));

    painter.begin(&image);
    // A painter begun again starts from default settings, so clip and antialiasing are set anew.
    // Declared after `painter`, this object is destroyed first and restores it while it is still
    // active.
    ChartPainting part(painter, rect);
    paint_overlay(painter, analysis, layout, state, base_font);
}

// The area the card covers, or an empty rectangle when none is shown. It comes from the same
// fitted_card as the painting, so both agree if they get the same arguments and device.
QRectF chart_hover_card_area(const QRectF &rect, const DemoAnalysis &analysis,
    const ChartLayout &layout, const ChartViewState &state, const QFont &base_font,
    QPaintDevice *device, const ChartTextLookup &texts)
{
    if (!card_shown(analysis, layout, state))
        return {};
    return fitted_card(rect, analysis, layout, state, base_font, device, texts).area;
}

void paint_aquagram_hover_card(QPainter &painter, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartLayout &layout, const ChartViewState &state, const QFont &base_font,
    const ChartTextLookup &texts)
{
    if (!card_shown(analysis, layout, state))
        return;
    ChartPainting part(painter, rect);
    const ChartHover &hover = *state.hover;
    const FittedCard fitted
        = fitted_card(rect, analysis, layout, state, base_font, painter.device(), texts);
    const CardTexts &card = fitted.texts;
    const double s = fitted.s;
    const QRectF area = fitted.area;
    const double left = area.left();
    const double top = area.top();

    painter.setPen(Qt::NoPen);
    painter.setBrush(CARD_FILL);
    painter.drawRoundedRect(area, 8 * s, 8 * s);
    painter.setBrush(QColor(QString::fromLatin1(line_color(hover.line))));
    painter.drawEllipse(QPointF(left + 12 * s, top + 14 * s), 4 * s, 4 * s);
    painter.setBrush(Qt::NoBrush);

    const QFontMetricsF name_metrics(card.name_font, painter.device());
    // The name starts to the right of the colour dot, at 20 * s, and ends 6 * s before the card's
    // edge; a name too wide for that is shortened with an ellipsis.
    const QRectF name_rect(left + 20 * s, top + 5 * s, area.width() - 26 * s, 18 * s);
    painter.setFont(card.name_font);
    painter.setPen(CARD_NAME);
    painter.drawText(name_rect, Qt::AlignLeft | Qt::AlignVCenter,
        name_metrics.elidedText(card.name, Qt::ElideRight, name_rect.width()));

    const QRectF detail_rect(left + 10 * s, top + 24 * s, area.width() - 16 * s, 18 * s);
    painter.setFont(card.detail_font);
    painter.setPen(CARD_DETAIL);
    painter.drawText(detail_rect, Qt::AlignLeft | Qt::AlignVCenter, card.detail);
    // Uses the detail line's font and pen, which are still set.
    if (!card.interval.isEmpty())
        painter.drawText(detail_rect.translated(0, 16 * s), Qt::AlignLeft | Qt::AlignVCenter,
            card.interval);
}

// Paints in stacking order: backdrop, bands, lines, overlay and the hover card last. The layout is
// built here from the same arguments, so its points match the data without a further check.
void paint_aquagram(QPainter &painter, const QRectF &rect, const DemoAnalysis &analysis,
    const ChartViewState &state, const QFont &base_font, const QColor &background,
    const ChartTextLookup &texts)
{
    const ChartLayout layout
        = chart_layout(rect, analysis, state, base_font, texts, painter.device());
    ChartPainting part(painter, rect);
    paint_backdrop(painter, rect, analysis, layout, state, base_font, background, texts);
    paint_bands(painter, analysis, layout, state);
    if (has_points(analysis)) {
        for (int line = 0; line < analysis.data.rows(); ++line) {
            if (!chart_line_visible(state, line))
                continue;
            painter.setPen(QPen(QColor(QString::fromLatin1(line_color(line))),
                3 * line_ratio(state), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // drawPolygon closes the line back to its first point, and would also fill it if a
            // brush were set. paint_backdrop leaves no brush behind and paint_bands restores the
            // painter, so only the outline appears.
            painter.drawPolygon(layout.line_points(line), layout.count);
        }
    }
    paint_overlay(painter, analysis, layout, state, base_font);
    paint_aquagram_hover_card(painter, rect, analysis, layout, state, base_font, texts);
}

} // namespace norvessa
