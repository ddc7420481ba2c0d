#include "render/spectra_lines.h"

#include "render/round_line_raster.h"
#include "util/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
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

    // Each line's runs of segments that reach a strip, as closed lines in that strip's own rows.
    // A line's runs depend on that line alone, so lines are made on every core; the caller's
    // store keeps its capacity between drawings.
    struct Piece
    {
        int strip;
        size_t offset;
        int count;
    };
    struct LinePieces
    {
        std::vector<QPointF> points;
        std::vector<Piece> pieces;
    };
    thread_local std::vector<LinePieces> store_of_thread;
    std::vector<LinePieces> &store = store_of_thread; // the caller's, also on the helpers
    if (store.size() < lines.size())
        store.resize(lines.size());

    const auto make_pieces = [&](size_t l) {
        LinePieces &mine = store[l];
        mine.points.clear();
        mine.pieces.clear();
        // The line as drawn: the part in view (with one point beyond each side), simplified,
        // its ends carried out beyond the left and right edges.
        const OpenLine &line = lines[l];
        int first = 0, last = line.count - 1;
        while (first + 1 < line.count && line.points[first + 1].x() < -reach)
            ++first;
        while (last - 1 > first && line.points[last - 1].x() > columns + reach)
            --last;
        if (last < first)
            return;
        const QPointF *slice = line.points + first;
        const int n = last - first + 1;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(slice[i].x()) || !std::isfinite(slice[i].y()))
                return;
        thread_local std::vector<QPointF> path;
        path.clear();
        if (slice[0].x() >= -reach)
            path.emplace_back(-2.0 * reach - 1.0, slice[0].y());
        for (int i : simplified_indices(slice, n, tolerance))
            path.push_back(slice[i]);
        if (slice[n - 1].x() <= columns + reach)
            path.emplace_back(columns + 2.0 * reach + 1.0, slice[n - 1].y());

        // A run of segments [from, to] closed in its strip: there along the line, and back by
        // a way that stays outside the strip.
        const auto close_run = [&](int strip, int from, int to) {
            const int top = strip * strip_rows;
            const int height = std::min(strip_rows, rows - top);
            const Tile tile { double(columns), double(height), reach };
            const QPointF shift(0.0, -top);
            std::vector<QPointF> &points = mine.points;
            const size_t offset = points.size();
            for (int k = from; k <= to + 1; ++k)
                points.push_back(path[size_t(k)] + shift);
            const QPointF start = points[offset], end = points.back();
            if (side_beyond(start, tile) == INSIDE || side_beyond(end, tile) == INSIDE) {
                // Cannot happen for these runs; the run's own points back are always safe.
                for (int k = to; k > from; --k)
                    points.push_back(path[size_t(k)] + shift);
            } else {
                append_way_back(points, end, start, tile);
            }
            mine.pieces.push_back({ strip, offset, int(points.size() - offset) });
        };
        // Each strip's current run; a segment that does not continue it starts another.
        thread_local std::vector<std::pair<int, int>> runs;
        runs.assign(size_t(strips), { -1, -1 });
        for (int k = 0; k + 1 < int(path.size()); ++k) {
            const QPointF &a = path[size_t(k)], &b = path[size_t(k) + 1];
            if (std::max(a.x(), b.x()) < -reach || std::min(a.x(), b.x()) > columns + reach)
                continue;
            const double low = std::min(a.y(), b.y()) - reach;
            const double high = std::max(a.y(), b.y()) + reach;
            if (high < 0 || low > rows)
                continue;
            const int from = std::max(0, int(std::floor(low / strip_rows)));
            const int to = std::min(strips - 1, int(std::floor(high / strip_rows)));
            for (int strip = from; strip <= to; ++strip) {
                auto &[run_from, run_to] = runs[size_t(strip)];
                if (run_from >= 0 && run_to == k - 1) {
                    run_to = k;
                    continue;
                }
                if (run_from >= 0)
                    close_run(strip, run_from, run_to);
                run_from = run_to = k;
            }
        }
        for (int strip = 0; strip < strips; ++strip)
            if (runs[size_t(strip)].first >= 0)
                close_run(strip, runs[size_t(strip)].first, runs[size_t(strip)].second);
    };
    const size_t line_count = lines.size();
    const int threads = task_threads();
    // Runs of a few lines per task: enough to share out, few enough to hand out cheaply.
    const int tasks = int(std::min<size_t>(line_count, size_t(threads) * 8));
    run_in_parallel(tasks, [&](int task) {
        const size_t from = line_count * size_t(task) / size_t(tasks);
        const size_t to = line_count * size_t(task + 1) / size_t(tasks);
        for (size_t l = from; l < to; ++l)
            make_pieces(l);
    });

    // Strip by strip, every line's pieces in that strip, line after line.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<RoundLine> round;
    for (int strip = 0; strip < strips; ++strip) {
        round.clear();
        for (size_t l = 0; l < line_count; ++l)
            for (const Piece &piece : store[l].pieces)
                if (piece.strip == strip)
                    round.push_back(
                        { store[l].points.data() + piece.offset, piece.count, lines[l].color });
        if (round.empty())
            continue;
        const int top = strip * strip_rows;
        const int height = std::min(strip_rows, rows - top);
        QImage band(bits + qsizetype(top) * stride, columns, height, stride,
            QImage::Format_ARGB32_Premultiplied);
        draw_round_lines(band, round, width);
    }
}

bool draw_thin_lines(QImage &image, const std::vector<OpenLine> &lines, double width)
{
    std::atomic<bool> forward { true };
    const int checks = int(std::min<size_t>(lines.size(), size_t(task_threads()) * 4));
    run_in_parallel(checks, [&](int task) {
        const size_t to = lines.size() * size_t(task + 1) / size_t(checks);
        for (size_t l = lines.size() * size_t(task) / size_t(checks); l < to; ++l)
            for (int i = 0; i + 1 < lines[l].count; ++i)
                if (!(lines[l].points[i + 1].x() >= lines[l].points[i].x()))
                    forward = false;
    });
    if (!forward)
        return false;
    const int columns = image.width(), rows = image.height();
    if (image.isNull() || lines.empty() || columns <= 0 || rows <= 0)
        return true;
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const double half = width / 2.0;
    const auto draw_columns = [&](int from, int to) {
        for (const OpenLine &line : lines) {
            const QPointF *p = line.points;
            const int n = line.count;
            if (n < 2 || p[n - 1].x() <= from || p[0].x() >= to)
                continue;
            const quint32 color = line.color;
            // y where the line crosses x, within segment k (p[k].x <= x <= p[k + 1].x).
            const auto y_at = [&](int k, double x) {
                const double dx = p[k + 1].x() - p[k].x();
                return dx > 0 ? p[k].y() + (x - p[k].x()) / dx * (p[k + 1].y() - p[k].y())
                              : p[k].y();
            };
            int k = 0;
            {
                // The segment holding the first column's left edge.
                int lo = 0, hi = n - 1;
                while (hi - lo > 1) {
                    const int mid = (lo + hi) / 2;
                    (p[mid].x() <= from ? lo : hi) = mid;
                }
                k = lo;
            }
            const int first = std::max(from, int(std::floor(p[0].x())));
            const int last = std::min(to, int(std::ceil(p[n - 1].x())));
            for (int c = first; c < last; ++c) {
                const double left = std::max(double(c), p[0].x());
                const double right = std::min(double(c + 1), p[n - 1].x());
                while (k + 2 < n && p[k + 1].x() <= left)
                    ++k;
                double low = y_at(k, left), high = low;
                while (k + 2 < n && p[k + 1].x() < right) {
                    ++k;
                    low = std::min(low, p[k].y());
                    high = std::max(high, p[k].y());
                }
                const double end = y_at(k, right);
                low = std::min(low, end) - half;
                high = std::max(high, end) + half;
                if (!(high >= 0.0) || !(low < rows) || !std::isfinite(high - low))
                    continue;
                const int top = std::max(0, int(std::floor(low)));
                const int bottom = std::min(rows, int(std::ceil(high)));
                for (int r = top; r < bottom; ++r) {
                    const double cover = std::min(r + 1.0, high) - std::max(double(r), low);
                    const quint32 a = quint32(std::clamp(cover, 0.0, 1.0) * 256.0 + 0.5);
                    if (a == 0)
                        continue;
                    quint32 &px = reinterpret_cast<quint32 *>(bits + qsizetype(r) * stride)[c];
                    if (a >= 256) {
                        px = color;
                        continue;
                    }
                    const quint32 rb = ((color & 0xff00ffu) * a + (px & 0xff00ffu) * (256 - a)) >> 8;
                    const quint32 ag
                        = (((color >> 8) & 0xff00ffu) * a + ((px >> 8) & 0xff00ffu) * (256 - a)) >> 8;
                    px = (rb & 0xff00ffu) | ((ag & 0xff00ffu) << 8);
                }
            }
        }
    };
    // Blocks of columns: enough to share out, wide enough to keep each line's walk short.
    const int blocks = std::max(1, std::min(task_threads() * 4, columns / 16));
    run_in_parallel(blocks, [&](int b) {
        draw_columns(int(qint64(columns) * b / blocks), int(qint64(columns) * (b + 1) / blocks));
    });
    return true;
}

struct OpenLinesDrawing::Job
{
    QImage image;
    std::vector<OpenLine> lines;
    double width = 1.0;
    std::vector<OpenLine> under;
    double under_width = 0.0;
    std::promise<void> done;
};

void OpenLinesDrawing::start(QImage image, std::vector<OpenLine> lines, double width,
    std::vector<OpenLine> under, double under_width)
{
    discard(); // a drawing not taken is of what was, and so is its failure
    job_ = std::make_shared<Job>();
    job_->image = std::move(image);
    job_->lines = std::move(lines);
    job_->width = width;
    job_->under = std::move(under);
    job_->under_width = under_width;
    finished_ = job_->done.get_future();
    start_on_task_pool([job = job_] {
        try {
            if (!job->under.empty() && !draw_thin_lines(job->image, job->under, job->under_width))
                draw_open_lines(job->image, job->under, job->under_width);
            draw_open_lines(job->image, job->lines, job->width);
            job->done.set_value();
        } catch (...) {
            job->done.set_exception(std::current_exception());
        }
    });
}

QImage OpenLinesDrawing::take()
{
    if (!active())
        return QImage();
    std::future<void> finished = std::move(finished_);
    const std::shared_ptr<Job> job = std::move(job_);
    finished.get();
    return std::move(job->image);
}

void OpenLinesDrawing::discard()
{
    if (!active())
        return;
    finished_.wait();
    finished_ = {};
    job_.reset();
}

OpenLinesDrawing::~OpenLinesDrawing()
{
    if (finished_.valid())
        finished_.wait();
}

} // namespace norvessa
