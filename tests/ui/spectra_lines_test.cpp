#include "render/spectra_lines.h"

#include "render/round_line_raster.h"
#include "util/parallel_tasks.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace norvessa;

namespace {

// A wavy spectrum from x0 to x1 in `count` points, with some noise: steep and flat parts.
std::vector<QPointF> spectrum(double x0, double x1, int count, double middle, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.5);
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (x1 - x0) * i / (count - 1);
        points.emplace_back(x, middle + 40 * std::sin(x / 23.0) + 25 * std::exp(-std::pow((x - 90) / 9, 2)) + noise(rng));
    }
    return points;
}

// The same line drawn as a closed line that goes back over its own points.
QImage retraced(const std::vector<std::vector<QPointF>> &lines, QSize size, double width)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    std::vector<std::vector<QPointF>> closed;
    for (const auto &line : lines) {
        std::vector<QPointF> there_and_back = line;
        there_and_back.insert(there_and_back.end(), line.rbegin() + 1, line.rend() - 1);
        closed.push_back(there_and_back);
    }
    std::vector<RoundLine> round;
    const QRgb colors[] = { 0xff0070c0, 0xffb06f00, 0xff16824f };
    for (size_t i = 0; i < closed.size(); ++i)
        round.push_back({ closed[i].data(), int(closed[i].size()), colors[i % 3] });
    draw_round_lines(image, round, width);
    return image;
}

QImage open_lines(const std::vector<std::vector<QPointF>> &lines, QSize size, double width,
    double tolerance, int strip_rows)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    std::vector<OpenLine> open;
    const QRgb colors[] = { 0xff0070c0, 0xffb06f00, 0xff16824f };
    for (size_t i = 0; i < lines.size(); ++i)
        open.push_back({ lines[i].data(), int(lines[i].size()), colors[i % 3] });
    draw_open_lines(image, open, width, tolerance, strip_rows);
    return image;
}

// Largest difference of any channel between two images, and where it is.
std::pair<int, QPoint> largest_difference(const QImage &a, const QImage &b)
{
    int worst = 0;
    QPoint at;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            if (d > worst) {
                worst = d;
                at = QPoint(x, y);
            }
        }
    return { worst, at };
}

// Lines that run past both side edges, crossing each other and leaving through the top and the
// bottom: drawn open, in one call or in strips, they are the retraced lines pixel for pixel.
TEST(SpectraLines, OpenLinesAreTheLinesThemselves)
{
    const QSize size(180, 120);
    const std::vector<std::vector<QPointF>> lines = { spectrum(-15, 200, 90, 60, 1),
        spectrum(-40, 230, 60, 20, 2), spectrum(-5, 185, 150, 110, 3) };
    const QImage reference = retraced(lines, size, 1.5);
    for (const int strip_rows : { 0, 7, 24, 500 }) {
        SCOPED_TRACE(strip_rows);
        const auto [worst, at] = largest_difference(open_lines(lines, size, 1.5, 0.0, strip_rows), reference);
        EXPECT_EQ(worst, 0) << "at " << at.x() << "," << at.y();
    }
    // Dropping points within 0.35 px of their chord changes edge pixels slightly, nothing more.
    EXPECT_LE(largest_difference(open_lines(lines, size, 1.5, 0.35, 0), reference).first, 140);
}

// Forty lines: enough that paths and strips are made on several threads; the picture is the
// same as the retraced lines drawn in order.
TEST(SpectraLines, ManyLinesDrawnOnThreadsAreTheLinesInOrder)
{
    const QSize size(180, 120);
    std::vector<std::vector<QPointF>> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(spectrum(-20 + i % 7, 200 - i % 5, 20 + 2 * i, 110 - 2 * i, unsigned(10 + i)));
    const QImage reference = retraced(lines, size, 1.5);
    for (const int strip_rows : { 0, 5 }) {
        SCOPED_TRACE(strip_rows);
        const auto [worst, at] = largest_difference(open_lines(lines, size, 1.5, 0.0, strip_rows), reference);
        EXPECT_EQ(worst, 0) << "at " << at.x() << "," << at.y();
    }
}

// Drawn on the lines' own thread while the caller goes on, one drawing after another into the
// same image, the picture is the one drawn in place; a drawing dropped unfinished leaves the
// next one as it should be.
TEST(SpectraLines, DrawingOnItsOwnThreadGivesTheSamePicture)
{
    const QSize size(180, 120);
    std::vector<std::vector<QPointF>> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(spectrum(-20 + i % 7, 200 - i % 5, 60 + 2 * i, 110 - 2 * i, unsigned(50 + i)));
    std::vector<OpenLine> open;
    const QRgb colors[] = { 0xff0070c0, 0xffb06f00, 0xff16824f };
    for (size_t i = 0; i < lines.size(); ++i)
        open.push_back({ lines[i].data(), int(lines[i].size()), colors[i % 3] });
    QImage in_place(size, QImage::Format_ARGB32_Premultiplied);
    in_place.fill(Qt::transparent);
    draw_open_lines(in_place, open, 1.5);

    OpenLinesDrawing drawing;
    EXPECT_FALSE(drawing.active());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        image.fill(Qt::transparent);
        if (round == 1) {
            drawing.start(image, { open.begin(), open.begin() + 5 }, 4.0);
            drawing.discard();
            EXPECT_FALSE(drawing.active());
        }
        drawing.start(std::move(image), open, 1.5);
        EXPECT_TRUE(drawing.active());
        image = drawing.take();
        EXPECT_FALSE(drawing.active());
        EXPECT_EQ(largest_difference(image, in_place).first, 0);
    }
    EXPECT_TRUE(drawing.take().isNull());
}

// The lines are shared among the task threads in runs of lines: at one, two, three and every
// thread the picture is the same, and every line is in it. 61 level lines, three rows apart,
// each in a colour of its own: a count that no number of runs divides.
TEST(SpectraLines, EveryThreadCountDrawsEveryLine)
{
    constexpr int count = 61;
    const QSize size(120, 3 * count + 4);
    std::vector<std::vector<QPointF>> lines;
    std::vector<OpenLine> open;
    for (int i = 0; i < count; ++i) {
        const double y = 3.0 * i + 3.5; // row 3i + 3 lies wholly inside the 1.5 px line
        lines.push_back({ { -10.0, y }, { 60.0, y }, { 130.0, y } });
    }
    for (int i = 0; i < count; ++i)
        open.push_back({ lines[size_t(i)].data(), 3, qRgb(4 * i, 250 - 4 * i, 100 + i) });
    const int all = task_threads();
    QImage first;
    for (const int threads : { 1, 2, 3, all }) {
        SCOPED_TRACE(threads);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            const TaskThreadsOverride on(threads);
            draw_open_lines(image, open, 1.5);
        }
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(image.pixel(60, 3 * i + 3), open[size_t(i)].color) << "line " << i;
        if (first.isNull())
            first = image;
        EXPECT_EQ(largest_difference(image, first).first, 0);
    }
}

TEST(SpectraLines, LineEndsInsideTheImageAreSquaredOffOnlyAtTheSideEdges)
{
    const QSize size(180, 120);
    const std::vector<std::vector<QPointF>> lines = { spectrum(0, 179, 90, 60, 4) };
    const QImage drawn = open_lines(lines, size, 1.5, 0.0, 0);
    const QImage reference = retraced(lines, size, 1.5);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 3; x < size.width() - 3; ++x)
            ASSERT_EQ(drawn.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
}

TEST(SpectraLines, SimplifiedPointsKeepEveryDroppedPointWithinTheTolerance)
{
    for (const unsigned seed : { 5u, 6u, 7u }) {
        const std::vector<QPointF> points = spectrum(0, 400, 400, 100, seed);
        for (const double tolerance : { 0.1, 0.35, 2.0 }) {
            const std::vector<int> kept = simplified_indices(points.data(), 400, tolerance);
            ASSERT_GE(kept.size(), 2u);
            EXPECT_EQ(kept.front(), 0);
            EXPECT_EQ(kept.back(), 399);
            EXPECT_LT(kept.size(), 400u);
            for (size_t k = 0; k + 1 < kept.size(); ++k) {
                const QPointF a = points[size_t(kept[k])], b = points[size_t(kept[k + 1])];
                for (int i = kept[k] + 1; i < kept[k + 1]; ++i) {
                    const double on_chord = a.y() + (b.y() - a.y()) * (points[size_t(i)].x() - a.x()) / (b.x() - a.x());
                    EXPECT_LE(std::abs(points[size_t(i)].y() - on_chord), tolerance + 1e-9) << i;
                }
            }
        }
    }
    const std::vector<QPointF> straight = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } };
    EXPECT_EQ(simplified_indices(straight.data(), 4, 0.1), (std::vector<int> { 0, 3 }));
    EXPECT_EQ(simplified_indices(straight.data(), 4, 0.0), (std::vector<int> { 0, 1, 2, 3 }));
    // A point left of the last kept one is kept, and the one before it.
    const std::vector<QPointF> back = { { 0, 0 }, { 2, 0 }, { -1, 0 }, { 3, 0 } };
    EXPECT_EQ(simplified_indices(back.data(), 4, 1.0), (std::vector<int> { 0, 1, 2, 3 }));
}

} // namespace

namespace thin {

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace thin

// A thin line shares its width between the rows it straddles and covers the rows it climbs
// through; a line that turns back is left to the round-line drawing.
TEST(ThinLines, CoverageFollowsTheRowsTheLinePassesThrough)
{
    const QRgb red = qRgb(255, 0, 0);
    const QPointF centred[] = { { -5.0, 10.5 }, { 45.0, 10.5 } }; // a whole row
    const QPointF between[] = { { -5.0, 20.0 }, { 45.0, 20.0 } }; // half of two rows
    const QPointF climb[] = { { 10.0, 30.0 }, { 11.0, 38.0 }, { 45.0, 38.0 } };
    QImage image = thin::blank(40, 50);
    ASSERT_TRUE(draw_thin_lines(image,
        { { centred, 2, red }, { between, 2, red }, { climb, 3, red } }, 1.0));
    EXPECT_EQ(image.pixel(20, 10), red);
    EXPECT_EQ(image.pixel(20, 9), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 11), qRgb(255, 255, 255));
    for (int row : { 19, 20 }) {
        const QColor half = image.pixelColor(20, row);
        EXPECT_EQ(half.red(), 255);
        EXPECT_NEAR(half.green(), 128, 1) << row;
    }
    for (int row = 31; row < 38; ++row)
        EXPECT_EQ(image.pixel(10, row), red) << "the steep stretch fills its column, row " << row;
    EXPECT_EQ(image.pixel(9, 34), qRgb(255, 255, 255));

    const QPointF back[] = { { 10.0, 5.0 }, { 8.0, 6.0 } };
    QImage untouched = thin::blank(40, 50);
    EXPECT_FALSE(draw_thin_lines(untouched, { { back, 2, red } }, 1.0));
    EXPECT_EQ(untouched, thin::blank(40, 50));
}

TEST(ThinLines, TheSamePictureAtEveryThreadCount)
{
    std::vector<std::vector<QPointF>> paths;
    for (int l = 0; l < 60; ++l) {
        std::vector<QPointF> path;
        for (int i = 0; i <= 200; ++i)
            path.emplace_back(i * 1.7 - 3.0, 60.0 + 40.0 * std::sin(i * 0.05 + l) + l * 0.3);
        paths.push_back(std::move(path));
    }
    std::vector<OpenLine> lines;
    for (size_t l = 0; l < paths.size(); ++l)
        lines.push_back({ paths[l].data(), int(paths[l].size()), qRgb(int(l * 4), 100, 255 - int(l * 4)) });
    QImage one;
    for (int threads : { 1, 2, 3, 0 }) {
        QImage image = thin::blank(330, 130);
        {
            std::optional<TaskThreadsOverride> on;
            if (threads)
                on.emplace(threads);
            ASSERT_TRUE(draw_thin_lines(image, lines, 0.75));
        }
        if (one.isNull())
            one = image;
        else
            EXPECT_EQ(image, one) << threads << " threads";
    }
    EXPECT_NE(one, thin::blank(330, 130));
}
