#include "chart/round_line_raster.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace norvessa {

namespace {

// Each byte of `x` times a / 255, rounded (as Qt's own raster blending does it).
inline uint32_t byte_mul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// floor and ceil to int without a library call (x86-64 has no rounding instruction before
// SSE4.1); far-off values are held where int holds them, well outside any image.
inline int floor_int(double v)
{
    v = std::clamp(v, -1e9, 1e9);
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int ceil_int(double v)
{
    v = std::clamp(v, -1e9, 1e9);
    const int i = static_cast<int>(v);
    return i + (v > i);
}

// A segment from a to b, with its unit direction u, unit normal n and length.
struct Segment
{
    double ax, ay, bx, by;
    double ux, uy, nx, ny, length;
    double inverse_ux, inverse_nx; // 0 where the component is 0
};

Segment make_segment(QPointF a, QPointF b)
{
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    Segment s { a.x(), a.y(), b.x(), b.y(), 0.0, 0.0, 0.0, 0.0, length, 0.0, 0.0 };
    if (length > 1e-9) {
        s.ux = (b.x() - a.x()) / length;
        s.uy = (b.y() - a.y()) / length;
        s.nx = -s.uy;
        s.ny = s.ux;
        s.inverse_ux = std::abs(s.ux) > 1e-12 ? 1.0 / s.ux : 0.0;
        s.inverse_nx = std::abs(s.nx) > 1e-12 ? 1.0 / s.nx : 0.0;
    }
    return s;
}

struct Interval
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double a, double b)
    {
        low = std::min({ low, a, b });
        high = std::max({ high, a, b });
    }
};

// The x range of the row at height `py` that lies within `reach` of the segment: the capsule is
// convex, so its cut is the hull of the cuts of its two end discs and of its middle band.
Interval row_cut(const Segment &s, double py, double reach)
{
    Interval cut;
    for (const auto &[cx, cy] : { std::pair { s.ax, s.ay }, std::pair { s.bx, s.by } }) {
        const double h = reach * reach - (py - cy) * (py - cy);
        if (h > 0)
            cut.add(cx - std::sqrt(h), cx + std::sqrt(h));
    }
    if (s.length <= 1e-9)
        return cut;
    const double ry = py - s.ay;
    // Within the band: |(x − ax)·nx + ry·ny| < reach and 0 ≤ (x − ax)·ux + ry·uy ≤ length.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    const auto clip = [&](double inverse_slope, double offset, double from, double to) {
        if (inverse_slope == 0.0) {
            if (offset < from || offset > to)
                high = low - 1;
            return;
        }
        const double x0 = (from - offset) * inverse_slope;
        const double x1 = (to - offset) * inverse_slope;
        low = std::max(low, std::min(x0, x1));
        high = std::min(high, std::max(x0, x1));
    };
    clip(s.inverse_nx, ry * s.ny, -reach, reach);
    clip(s.inverse_ux, ry * s.uy, 0.0, s.length);
    if (low <= high)
        cut.add(s.ax + low, s.ax + high);
    return cut;
}

// A segment that reaches into a band, with the line it belongs to.
struct BandSegment
{
    int line;
    const Segment *segment;
};

// Rows [row_begin, row_end) of the image: the segments that reach into them, line after line
// in order, each line's coverage first gathered as the largest over its segments so that its
// joins are not blended twice.
void draw_band(uint32_t *pixels, int width, const std::vector<BandSegment> &segments,
    const std::vector<QRgb> &colors, double half_width, int row_begin, int row_end)
{
    const double reach = half_width + 0.5;
    const double solid = half_width - 0.5;
    uint32_t *band = pixels + static_cast<size_t>(row_begin) * width;
    // Kept per thread between bands: the composite below leaves every coverage at zero, and a
    // band touches each of its pixels at most once per line.
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(row_end - row_begin);
    thread_local std::vector<uint8_t> coverage_store;
    thread_local std::vector<int> touched_store;
    if (coverage_store.size() < area) {
        coverage_store.assign(area, 0);
        touched_store.resize(area);
    }
    uint8_t *coverage = coverage_store.data();
    int *touched = touched_store.data();
    size_t touched_count = 0;

    for (size_t next = 0; next < segments.size();) {
        const int l = segments[next].line;
        for (; next < segments.size() && segments[next].line == l; ++next) {
            const Segment &s = *segments[next].segment;
            const int y_first = std::max(row_begin, floor_int(std::min(s.ay, s.by) - reach));
            const int y_last = std::min(row_end - 1, ceil_int(std::max(s.ay, s.by) + reach));
            for (int y = y_first; y <= y_last; ++y) {
                const double py = y + 0.5;
                const Interval cut = row_cut(s, py, reach);
                if (cut.low > cut.high)
                    continue;
                const int x_first = std::max(0, ceil_int(cut.low - 0.5));
                const int x_last = std::min(width - 1, floor_int(cut.high - 0.5));
                if (x_first > x_last)
                    continue;
                const int row_offset = (y - row_begin) * width;
                uint8_t *row = coverage + row_offset;
                // Along the row the distance to the segment's line and the position along the
                // segment change linearly; only beyond its ends is a distance to a point needed.
                const double rx = x_first + 0.5 - s.ax;
                const double ry = py - s.ay;
                const double across = rx * s.nx + ry * s.ny;
                const double along = rx * s.ux + ry * s.uy;
                // Pixels [band_first, band_last] lie beside the segment (0 ≤ along ≤ length).
                int band_first = x_first;
                int band_last = x_last;
                if (s.length <= 1e-9) {
                    band_first = x_last + 1;
                } else if (s.inverse_ux == 0.0) {
                    if (along < 0.0 || along > s.length)
                        band_first = x_last + 1;
                } else {
                    const double k0 = -along * s.inverse_ux;
                    const double k1 = (s.length - along) * s.inverse_ux;
                    const double from = std::max(0.0, double(ceil_int(std::min(k0, k1) - 1e-9)));
                    const double to = std::min(
                        double(x_last - x_first), double(floor_int(std::max(k0, k1) + 1e-9)));
                    band_first = x_first + static_cast<int>(from);
                    band_last = from <= to ? x_first + static_cast<int>(to) : band_first - 1;
                }
                const auto mark = [&](int x, double distance) {
                    if (distance >= reach)
                        return;
                    const auto value = distance <= solid
                        ? uint8_t(255)
                        : static_cast<uint8_t>((reach - distance) * 255.0 + 0.5);
                    if (value == 0)
                        return;
                    if (row[x] == 0)
                        touched[touched_count++] = row_offset + x;
                    row[x] = std::max(row[x], value);
                };
                // Beyond the ends, the nearer end is the one on that side of the band.
                const auto cap = [&](int x) {
                    const double k = x - x_first;
                    const bool past_end = along + k * s.ux > s.length;
                    const double ex = x + 0.5 - (past_end ? s.bx : s.ax);
                    const double ey = py - (past_end ? s.by : s.ay);
                    mark(x, std::sqrt(ex * ex + ey * ey));
                };
                const int caps_before = std::min(band_first, x_last + 1);
                for (int x = x_first; x < caps_before; ++x)
                    cap(x);
                for (int x = band_first; x <= band_last; ++x)
                    mark(x, std::abs(across + (x - x_first) * s.nx));
                for (int x = std::max(band_last + 1, caps_before); x <= x_last; ++x)
                    cap(x);
            }
        }
        const uint32_t color = colors[static_cast<size_t>(l)];
        for (size_t t = 0; t < touched_count; ++t) {
            const int index = touched[t];
            const uint32_t a = coverage[static_cast<size_t>(index)];
            coverage[static_cast<size_t>(index)] = 0;
            uint32_t *pixel = band + index;
            *pixel = a == 255 ? color : byte_mul(color, a) + byte_mul(*pixel, 255 - a);
        }
        touched_count = 0;
    }
}

} // namespace

// The bands of one drawing, handed out one at a time to whichever thread asks next. Helpers
// that start after every band is taken find none left and touch nothing else.
struct BandQueue
{
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    int count = 0;
};

void draw_round_lines_on_threads(
    QImage &image, const std::vector<RoundLine> &lines, double width, int threads)
{
    if (image.isNull() || lines.empty())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const double ratio = image.devicePixelRatio();
    std::vector<std::vector<Segment>> segments(lines.size());
    std::vector<QRgb> colors(lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const RoundLine &line = lines[l];
        colors[l] = qPremultiply(line.color | 0xff000000);
        segments[l].reserve(static_cast<size_t>(line.count));
        for (int k = 0; k < line.count; ++k) {
            const QPointF a = line.points[k] * ratio;
            const QPointF b = line.points[(k + 1) % line.count] * ratio;
            segments[l].push_back(make_segment(a, b));
        }
    }
    // 32-bit pixels keep rows without padding, so the image is one array of pixels.
    auto *pixels = reinterpret_cast<uint32_t *>(image.bits()); // detaches once, before the bands
    const int columns = image.width();

    // Bands of rows keep each pass over the segments within a few cache lines of pixels, and
    // are small enough that the dense middle of the chart spreads over all threads.
    const int rows = image.height();
    constexpr int band_rows = 8;
    const double half_width = width * ratio / 2.0;
    auto queue = std::make_shared<BandQueue>();
    queue->count = (rows + band_rows - 1) / band_rows;
    // Each band's segments, gathered once, so that a band passes over only what reaches it.
    const double reach = half_width + 0.5;
    std::vector<std::vector<BandSegment>> bands(static_cast<size_t>(queue->count));
    for (size_t l = 0; l < segments.size(); ++l) {
        for (const Segment &s : segments[l]) {
            const int y_first = floor_int(std::min(s.ay, s.by) - reach);
            const int y_last = ceil_int(std::max(s.ay, s.by) + reach);
            if (y_last < 0 || y_first >= rows)
                continue;
            const int first = std::max(0, y_first) / band_rows;
            const int last = std::min(rows - 1, y_last) / band_rows;
            for (int band = first; band <= last; ++band)
                bands[static_cast<size_t>(band)].push_back({ static_cast<int>(l), &s });
        }
    }
    const auto work = [&, queue = queue.get()] {
        for (int band = queue->next++; band < queue->count; band = queue->next++) {
            const int top = band * band_rows;
            draw_band(pixels, columns, bands[static_cast<size_t>(band)], colors, half_width, top,
                std::min(rows, top + band_rows));
            if (++queue->done == queue->count)
                queue->done.notify_all();
        }
    };
    const int helpers = std::min(threads, queue->count) - 1;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int i = 0; i < helpers; ++i) {
        // A helper holds the queue, not the drawing: it reaches the drawing only through a
        // band it took, and the caller waits for every taken band below.
        pool->start([queue, work] {
            if (queue->next.load() < queue->count)
                work();
        });
    }
    work();
    for (int done = queue->done.load(); done < queue->count; done = queue->done.load())
        queue->done.wait(done);
}

void draw_round_lines(QImage &image, const std::vector<RoundLine> &lines, double width)
{
    draw_round_lines_on_threads(image, lines, width, std::max(1, QThread::idealThreadCount()));
}

} // namespace norvessa
