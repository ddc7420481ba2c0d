#pragma once

// Wide antialiased closed lines with round joins, drawn straight into a premultiplied image.
// Qt's raster engine strokes and fills such a line as a general path, which costs about a
// quarter of a millisecond per twelve-point line; a thousand of them made every chart repaint
// far slower than a frame. Here a line is the union of its segments widened to capsules (which
// is exactly a round-joined, round-capped stroke), and each pixel takes the line's colour with
// a coverage falling linearly over the pixel at the edge.

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <vector>

namespace norvessa {

struct RoundLine
{
    const QPointF *points = nullptr; // `count` points in logical pixels, closed back to the first
    int count = 0;
    QRgb color = 0xff000000; // opaque
};

// Draws `lines` in order (later over earlier) with a pen `width` logical pixels wide onto
// `image` (Format_ARGB32_Premultiplied; its device pixel ratio maps logical to image pixels).
// Bands of rows are drawn on the task threads while the caller waits; each pixel depends on its
// own row only, so the picture is the same at any thread count.
void draw_round_lines(QImage &image, const std::vector<RoundLine> &lines, double width);

} // namespace norvessa
