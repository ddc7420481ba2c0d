#include "render/round_line_raster.h"

#include "util/parallel_tasks.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// A segment from a to b, with its unit direction u and length; its unit normal n is (−uy, ux).
struct Segment
{
    double ax, ay, bx, by;
    double ux, uy, length;
    double inverse_ux, inverse_nx; // 0 where the component is 0
    double nx() const { return -uy; }
    double ny() const { return ux; }
};

Segment make_segment(QPointF a, QPointF b)
{
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    Segment s { a.x(), a.y(), b.x(), b.y(), 0.0, 0.0, length, 0.0, 0.0 };
    if (length > 1e-9) {
        s.ux = (b.x() - a.x()) / length;
        s.uy = (b.y() - a.y()) / length;
        s.inverse_ux = std::abs(s.ux) > 1e-12 ? 1.0 / s.ux : 0.0;
        s.inverse_nx = std::abs(s.nx()) > 1e-12 ? 1.0 / s.nx() : 0.0;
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
    clip(s.inverse_nx, ry * s.ny(), -reach, reach);
    clip(s.inverse_ux, ry * s.uy, 0.0, s.length);
    if (low <= high)
        cut.add(s.ax + low, s.ax + high);
    return cut;
}

// The rows whose pixel centres come within `reach` of the segment's heights (a hair more, for
// rounding); every pixel of the other rows is at least `reach` away and takes nothing.
inline std::pair<int, int> rows_reached(double ay, double by, double reach)
{
    const double low = std::min(ay, by) - reach;
    const double high = std::max(ay, by) + reach;
    return { std::max(floor_int(low), floor_int(low - 0.5 - 1e-7) + 1),
        std::min(ceil_int(high), ceil_int(high - 0.5 + 1e-7) - 1) };
}
inline std::pair<int, int> rows_reached(const Segment &s, double reach)
{
    return rows_reached(s.ay, s.by, reach);
}

// The coverage at `distance` from a segment: full within `solid`, none from `reach` on.
inline uint8_t coverage_at(double distance, double reach, double solid)
{
    if (distance >= reach)
        return 0;
    return distance <= solid ? uint8_t(255)
                             : static_cast<uint8_t>((reach - distance) * 255.0 + 0.5);
}

// Marks pixels [first, last] of `row`, beside segment `s`: pixel x lies |across + (x − x_first)·nx|
// from its line. As computed, that distance never turns back on either side of the line, so the
// pixels within `solid` form one run; found from an estimate and checked pixel by pixel at its
// ends, it is filled whole, and only the antialiased pixels around it are measured one by one.
void mark_beside(uint8_t *row, int x_first, int first, int last, double across, const Segment &s,
    double reach, double solid)
{
    const double nx = s.nx();
    const auto distance = [=](int x) { return std::abs(across + (x - x_first) * nx); };
    const auto measure = [=](int from, int to) {
        for (int x = from; x <= to; ++x)
            row[x] = std::max(row[x], coverage_at(distance(x), reach, solid));
    };
    if (last - first < 8) { // a steep segment's few pixels: no run worth finding
        measure(first, last);
        return;
    }
    if (nx == 0.0) { // the same distance all along
        const uint8_t value = coverage_at(distance(first), reach, solid);
        for (int x = first; x <= last; ++x)
            row[x] = std::max(row[x], value);
        return;
    }
    double k0 = (-solid - across) * s.inverse_nx;
    double k1 = (solid - across) * s.inverse_nx;
    if (k0 > k1)
        std::swap(k0, k1);
    k0 = std::max(k0, double(first - x_first));
    k1 = std::min(k1, double(last - x_first));
    if (s.inverse_nx == 0.0 || !(k0 <= k1)) {
        measure(first, last);
        return;
    }
    int a = x_first + ceil_int(k0);
    int b = x_first + floor_int(k1);
    while (a <= b && distance(a) > solid)
        ++a;
    while (b >= a && distance(b) > solid)
        --b;
    if (a > b) {
        measure(first, last);
        return;
    }
    while (a > first && distance(a - 1) <= solid)
        --a;
    while (b < last && distance(b + 1) <= solid)
        ++b;
    measure(first, a - 1);
    std::memset(row + a, 255, static_cast<size_t>(b - a + 1));
    measure(b + 1, last);
}

// Bands of rows keep each pass over the segments within a few cache lines of pixels, and are
// small enough that the dense middle of the chart spreads over all threads.
constexpr int BAND_ROWS = 8;

// A segment that reaches into a band, with the line it belongs to; held in the band's own
// array, so that a band reads its segments in order rather than gathered from every line.
struct BandSegment
{
    Segment segment;
    int line;
};

// Pixels [first, last] of the band's coverage (offsets from its first pixel) that one row of a
// segment may have marked.
struct Span
{
    int first, last;
};

// Rows [row_begin, row_end) of the image: the segments that reach into them, line after line
// in order, each line's coverage first gathered as the largest over its segments so that its
// joins are not blended twice.
void draw_band(uint32_t *pixels, int width, const BandSegment *begin, const BandSegment *end,
    const std::vector<QRgb> &colors, const uint32_t *shades, double half_width, int row_begin,
    int row_end)
{
    const double reach = half_width + 0.5;
    const double solid = half_width - 0.5;
    uint32_t *band = pixels + static_cast<size_t>(row_begin) * width;
    // Kept per thread between bands: the composite below leaves every coverage at zero.
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(row_end - row_begin);
    thread_local std::vector<uint8_t> coverage_store;
    thread_local std::vector<Span> spans;
    // Each row's latest span: the next segment of a line mostly continues it in that row.
    std::array<int, BAND_ROWS> row_span;
    if (coverage_store.size() < area)
        coverage_store.assign(area, 0);
    uint8_t *coverage = coverage_store.data();
    spans.clear();
    row_span.fill(-1);

    for (const BandSegment *next = begin; next != end;) {
        const int l = next->line;
        for (; next != end && next->line == l; ++next) {
            const Segment &s = next->segment;
            const auto [top, bottom] = rows_reached(s, reach);
            const int y_first = std::max(row_begin, top);
            const int y_last = std::min(row_end - 1, bottom);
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
                int &latest = row_span[static_cast<size_t>(y - row_begin)];
                const Span span { row_offset + x_first, row_offset + x_last };
                if (latest >= 0 && span.first <= spans[size_t(latest)].last + 1
                    && span.last >= spans[size_t(latest)].first - 1) {
                    Span &joined = spans[static_cast<size_t>(latest)];
                    joined = { std::min(joined.first, span.first), std::max(joined.last, span.last) };
                } else {
                    latest = static_cast<int>(spans.size());
                    spans.push_back(span);
                }
                // Along the row the distance to the segment's line and the position along the
                // segment change linearly; only beyond its ends is a distance to a point needed.
                const double rx = x_first + 0.5 - s.ax;
                const double ry = py - s.ay;
                const double across = rx * s.nx() + ry * s.ny();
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
                // Beyond the ends, the nearer end is the one on that side of the band.
                const auto cap = [&](int x) {
                    const double k = x - x_first;
                    const bool past_end = along + k * s.ux > s.length;
                    const double ex = x + 0.5 - (past_end ? s.bx : s.ax);
                    const double ey = py - (past_end ? s.by : s.ay);
                    row[x] = std::max(row[x], coverage_at(std::sqrt(ex * ex + ey * ey), reach, solid));
                };
                const int caps_before = std::min(band_first, x_last + 1);
                for (int x = x_first; x < caps_before; ++x)
                    cap(x);
                if (band_first <= band_last)
                    mark_beside(row, x_first, band_first, band_last, across, s, reach, solid);
                for (int x = std::max(band_last + 1, caps_before); x <= x_last; ++x)
                    cap(x);
            }
        }
        const uint32_t color = colors[static_cast<size_t>(l)];
        const uint32_t *shade = shades + static_cast<size_t>(l) * 256;
        for (const Span &span : spans) {
            for (int index = span.first; index <= span.last; ++index) {
                const uint32_t a = coverage[static_cast<size_t>(index)];
                if (a == 0)
                    continue;
                coverage[static_cast<size_t>(index)] = 0;
                uint32_t *pixel = band + index;
                *pixel = a == 255 ? color : shade[a] + byte_mul(*pixel, 255 - a);
            }
        }
        spans.clear();
        row_span.fill(-1);
    }
}

} // namespace

void draw_round_lines(QImage &image, const std::vector<RoundLine> &lines, double width)
{
    if (image.isNull() || lines.empty())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const int threads = task_threads();
    const double ratio = image.devicePixelRatio();
    const int columns = image.width();
    const int rows = image.height();
    constexpr int band_rows = BAND_ROWS;
    const double half_width = width * ratio / 2.0;
    const double reach = half_width + 0.5;
    const int band_count = (rows + band_rows - 1) / band_rows;

    // Runs of lines on every thread find the segments that can reach a pixel and the bands
    // [first, last] they reach: once to count each band's segments, once more to put each
    // segment straight into the bands it reaches (finding them twice costs less than keeping
    // every segment between the passes).
    const int chunks = static_cast<int>(std::min<size_t>(lines.size(), size_t(threads) * 4));
    const auto chunk_lines = [&](int chunk) {
        return std::pair { lines.size() * size_t(chunk) / size_t(chunks),
            lines.size() * size_t(chunk + 1) / size_t(chunks) };
    };
    const auto for_each_placed = [&](int chunk, const auto &place) {
        const auto [from, to] = chunk_lines(chunk);
        for (size_t l = from; l < to; ++l) {
            const RoundLine &line = lines[l];
            for (int k = 0; k < line.count; ++k) {
                const QPointF a = line.points[k] * ratio;
                const QPointF b = line.points[(k + 1) % line.count] * ratio;
                // Beside the image, as the way back of a clipped stroke runs: nothing to reach.
                if (std::max(a.x(), b.x()) + reach < -1.0
                    || std::min(a.x(), b.x()) - reach > columns + 1.0)
                    continue;
                const auto [y_first, y_last] = rows_reached(a.y(), b.y(), reach);
                if (y_last < 0 || y_first >= rows || y_first > y_last)
                    continue;
                place(l, a, b, std::max(0, y_first) / band_rows,
                    std::min(rows - 1, y_last) / band_rows);
            }
        }
    };
    // Kept between drawings of the caller's thread, as pages mapped afresh each time cost more
    // than the drawing.
    thread_local std::vector<size_t> counts_store; // chunk after chunk, each band's count
    std::vector<size_t> &counts = counts_store;
    counts.assign(size_t(chunks) * size_t(band_count), 0);
    std::vector<QRgb> colors(lines.size());
    // Each line's colour at every coverage, worked out once rather than at every pixel.
    thread_local std::vector<uint32_t> shades_store;
    std::vector<uint32_t> &shades = shades_store; // the caller's, also on the helpers
    shades.resize(lines.size() * 256);
    run_in_parallel(chunks, [&](int chunk) {
        size_t *count = counts.data() + size_t(chunk) * size_t(band_count);
        const auto [from, to] = chunk_lines(chunk);
        for (size_t l = from; l < to; ++l) {
            colors[l] = qPremultiply(lines[l].color | 0xff000000);
            for (uint32_t a = 0; a < 256; ++a)
                shades[l * 256 + a] = byte_mul(colors[l], a);
        }
        for_each_placed(chunk, [count](size_t, QPointF, QPointF, int first, int last) {
            for (int band = first; band <= last; ++band)
                ++count[band];
        });
    });
    // Each band's segments in one array, band after band and line after line within a band,
    // so that a band reads only what reaches it, and reads it in order.
    std::vector<size_t> band_start(size_t(band_count) + 1, 0);
    for (int band = 0; band < band_count; ++band) {
        size_t at = band_start[size_t(band)];
        for (int chunk = 0; chunk < chunks; ++chunk) {
            size_t &count = counts[size_t(chunk) * size_t(band_count) + size_t(band)];
            const size_t n = count;
            count = at; // from here on, where the chunk's next segment in the band goes
            at += n;
        }
        band_start[size_t(band) + 1] = at;
    }
    thread_local std::vector<BandSegment> banded_store;
    std::vector<BandSegment> &banded = banded_store; // the caller's, also on the helpers
    banded.resize(band_start.back());
    run_in_parallel(chunks, [&](int chunk) {
        size_t *at = counts.data() + size_t(chunk) * size_t(band_count);
        for_each_placed(chunk, [&](size_t l, QPointF a, QPointF b, int first, int last) {
            const BandSegment entry { make_segment(a, b), static_cast<int>(l) };
            for (int band = first; band <= last; ++band)
                banded[at[band]++] = entry;
        });
    });

    // 32-bit pixels keep rows without padding, so the image is one array of pixels.
    auto *pixels = reinterpret_cast<uint32_t *>(image.bits()); // detaches once, before the bands
    // The busiest bands first, so that no thread is left with a heavy one while the rest wait.
    std::vector<int> order(static_cast<size_t>(band_count));
    for (int band = 0; band < band_count; ++band)
        order[size_t(band)] = band;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return band_start[size_t(a) + 1] - band_start[size_t(a)]
            > band_start[size_t(b) + 1] - band_start[size_t(b)];
    });
    run_in_parallel(band_count, [&](int task) {
        const int band = order[static_cast<size_t>(task)];
        const int top = band * band_rows;
        draw_band(pixels, columns, banded.data() + band_start[size_t(band)],
            banded.data() + band_start[size_t(band) + 1], colors, shades.data(), half_width, top,
            std::min(rows, top + band_rows));
    });
}

} // namespace norvessa
