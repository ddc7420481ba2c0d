/*
 * Fills translucent rings row by row: the x positions where the outer and inner polygons cross a
 * row's centre are gathered, sorted and taken in pairs, and each pair's span is blended over the
 * pixels already there. Colours are premultiplied once beforehand and only read by the tasks. Each
 * task owns one strip of rows, so no two write the same pixel, and within a strip the rings go in
 * list order, which keeps later ones on top.
 */
#include "render/band_raster.h"

#include "util/parallel_tasks.h"

#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

constexpr int STRIP_ROWS = 32;

// x of every edge of the polygon that the row centre `py` crosses (an edge holds its upper end
// and not its lower one, so a vertex on the row counts once).
void crossings(const QPointF *points, int count, double ratio, double py, std::vector<double> &xs)
{
    for (int k = 0; k < count; ++k) {
        const QPointF a = points[k] * ratio;
        const QPointF b = points[(k + 1) % count] * ratio;
        if ((a.y() <= py) == (b.y() <= py))
            continue;
        // The ends lie on different sides of the row here, so the y difference is never zero;
        // horizontal edges were skipped above.
        xs.push_back(a.x() + (py - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
    }
}

void blend(uint32_t *row, int first, int last, uint32_t premultiplied, uint32_t keep)
{
    for (int x = first; x <= last; ++x) {
        const uint32_t d = row[x];
        // Each channel: source plus destination × (255 − alpha) / 255, rounded.
        const auto channel = [&](int shift) {
            const uint32_t value = (d >> shift) & 0xff;
            return ((value * keep + 127) / 255) << shift;
        };
        // The sum cannot carry into the next channel: a premultiplied source channel is at most
        // alpha, and the kept part at most 255 − alpha.
        row[x] = premultiplied + (channel(24) | channel(16) | channel(8) | channel(0));
    }
}

} // namespace

void fill_band_rings(QImage &image, const std::vector<BandRing> &rings)
{
    if (image.isNull() || rings.empty())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const double ratio = image.devicePixelRatio();
    const int width = image.width();
    const int height = image.height();
    std::vector<uint32_t> colours;
    std::vector<uint32_t> keeps;
    for (const BandRing &ring : rings) {
        const uint32_t a = uint32_t(qAlpha(ring.color));
        const auto premultiply = [a](int c) { return (uint32_t(c) * a + 127) / 255; };
        colours.push_back((a << 24) | (premultiply(qRed(ring.color)) << 16)
            | (premultiply(qGreen(ring.color)) << 8) | premultiply(qBlue(ring.color)));
        keeps.push_back(255 - a);
    }
    const int strips = (height + STRIP_ROWS - 1) / STRIP_ROWS;
    run_in_parallel(strips, [&](int strip) {
        std::vector<double> xs;
        const int end = std::min(height, (strip + 1) * STRIP_ROWS);
        for (size_t r = 0; r < rings.size(); ++r) {
            const BandRing &ring = rings[r];
            for (int y = strip * STRIP_ROWS; y < end; ++y) {
                const double py = y + 0.5;
                xs.clear();
                crossings(ring.outer, ring.count, ratio, py, xs);
                crossings(ring.inner, ring.count, ratio, py, xs);
                if (xs.size() < 2)
                    continue;
                std::sort(xs.begin(), xs.end());
                auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
                // A closed polygon crosses a row an even number of times, so the pairs come out
                // whole. Crossings in the order outer, inner, inner, outer give two spans with the
                // hole left between them.
                for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                    // The pixels whose centres lie in [xs[i], xs[i + 1]).
                    const int first = std::max(0, int(std::ceil(xs[i] - 0.5)));
                    // For crossings at 2.3 and 5.5, first is 2 and last is 4: the centre at 5.5 is
                    // left to a span that starts there, so touching spans never blend a pixel
                    // twice.
                    const int last = std::min(width - 1, int(std::ceil(xs[i + 1] - 0.5)) - 1);
                    if (first <= last)
                        blend(row, first, last, colours[r], keeps[r]);
                }
            }
        }
    });
}

} // namespace norvessa
