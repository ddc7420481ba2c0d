// The round-line rasteriser that draws the chart's lines: the same picture on any number of
// threads, and a pen width in logical pixels at every device pixel ratio.
#include "render/round_line_raster.h"
#include "util/parallel_tasks.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace norvessa;

namespace {

QImage blank(QSize logical, double ratio)
{
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// Many twelve-point lines crossing one another everywhere, as 300 chart lines do.
std::vector<QPointF> star_points(QSize logical, int lines)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fraction(0.2, 0.95);
    const QPointF centre(logical.width() / 2.0, logical.height() / 2.0);
    const double radius = std::min(logical.width(), logical.height()) * 0.5;
    std::vector<QPointF> points;
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < 12; ++i) {
            const double angle = (-90 + 30.0 * i) * M_PI / 180;
            const double r = radius * fraction(random);
            points.push_back(centre + QPointF(std::cos(angle) * r, std::sin(angle) * r));
        }
    return points;
}

std::vector<RoundLine> lines_of(const std::vector<QPointF> &points)
{
    static const QRgb colors[] = { 0xff0070c0, 0xffb06f00, 0xffb4236b, 0xff16824f };
    std::vector<RoundLine> lines;
    for (size_t l = 0; l * 12 < points.size(); ++l)
        lines.push_back({ points.data() + l * 12, 12, colors[l % 4] });
    return lines;
}

} // namespace

TEST(RoundLineRaster, EveryThreadCountDrawsTheSinglethreadedPicture)
{
    struct Case
    {
        QSize size;
        double ratio;
    };
    // Sizes whose rows do not divide into whole bands, and ratios that scale the pen.
    const Case cases[] = { { { 1000, 800 }, 1.0 }, { { 563, 461 }, 1.0 }, { { 560, 460 }, 2.0 },
        { { 301, 17 }, 1.5 } };
    for (const Case &c : cases) {
        const std::vector<QPointF> points = star_points(c.size, 300);
        const std::vector<RoundLine> lines = lines_of(points);
        QImage single = blank(c.size, c.ratio);
        {
            const TaskThreadsOverride on(1);
            draw_round_lines(single, lines, 3.0);
        }
        for (int threads : { 2, 7, 64 }) {
            QImage many = blank(c.size, c.ratio);
            {
                const TaskThreadsOverride on(threads);
                draw_round_lines(many, lines, 3.0);
            }
            EXPECT_TRUE(many == single) << c.size.width() << "x" << c.size.height() << " at "
                                        << c.ratio << " on " << threads << " threads";
        }
        QImage all_cores = blank(c.size, c.ratio);
        draw_round_lines(all_cores, lines, 3.0);
        EXPECT_TRUE(all_cores == single) << c.size.width() << "x" << c.size.height();
        EXPECT_FALSE(single == blank(c.size, c.ratio)) << "something was drawn";
    }
}

TEST(RoundLineRaster, PenWidthIsInLogicalPixelsAtEveryRatio)
{
    // A flat black line across the image: the coverage summed down a column in its middle is
    // the pen's width in image pixels, and nothing reaches further than a pixel beyond it.
    struct Case
    {
        double ratio, width, image_pixels;
    };
    for (const Case &c : { Case { 1.0, 3.0, 3.0 }, Case { 2.0, 3.0, 6.0 }, Case { 2.0, 5.0, 10.0 },
             Case { 1.5, 4.0, 6.0 } }) {
        QImage image = blank(QSize(100, 40), c.ratio);
        const QPointF points[] = { { 10, 20 }, { 90, 20 } };
        draw_round_lines(image, { { points, 2, 0xff000000 } }, c.width);
        const int x = image.width() / 2;
        double coverage = 0;
        int touched = 0;
        for (int y = 0; y < image.height(); ++y) {
            const int gray = qGray(image.pixel(x, y));
            coverage += (255 - gray) / 255.0;
            touched += gray < 255;
        }
        EXPECT_NEAR(coverage, c.image_pixels, 0.05) << "ratio " << c.ratio << ", width " << c.width;
        EXPECT_LE(touched, c.image_pixels + 2) << "ratio " << c.ratio << ", width " << c.width;
    }
}
