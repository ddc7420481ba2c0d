#pragma once

// Translucent rings (an outer polygon with an inner one cut out) filled straight into a
// premultiplied image. Qt's raster engine fills such a path at about a millisecond each at chart
// size; a hundred interval bands made a repaint of the chart several frames long.

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <vector>

namespace norvessa {

struct BandRing
{
    const QPointF *outer = nullptr; // `count` points in logical pixels, closed back to the first
    const QPointF *inner = nullptr; // as many points
    int count = 0;
    QRgb color = 0xff000000; // its alpha is the fill's opacity
};

// Fills `rings` in order (later over earlier) onto `image` (Format_ARGB32_Premultiplied; its
// device pixel ratio maps logical to image pixels): a pixel takes a ring's colour when its centre
// lies inside the outer polygon and outside the inner one (even-odd). Bands of rows are filled on
// the task threads; each pixel depends on its own row only, so the picture is the same at any
// thread count.
void fill_band_rings(QImage &image, const std::vector<BandRing> &rings);

} // namespace norvessa
