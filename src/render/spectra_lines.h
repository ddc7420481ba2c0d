#pragma once

// Many long open polylines (spectra) through the round-line rasteriser, which draws closed
// lines: each line is closed by a way back that stays outside the image (retracing it would
// double the work). The image may be cut into strips of rows, each drawn with only the runs of
// segments that reach it; by default it is drawn in one call, which the rasteriser spreads over
// bands of rows itself. Points within `tolerance` of the chord between the points kept around
// them are dropped first (a fraction of a pixel changes nothing one can see).

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <future>
#include <memory>
#include <vector>

namespace norvessa {

struct OpenLine
{
    const QPointF *points = nullptr; // image pixels
    int count = 0;
    QRgb color = 0xff000000;
};

// Indices of points[0..count) to keep: the first and the last, and enough between them that
// every dropped point lies within `tolerance` (vertically) of the chord between the kept points
// around it. A point not to the right of the last kept one is kept, with the one before it.
std::vector<int> simplified_indices(const QPointF *points, int count, double tolerance);

// Draws `lines` in order (later over earlier) `width` pixels wide onto `image`
// (Format_ARGB32_Premultiplied, device pixel ratio 1, rows without padding). A line's ends are
// squared off beyond the image's left and right edges, where spectra leave the plot.
void draw_open_lines(QImage &image, const std::vector<OpenLine> &lines, double width,
    double tolerance = 0.35, int strip_rows = 0);

// Thin lines that run left to right (x never decreasing), as many scans behind their means
// are: each pixel column takes the span of y the line passes through over it, widened by
// `width`, with each row's share of it as coverage. Columns are shared out among the task
// threads, each drawing every line in order, so the picture is the same at any thread count.
// Returns false, drawing nothing, when a line runs right to left somewhere.
bool draw_thin_lines(QImage &image, const std::vector<OpenLine> &lines, double width);

// draw_open_lines() with the default tolerance and strips on a thread of the task pool (which
// spreads the work over the pool as usual), so that the caller can paint the rest of a picture
// meanwhile. The lines' points must stay as they are until take() or the drawing's end.
class OpenLinesDrawing
{
public:
    OpenLinesDrawing() = default;
    OpenLinesDrawing(const OpenLinesDrawing &) = delete;
    OpenLinesDrawing &operator=(const OpenLinesDrawing &) = delete;
    ~OpenLinesDrawing(); // waits for a drawing not taken

    // `under` is drawn first, `under_width` wide, by draw_thin_lines() where it can (the scans
    // below their means).
    void start(QImage image, std::vector<OpenLine> lines, double width,
        std::vector<OpenLine> under = {}, double under_width = 0.0);
    bool active() const { return finished_.valid(); }
    // Waits for the drawing and returns its image; passes a failure on.
    QImage take();
    // Waits for the drawing and drops it, failure and all.
    void discard();

private:
    struct Job;
    std::shared_ptr<Job> job_;
    std::future<void> finished_;
};

} // namespace norvessa
