#include "render/aquagram_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace norvessa {

namespace {

QPointF direction(int index, int count)
{
    const double angle = (-90.0 + 360.0 * index / count) * std::numbers::pi / 180.0;
    return { std::cos(angle), std::sin(angle) };
}

// How far `moving` must go along `u` until it no longer meets `fixed`, or 0 when it cannot get
// clear by going that way.
double push_to_clear(const QRectF &moving, const QRectF &fixed, const QPointF &u)
{
    constexpr double eps = 1e-9;
    double best = std::numeric_limits<double>::infinity();
    const auto consider = [&](double t) {
        if (t > 0)
            best = std::min(best, t);
    };
    if (u.x() > eps)
        consider((fixed.right() - moving.left()) / u.x());
    if (u.x() < -eps)
        consider((fixed.left() - moving.right()) / u.x());
    if (u.y() > eps)
        consider((fixed.bottom() - moving.top()) / u.y());
    if (u.y() < -eps)
        consider((fixed.top() - moving.bottom()) / u.y());
    // A hair more, so the two no longer share an edge's worth of overlap.
    return std::isfinite(best) ? best + 0.01 : 0.0;
}

bool meet(const QRectF &a, const QRectF &b, double apart)
{
    return a.adjusted(-apart / 2, -apart / 2, apart / 2, apart / 2)
        .intersects(b.adjusted(-apart / 2, -apart / 2, apart / 2, apart / 2));
}

} // namespace

void place_axis_labels(std::vector<ChartAxisLabel> &labels, const std::vector<ChartChip> &chips,
    const QPointF &centre, double radius, int count, const ChartLabelSpacing &spacing)
{
    const int n = std::min(int(labels.size()), count);
    std::vector<QPointF> u(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        u[size_t(i)] = direction(i, count);
        const QPointF anchor = centre + u[size_t(i)] * (radius + spacing.gap);
        QRectF &rect = labels[size_t(i)].rect;
        // The corner or side of the label nearest the chart touches the anchor: a label on the
        // right starts there, one on top ends there, one at an angle between.
        rect.moveTopLeft(anchor
            + QPointF((u[size_t(i)].x() - 1) * rect.width() / 2,
                (u[size_t(i)].y() - 1) * rect.height() / 2));
    }
    // Where two labels still meet, the one nearer the vertical (whose neighbours crowd it from
    // the sides) moves out along its axis; every move is outward, so this ends.
    for (int pass = 0; pass < 4 * n; ++pass) {
        bool moved = false;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (j == i || !meet(labels[size_t(i)].rect, labels[size_t(j)].rect, spacing.apart))
                    continue;
                const double ui = std::abs(u[size_t(i)].y()), uj = std::abs(u[size_t(j)].y());
                if (ui < uj || (ui == uj && i < j))
                    continue;
                QRectF &rect = labels[size_t(i)].rect;
                const QRectF other = labels[size_t(j)].rect.adjusted(
                    -spacing.apart, -spacing.apart, spacing.apart, spacing.apart);
                rect.translate(u[size_t(i)] * push_to_clear(rect, other, u[size_t(i)]));
                moved = true;
            }
            for (const ChartChip &chip : chips) {
                QRectF &rect = labels[size_t(i)].rect;
                if (!meet(rect, chip.rect, spacing.apart))
                    continue;
                const QRectF other = chip.rect.adjusted(
                    -spacing.apart, -spacing.apart, spacing.apart, spacing.apart);
                rect.translate(u[size_t(i)] * push_to_clear(rect, other, u[size_t(i)]));
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

std::vector<ChartChip> place_chips(
    std::vector<ChartChip> chips, const QPointF &centre, double radius, double apart)
{
    std::sort(chips.begin(), chips.end(),
        [](const ChartChip &a, const ChartChip &b) { return a.fraction > b.fraction; });
    std::vector<ChartChip> kept;
    for (ChartChip &chip : chips) {
        chip.rect.moveCenter(QPointF(centre.x(), centre.y() - radius * chip.fraction));
        if (std::none_of(kept.begin(), kept.end(),
                [&](const ChartChip &other) { return meet(chip.rect, other.rect, apart); }))
            kept.push_back(chip);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

bool labels_fit(const std::vector<ChartAxisLabel> &labels, const std::vector<ChartChip> &chips,
    const QRectF &bounds)
{
    for (size_t i = 0; i < labels.size(); ++i) {
        if (!bounds.contains(labels[i].rect))
            return false;
        for (size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i].rect.intersects(labels[j].rect))
                return false;
        for (const ChartChip &chip : chips)
            if (labels[i].rect.intersects(chip.rect))
                return false;
    }
    return std::all_of(chips.begin(), chips.end(),
        [&](const ChartChip &chip) { return bounds.contains(chip.rect); });
}

ChartFit fitted_radius(std::vector<ChartAxisLabel> labels, const std::vector<ChartChip> &chips,
    const QPointF &centre, double radius, int count, const ChartLabelSpacing &spacing,
    const QRectF &bounds)
{
    const auto fits = [&](double r) {
        const std::vector<ChartChip> shown = place_chips(chips, centre, r, spacing.apart);
        place_axis_labels(labels, shown, centre, r, count, spacing);
        return labels_fit(labels, shown, bounds);
    };
    if (radius <= 0 || fits(radius))
        return { std::max(0.0, radius), radius > 0 };
    // Below a label's gap the chart would be a dot; it keeps that much.
    double low = std::min(radius, spacing.gap);
    if (!fits(low))
        return { low, false };
    double high = radius;
    while (high - low > 0.5) {
        const double mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return { low, true };
}

} // namespace norvessa
