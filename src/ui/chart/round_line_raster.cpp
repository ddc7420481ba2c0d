#include "chart/round_line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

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

struct Segment
{
    double ax, ay, bx, by;
};

// Rows [row_begin, row_end) of the image: every line in order, each line's coverage first
// gathered as the largest over its segments so that its joins are not blended twice.
void draw_band(uchar *bits, qsizetype bytes_per_line, int width,
    const std::vector<std::vector<Segment>> &lines, const std::vector<QRgb> &colors,
    double half_width, int row_begin, int row_end)
{
    const double reach = half_width + 0.5;
    const double reach_squared = reach * reach;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * (row_end - row_begin), 0);
    std::vector<int> touched;
    touched.reserve(8192);

    for (size_t l = 0; l < lines.size(); ++l) {
        for (const Segment &s : lines[l]) {
            const double dx = s.bx - s.ax;
            const double dy = s.by - s.ay;
            const double length_squared = dx * dx + dy * dy;
            const int y_first = std::max(
                row_begin, static_cast<int>(std::floor(std::min(s.ay, s.by) - reach)));
            const int y_last = std::min(
                row_end - 1, static_cast<int>(std::ceil(std::max(s.ay, s.by) + reach)));
            for (int y = y_first; y <= y_last; ++y) {
                const double py = y + 0.5;
                // The part of the segment within `reach` rows of this one bounds the pixels.
                double x_low = std::min(s.ax, s.bx);
                double x_high = std::max(s.ax, s.bx);
                if (std::abs(dy) > 1e-9) {
                    const double t0 = std::clamp((py - reach - s.ay) / dy, 0.0, 1.0);
                    const double t1 = std::clamp((py + reach - s.ay) / dy, 0.0, 1.0);
                    const double x0 = s.ax + t0 * dx;
                    const double x1 = s.ax + t1 * dx;
                    x_low = std::min(x0, x1);
                    x_high = std::max(x0, x1);
                }
                const int x_first = std::max(0, static_cast<int>(std::floor(x_low - reach)));
                const int x_last
                    = std::min(width - 1, static_cast<int>(std::ceil(x_high + reach)));
                uint8_t *row = coverage.data() + static_cast<size_t>(y - row_begin) * width;
                const int row_offset = (y - row_begin) * width;
                for (int x = x_first; x <= x_last; ++x) {
                    const double px = x + 0.5 - s.ax;
                    const double qy = py - s.ay;
                    double t = length_squared > 1e-12 ? (px * dx + qy * dy) / length_squared : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = px - t * dx;
                    const double ey = qy - t * dy;
                    const double d_squared = ex * ex + ey * ey;
                    if (d_squared >= reach_squared)
                        continue;
                    const double c = std::min(1.0, reach - std::sqrt(d_squared));
                    const auto value = static_cast<uint8_t>(c * 255.0 + 0.5);
                    if (value == 0)
                        continue;
                    if (row[x] == 0)
                        touched.push_back(row_offset + x);
                    row[x] = std::max(row[x], value);
                }
            }
        }
        const uint32_t color = colors[l];
        for (int index : touched) {
            const uint32_t a = coverage[static_cast<size_t>(index)];
            coverage[static_cast<size_t>(index)] = 0;
            auto *pixel = reinterpret_cast<uint32_t *>(
                              bits + (row_begin + index / width) * bytes_per_line)
                + index % width;
            *pixel = a == 255 ? color : byte_mul(color, a) + byte_mul(*pixel, 255 - a);
        }
        touched.clear();
    }
}

} // namespace

void draw_round_lines(QImage &image, const std::vector<RoundLine> &lines, double width)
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
            segments[l].push_back({ a.x(), a.y(), b.x(), b.y() });
        }
    }
    uchar *bits = image.bits(); // detaches once, before any band writes
    const qsizetype bytes_per_line = image.bytesPerLine();
    const int columns = image.width();

    // Bands of rows are independent (each draws every line, in order), so they run in parallel.
    const int rows = image.height();
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int band_count = std::clamp(rows / 96, 1, std::min(hardware, 8));
    const double half_width = width * ratio / 2.0;
    std::vector<std::thread> workers;
    for (int b = 1; b < band_count; ++b) {
        workers.emplace_back([&, b] {
            draw_band(bits, bytes_per_line, columns, segments, colors, half_width,
                rows * b / band_count,
                rows * (b + 1) / band_count);
        });
    }
    draw_band(bits, bytes_per_line, columns, segments, colors, half_width, 0, rows / band_count);
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace norvessa
