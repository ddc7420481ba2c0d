#pragma once

// Where the aquagram's texts go: the coordinate labels around the chart and the value chips on
// its top axis. With large text or a small chart the labels would run into each other and past
// the chart's edge, so they are set outward from their axis, pushed apart where they still
// meet, and the chart gives up radius until every label fits.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <vector>

namespace norvessa {

// A coordinate label: the target on its first line, the assignment below it (on two lines when
// it holds a line feed).
struct ChartAxisLabel
{
    QRectF rect; // both lines
    QString target;
    QString assignment;
    double first_line = 0.0; // height of the target's line
};

// A value chip on the top axis: the value at one ring.
struct ChartChip
{
    QRectF rect;
    QString text;
    double fraction = 0.0; // of the radius, where its ring lies
};

// The lengths the placing works with, in pixels at the chart's text scale `s`.
struct ChartLabelSpacing
{
    explicit ChartLabelSpacing(double s)
        : gap(13 * s)
        , apart(3 * s)
        , edge(4 * s)
    { }
    double gap; // from the end of an axis to its label
    double apart; // between two labels, and a label and a chip
    double edge; // between a label and the chart's edge
};

// Sets each label (its rect's size as measured) outward from the end of its axis at `radius`
// from `centre`, axis 0 straight up and clockwise, then pushes labels outward along their own
// axis until none meets another or a chip.
void place_axis_labels(std::vector<ChartAxisLabel> &labels, const std::vector<ChartChip> &chips,
    const QPointF &centre, double radius, int count, const ChartLabelSpacing &spacing);

// Centres each chip (its rect's size as measured) on its ring's point of the top axis; from the
// outermost ring inwards, a chip that would meet one already kept is left out.
std::vector<ChartChip> place_chips(
    std::vector<ChartChip> chips, const QPointF &centre, double radius, double apart);

// Whether no two labels meet, no label meets a chip, and all lie within `bounds`.
bool labels_fit(const std::vector<ChartAxisLabel> &labels, const std::vector<ChartChip> &chips,
    const QRectF &bounds);

struct ChartFit
{
    double radius = 0.0;
    bool fits = false;
};

// The largest radius up to `radius` at which the labels and chips placed around `centre` fit
// within `bounds` (to half a pixel); the smallest tried, not fitting, when none does.
ChartFit fitted_radius(std::vector<ChartAxisLabel> labels, const std::vector<ChartChip> &chips,
    const QPointF &centre, double radius, int count, const ChartLabelSpacing &spacing,
    const QRectF &bounds);

// `text` broken at the space that leaves the two lines most even in `advance`, or unchanged
// without a space.
template <typename Advance> QString two_even_lines(const QString &text, Advance advance)
{
    QString best = text;
    double widest = advance(text);
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1)) {
        const double wider = std::max(advance(text.left(at)), advance(text.mid(at + 1)));
        if (wider < widest) {
            widest = wider;
            best = text.left(at) + u'\n' + text.mid(at + 1);
        }
    }
    return best;
}

} // namespace norvessa
