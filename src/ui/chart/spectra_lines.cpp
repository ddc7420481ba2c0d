#include "chart/spectra_lines.h"

#include "chart/round_line_raster.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace norvessa {

namespace {

// Sides of a tile, clockwise from the top; ring corner k starts ring edge k.
enum Side { TOP = 0, RIGHT = 1, BOTTOM = 2, LEFT = 3, INSIDE = -1 };

struct Tile
{
    double width;
    double height;
    double reach;
};

Side side_beyond(const QPointF &p, const Tile &t)
{
    if (p.y() < -t.reach)
        return TOP;
    if (p.y() > t.height + t.reach)
        return BOTTOM;
    if (p.x() > t.width + t.reach)
        return RIGHT;
    if (p.x() < -t.reach)
        return LEFT;
    return INSIDE;
}

bool beyond_same_edge(const QPointF &a, const QPointF &b, const Tile &t)
{
    return (a.y() < -t.reach && b.y() < -t.reach)
        || (a.y() > t.height + t.reach && b.y() > t.height + t.reach)
        || (a.x() < -t.reach && b.x() < -t.reach)
        || (a.x() > t.width + t.reach && b.x() > t.width + t.reach);
}

// Rows of [0, height] that a path's segments span: what the rasteriser walks for them.
double rows_walked(const std::vector<QPointF> &path, double height)
{
    double rows = 0.0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const double low = std::max(0.0, std::min(path[i].y(), path[i + 1].y()));
        const double high = std::min(height, std::max(path[i].y(), path[i + 1].y()));
        rows += std::max(0.0, high - low);
    }
    return rows;
}

// The way back from `end` to `start` (both beyond the tile): straight out to a ring around the
// tile, along the ring the way that walks fewer rows, and straight in. Appends the points
// between `end` and `start`.
void append_way_back(std::vector<QPointF> &out, const QPointF &end, const QPointF &start, const Tile &t)
{
    if (beyond_same_edge(end, start, t))
        return; // that half-plane holds the straight way back
    const Side from = side_beyond(end, t), to = side_beyond(start, t);
    const double excess = std::max({ 0.0, -end.x(), end.x() - t.width, -end.y(), end.y() - t.height,
        -start.x(), start.x() - t.width, -start.y(), start.y() - t.height });
    const double f = excess + 4.0 * t.reach + 1.0;
    const QPointF corners[4]
        = { { -f, -f }, { t.width + f, -f }, { t.width + f, t.height + f }, { -f, t.height + f } };
    const auto out_to_ring = [&](const QPointF &p, Side side) {
        switch (side) {
        case TOP:
            return QPointF(p.x(), -f);
        case BOTTOM:
            return QPointF(p.x(), t.height + f);
        case RIGHT:
            return QPointF(t.width + f, p.y());
        default:
            return QPointF(-f, p.y());
        }
    };
    const QPointF a = out_to_ring(end, from), b = out_to_ring(start, to);
    // Whether b lies ahead of a along their common edge, walking clockwise.
    const auto ahead = [&] {
        switch (from) {
        case TOP:
            return b.x() >= a.x();
        case RIGHT:
            return b.y() >= a.y();
        case BOTTOM:
            return b.x() <= a.x();
        default:
            return b.y() <= a.y();
        }
    };
    std::vector<QPointF> clockwise { end, a }, counter { end, a };
    if (!(from == to && ahead()))
        for (int k = (from + 1) % 4;; k = (k + 1) % 4) {
            clockwise.push_back(corners[k]);
            if (k == to)
                break;
        }
    if (!(from == to && !ahead()))
        for (int k = from;; k = (k + 3) % 4) {
            counter.push_back(corners[k]);
            if (k == (to + 1) % 4)
                break;
        }
    clockwise.insert(clockwise.end(), { b, start });
    counter.insert(counter.end(), { b, start });
    const std::vector<QPointF> &way
        = rows_walked(clockwise, t.height) <= rows_walked(counter, t.height) ? clockwise : counter;
    out.insert(out.end(), way.begin() + 1, way.end() - 1);
}

// Runs `work(i)` for every i below `count`, spread over the machine's cores while the caller
// waits (and takes a share); items must not depend on one another. A failure is passed on.
template <typename Work>
void on_threads(size_t count, const Work &work)
{
    const size_t workers
        = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), (count + 7) / 8);
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::vector<std::exception_ptr> failures(workers);
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    const auto run = [&](size_t w) {
        try {
            for (size_t i = w; i < count; i += workers)
                work(i);
        } catch (...) {
            failures[w] = std::current_exception();
        }
    };
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(run, w);
    run(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace

std::vector<int> simplified_indices(const QPointF *points, int count, double tolerance)
{
    std::vector<int> kept;
    if (count <= 0)
        return kept;
    kept.push_back(0);
    // A sleeve from the last kept point: the slopes of the chords that pass within `tolerance`
    // (vertically, which bounds the distance) of every point passed over since. A point whose
    // own slope lies outside it cannot end such a chord, so the point before it is kept.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    int anchor = 0;
    double low = -infinity, high = infinity;
    for (int i = 1; i < count;) {
        const double dx = points[i].x() - points[anchor].x();
        const double dy = points[i].y() - points[anchor].y();
        if (!(dx > 0.0) || !(tolerance > 0.0)) {
            // Not left to right, or nothing to drop: this point stays.
            if (i - 1 > anchor)
                kept.push_back(i - 1);
            kept.push_back(i);
            anchor = i++;
            low = -infinity, high = infinity;
            continue;
        }
        const double slope = dy / dx;
        if (i - 1 > anchor && (slope < low || slope > high)) {
            anchor = i - 1;
            kept.push_back(anchor);
            low = -infinity, high = infinity;
            continue; // this point again, from the new anchor
        }
        low = std::max(low, (dy - tolerance) / dx);
        high = std::min(high, (dy + tolerance) / dx);
        ++i;
    }
    if (kept.back() != count - 1)
        kept.push_back(count - 1);
    return kept;
}

void draw_open_lines(QImage &image, const std::vector<OpenLine> &lines, double width,
    double tolerance, int strip_rows)
{
    if (strip_rows <= 0)
        strip_rows = image.height();
    const int columns = image.width(), rows = image.height();
    if (image.isNull() || lines.empty() || columns <= 0 || rows <= 0)
        return;
    const double reach = width / 2.0 + 1.0;
    const int strips = (rows + strip_rows - 1) / strip_rows;

    // Each line as drawn: the part in view (with one point beyond each side), simplified, its
    // ends carried out beyond the left and right edges.
    std::vector<std::vector<QPointF>> paths(lines.size());
    const auto make_path = [&](size_t l) {
        const OpenLine &line = lines[l];
        int first = 0, last = line.count - 1;
        while (first + 1 < line.count && line.points[first + 1].x() < -reach)
            ++first;
        while (last - 1 > first && line.points[last - 1].x() > columns + reach)
            --last;
        if (last < first)
            return;
        std::vector<QPointF> &path = paths[l];
        const QPointF *slice = line.points + first;
        const int n = last - first + 1;
        bool finite = true;
        for (int i = 0; i < n && finite; ++i)
            finite = std::isfinite(slice[i].x()) && std::isfinite(slice[i].y());
        if (!finite)
            return;
        if (slice[0].x() >= -reach)
            path.emplace_back(-2.0 * reach - 1.0, slice[0].y());
        for (int i : simplified_indices(slice, n, tolerance))
            path.push_back(slice[i]);
        if (slice[n - 1].x() <= columns + reach)
            path.emplace_back(columns + 2.0 * reach + 1.0, slice[n - 1].y());
    };
    // Each line's path depends on that line alone.
    on_threads(lines.size(), make_path);

    // Each segment goes to the strips its rows reach, in line and segment order.
    struct Entry
    {
        int line;
        int segment;
    };
    std::vector<std::vector<Entry>> buckets(static_cast<size_t>(strips));
    for (size_t l = 0; l < paths.size(); ++l) {
        const std::vector<QPointF> &p = paths[l];
        for (int k = 0; k + 1 < int(p.size()); ++k) {
            const QPointF &a = p[size_t(k)], &b = p[size_t(k) + 1];
            if (std::max(a.x(), b.x()) < -reach || std::min(a.x(), b.x()) > columns + reach)
                continue;
            const double low = std::min(a.y(), b.y()) - reach;
            const double high = std::max(a.y(), b.y()) + reach;
            if (high < 0 || low > rows)
                continue;
            const int from = std::max(0, int(std::floor(low / strip_rows)));
            const int to = std::min(strips - 1, int(std::floor(high / strip_rows)));
            for (int strip = from; strip <= to; ++strip)
                buckets[size_t(strip)].push_back({ int(l), k });
        }
    }

    // Each strip's runs of segments as closed lines in the strip's own rows: independent of one
    // another, so strips are assembled on threads; the drawing then goes strip by strip.
    struct StripLines
    {
        std::vector<QPointF> points;
        std::vector<std::pair<size_t, int>> pieces;
        std::vector<QRgb> colors;
    };
    std::vector<StripLines> assembled(static_cast<size_t>(strips));
    const auto assemble = [&](int strip) {
        const std::vector<Entry> &entries = buckets[size_t(strip)];
        if (entries.empty())
            return;
        const int top = strip * strip_rows;
        const int height = std::min(strip_rows, rows - top);
        const Tile tile { double(columns), double(height), reach };
        const QPointF shift(0.0, -top);
        std::vector<QPointF> &points = assembled[size_t(strip)].points;
        std::vector<std::pair<size_t, int>> &pieces = assembled[size_t(strip)].pieces;
        std::vector<QRgb> &colors = assembled[size_t(strip)].colors;
        for (size_t e = 0; e < entries.size();) {
            size_t last = e;
            while (last + 1 < entries.size() && entries[last + 1].line == entries[e].line
                && entries[last + 1].segment == entries[last].segment + 1)
                ++last;
            const std::vector<QPointF> &p = paths[size_t(entries[e].line)];
            const int from = entries[e].segment, to = entries[last].segment + 1;
            const size_t offset = points.size();
            for (int k = from; k <= to; ++k)
                points.push_back(p[size_t(k)] + shift);
            const QPointF start = points[offset], end = points.back();
            if (side_beyond(start, tile) == INSIDE || side_beyond(end, tile) == INSIDE) {
                // Cannot happen for the runs above; the run's own points back are always safe.
                for (int k = to - 1; k > from; --k)
                    points.push_back(p[size_t(k)] + shift);
            } else {
                append_way_back(points, end, start, tile);
            }
            pieces.emplace_back(offset, int(points.size() - offset));
            colors.push_back(lines[size_t(entries[e].line)].color);
            e = last + 1;
        }
    };
    on_threads(size_t(strips), [&](size_t strip) { assemble(int(strip)); });

    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<RoundLine> round;
    for (int strip = 0; strip < strips; ++strip) {
        const StripLines &strip_lines = assembled[size_t(strip)];
        if (strip_lines.pieces.empty())
            continue;
        const int top = strip * strip_rows;
        const int height = std::min(strip_rows, rows - top);
        round.clear();
        for (size_t i = 0; i < strip_lines.pieces.size(); ++i)
            round.push_back({ strip_lines.points.data() + strip_lines.pieces[i].first,
                strip_lines.pieces[i].second, strip_lines.colors[i] });
        QImage band(bits + qsizetype(top) * stride, columns, height, stride,
            QImage::Format_ARGB32_Premultiplied);
        draw_round_lines(band, round, width);
    }
}

} // namespace norvessa
