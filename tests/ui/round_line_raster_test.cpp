// The round-line rasteriser against a plain pixel-by-pixel one (kept here as it was first
// written): every pixel the same, over random lines at every pen width and device pixel ratio.
#include "render/round_line_raster.h"
#include "util/parallel_tasks.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace norvessa;

namespace {
namespace plain {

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


// The whole image as one band, one thread.
void draw(QImage &image, const std::vector<RoundLine> &lines, double width)
{
    const double ratio = image.devicePixelRatio();
    std::vector<std::vector<Segment>> segments(lines.size());
    std::vector<QRgb> colors(lines.size());
    std::vector<BandSegment> all;
    for (size_t l = 0; l < lines.size(); ++l) {
        const RoundLine &line = lines[l];
        colors[l] = qPremultiply(line.color | 0xff000000);
        for (int k = 0; k < line.count; ++k)
            segments[l].push_back(make_segment(
                line.points[k] * ratio, line.points[(k + 1) % line.count] * ratio));
    }
    for (size_t l = 0; l < lines.size(); ++l)
        for (const Segment &s : segments[l])
            all.push_back({ int(l), &s });
    draw_band(reinterpret_cast<uint32_t *>(image.bits()), image.width(), all, colors,
        width * ratio / 2.0, 0, image.height());
}

} // namespace plain

QImage blank(QSize pixels, double ratio, QRgb fill)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

// The first differing pixel, for the failure message.
QString first_difference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace

TEST(RoundLineRaster, DrawsThePlainRasterisersPicture)
{
    // Shapes that take each path through a row: long flat and steep strokes (a wide solid middle
    // or a few pixels a row), exact horizontals and verticals, points repeated (a lone disc),
    // lines leaving the image on every side, and dense short zigzags like spectra.
    enum Shape { ANYWHERE, AXES, REPEATS, ZIGZAG };
    struct Case
    {
        QSize pixels;
        double ratio, width;
        Shape shape;
        int lines, points;
    };
    const Case cases[] = {
        { { 1000, 800 }, 1.0, 3.0, ANYWHERE, 200, 12 },
        { { 563, 461 }, 1.0, 1.5, ANYWHERE, 150, 5 },
        { { 560, 460 }, 2.0, 3.0, AXES, 120, 12 },
        { { 301, 17 }, 1.5, 4.0, ANYWHERE, 80, 3 },
        { { 400, 300 }, 1.0, 7.3, REPEATS, 100, 6 },
        { { 640, 200 }, 1.25, 1.5, ZIGZAG, 60, 160 },
        { { 97, 1 }, 1.0, 0.6, ZIGZAG, 20, 40 },
        { { 256, 256 }, 3.0, 2.0, AXES, 60, 2 },
    };
    std::mt19937 random(23);
    for (const Case &c : cases) {
        const QSizeF logical = QSizeF(c.pixels) / c.ratio;
        // Some points well outside, so that strokes are clipped on every side.
        std::uniform_real_distribution<double> x(-0.2 * logical.width(), 1.2 * logical.width());
        std::uniform_real_distribution<double> y(-0.2 * logical.height(), 1.2 * logical.height());
        std::uniform_int_distribution<int> grid(-2, 40);
        std::uniform_real_distribution<double> jitter(-6.0, 6.0);
        std::uniform_int_distribution<uint32_t> color(0, 0xffffff);
        std::vector<std::vector<QPointF>> points(size_t(c.lines));
        std::vector<RoundLine> lines;
        for (auto &p : points) {
            for (int i = 0; i < c.points; ++i) {
                switch (c.shape) {
                case ANYWHERE:
                    p.emplace_back(x(random), y(random));
                    break;
                case AXES: // on a coarse grid, half a pixel apart at times
                    p.emplace_back(grid(random) * logical.width() / 38.0 + (i % 3) * 0.25,
                        i % 2 ? p.empty() ? y(random) : p.back().y() : y(random));
                    break;
                case REPEATS:
                    p.push_back(i % 2 && !p.empty() ? p.back() : QPointF(x(random), y(random)));
                    break;
                case ZIGZAG:
                    p.emplace_back((i - 2.0) * logical.width() / (c.points - 4),
                        (i == 0 ? y(random) : p.back().y() + jitter(random)));
                    break;
                }
            }
            lines.push_back({ p.data(), int(p.size()), 0xff000000 | color(random) });
        }
        for (QRgb fill : { QRgb(0xffffffff), QRgb(0x00000000), QRgb(0x80402010) }) {
            QImage expected = blank(c.pixels, c.ratio, fill);
            plain::draw(expected, lines, c.width);
            for (int threads : { 1, 5 }) {
                QImage drawn = blank(c.pixels, c.ratio, fill);
                {
                    const TaskThreadsOverride on(threads);
                    draw_round_lines(drawn, lines, c.width);
                }
                EXPECT_TRUE(drawn == expected)
                    << c.pixels.width() << "x" << c.pixels.height() << " at " << c.ratio
                    << ", width " << c.width << ", shape " << c.shape << ", fill " << std::hex
                    << fill << " on " << std::dec << threads << " threads: "
                    << first_difference(drawn, expected).toStdString();
            }
            EXPECT_FALSE(expected == blank(c.pixels, c.ratio, fill)) << "something was drawn";
        }
    }
}

// Coverage against geometry, independently of how the rasteriser gets it: a line of width w from
// a to b covers the capsule of radius w / 2 around the segment, whose area is w · |ab| + π w² / 4
// (a disc for a lone point). Each pixel's alpha is its share of the stroke, as 32 × 32 samples
// over the pixel count it, to within what a linear edge ramp can be off for a slanted or
// curved edge, and the alphas add up to the stroke's area.
TEST(RoundLineRaster, CoverageIsTheStrokesShareOfEachPixel)
{
    struct Case
    {
        const char *name;
        std::vector<QPointF> points;
        double width, ratio;
        double area; // in image pixels; 0: not worked out by hand
    };
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        { "level", { { 10.3, 20.7 }, { 80.9, 20.7 } }, 6.0, 1.0, 6.0 * 70.6 + pi * 9.0 },
        { "upright", { { 30.5, 5.25 }, { 30.5, 60.0 } }, 3.0, 1.0, 3.0 * 54.75 + pi * 2.25 },
        { "slanted 30°", { { 12.0, 50.0 }, { 12.0 + 60.0 * 0.8660254037844386, 50.0 - 30.0 } },
            4.0, 1.0, 4.0 * 60.0 + pi * 4.0 },
        // Not at 45°, where every pixel of a row meets the edge at the same offset and a linear
        // ramp is off by the same amount all along.
        { "steep, doubled", { { 5.13, 5.37 }, { 32.13, 40.37 } }, 1.5, 2.0,
            3.0 * 2.0 * std::hypot(27.0, 35.0) + pi * 2.25 },
        { "a lone point", { { 50.4, 30.6 } }, 9.0, 1.0, pi * 20.25 },
        { "a thin triangle", { { 8.0, 60.0 }, { 90.0, 52.0 }, { 45.0, 10.0 } }, 1.5, 1.25, 0.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSize pixels(int(100 * c.ratio), int(70 * c.ratio));
        QImage image = blank(pixels, c.ratio, 0);
        {
            const TaskThreadsOverride on(1);
            draw_round_lines(image, { { c.points.data(), int(c.points.size()), 0xff000000 } }, c.width);
        }

        // The distance from a point of the image to the stroke's middle line, in image pixels.
        std::vector<QPointF> device;
        for (const QPointF &p : c.points)
            device.push_back(p * c.ratio);
        const auto distance = [&](double x, double y) {
            double nearest = std::numeric_limits<double>::infinity();
            for (size_t k = 0; k < device.size(); ++k) {
                const QPointF a = device[k], b = device[(k + 1) % device.size()];
                const double dx = b.x() - a.x(), dy = b.y() - a.y();
                const double squared = dx * dx + dy * dy;
                const double t = squared > 0
                    ? std::clamp(((x - a.x()) * dx + (y - a.y()) * dy) / squared, 0.0, 1.0)
                    : 0.0;
                nearest = std::min(nearest, std::hypot(x - a.x() - t * dx, y - a.y() - t * dy));
            }
            return nearest;
        };
        const double half = c.width * c.ratio / 2;
        constexpr int SAMPLES = 32;
        double drawn_area = 0, sampled_area = 0, worst = 0;
        QPoint worst_at;
        for (int py = 0; py < pixels.height(); ++py) {
            for (int px = 0; px < pixels.width(); ++px) {
                const double alpha = qAlpha(image.pixel(px, py)) / 255.0;
                double share = 0;
                if (distance(px + 0.5, py + 0.5) < half + 1.0) {
                    int inside = 0;
                    for (int sy = 0; sy < SAMPLES; ++sy)
                        for (int sx = 0; sx < SAMPLES; ++sx)
                            inside += distance(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                                <= half;
                    share = inside / double(SAMPLES * SAMPLES);
                }
                drawn_area += alpha;
                sampled_area += share;
                if (std::abs(alpha - share) > worst) {
                    worst = std::abs(alpha - share);
                    worst_at = QPoint(px, py);
                }
            }
        }
        EXPECT_LE(worst, 0.25) << "pixel (" << worst_at.x() << ", " << worst_at.y() << ")";
        EXPECT_NEAR(drawn_area, sampled_area, 0.01 * sampled_area + 1.0);
        if (c.area > 0)
            EXPECT_NEAR(sampled_area, c.area, 0.005 * c.area) << "the samples themselves";
    }
}
