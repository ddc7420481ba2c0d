#include "chart/spectra_chart.h"

#include "qt_printers.h"
#include "util/parallel_tasks.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// Both colours are opaque, so a pixel in the middle of a line can be compared for equality; a
// blended one would not match.
const QColor BLUE(0x00, 0x70, 0xc0);
const QColor ORANGE(0xb0, 0x6f, 0x00);

// Two flat lines at +1 and −1 over 1300–1600 nm in 5 nm steps; the first has a spread of 0.5.
SpectraChartData two_lines()
{
    SpectraChartData data;
    // 61 points make 60 gaps over 300 nm, which puts the grid at exactly 5 nm.
    data.wavelengths = Vector::LinSpaced(61, 1300.0, 1600.0);
    data.lines.push_back({ QStringLiteral("Up"), BLUE, Vector::Constant(61, 1.0),
        Vector::Constant(61, 0.5) });
    // An empty vector in the last place means that the line has no spread, so no band may be drawn
    // for it.
    data.lines.push_back({ QStringLiteral("Down"), ORANGE, Vector::Constant(61, -1.0), Vector() });
    data.snv_span = std::make_pair(1400.0, 1500.0);
    return data;
}

// Takes chart coordinates as they are, which is right only for pictures made at a ratio of 1.0; at
// another ratio the image has more pixels than the chart has units.
QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

class SpectraChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed size keeps the distances in pixels the same from run to run, which the small
        // offsets such as the 7 pixels beside a grid line rely on.
        chart.resize(800, 500);
        chart.set_data(two_lines());
    }
    SpectraChart chart;
};

TEST_F(SpectraChartTest, DrawsEachShownLineInItsColourAndTheSpreadOnlyWhenAsked)
{
    const double x = chart.x_of(1333.0); // between coordinate markers, outside the SNV span
    fprintf(stderr, "plot %f %f %f %f up %f x %f\n", chart.plot_rect().left(), chart.plot_rect().top(), chart.plot_rect().width(), chart.plot_rect().height(), chart.y_of(1.0), x);
    const double up = chart.y_of(1.0), down = chart.y_of(-1.0);
    QImage image = chart.picture(1.0);
    EXPECT_EQ(pixel(image, x, up), BLUE);
    EXPECT_EQ(pixel(image, x, down), ORANGE);
    EXPECT_EQ(pixel(image, x, (up + down) / 2 + 7), QColor(Qt::white));

    chart.set_line_visible(1, false);
    image = chart.picture(1.0);
    EXPECT_NE(pixel(image, x, down), ORANGE);
    EXPECT_EQ(pixel(image, x, up), BLUE);

    // The band spans value ± SD of the line that has one, tinted with its colour.
    const double inside_band = chart.y_of(1.25);
    EXPECT_EQ(pixel(image, x, inside_band), QColor(Qt::white));
    chart.set_spread_shown(true);
    image = chart.picture(1.0);
    const QColor tint = pixel(image, x, chart.y_of(1.25));
    EXPECT_NE(tint, QColor(Qt::white));
    EXPECT_GT(tint.blue(), tint.red());
    EXPECT_EQ(pixel(image, x, chart.y_of(1.7)), QColor(Qt::white));
    // The value scale makes room for the band.
    EXPECT_GE(chart.value_range().second, 1.5);
}

TEST_F(SpectraChartTest, ShadesTheSnvRangeAndMarksTheCoordinates)
{
    const QImage image = chart.picture(1.0);
    const double y = chart.y_of(0.0) - 7; // clear of the grid line at 0
    EXPECT_EQ(pixel(image, chart.x_of(1333.0), y), QColor(Qt::white));
    // The SNV range is a neutral grey hatch, never a line's colour: over a stretch of it some
    // pixels are darker than others, and every one is grey.
    int shaded = 0, hatched = 0;
    for (double nm = 1441.0; nm < 1449.0; nm += 0.25) {
        const QColor c = pixel(image, chart.x_of(nm), y);
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << nm;
        shaded += c != QColor(Qt::white) ? 1 : 0;
        hatched += c.lightness() < 235 ? 1 : 0;
    }
    EXPECT_GT(shaded, 20);
    EXPECT_GT(hatched, 0);
    EXPECT_LT(hatched, shaded);
    // The dashed marker of 1342 nm stands at the channel read for it (1340 nm on this 5 nm
    // grid): some of its pixels along the plot are dark, and none at 1342 nm itself.
    const QRectF plot = chart.plot_rect();
    const auto dark_along = [&](double nm) {
        int dark = 0;
        const int mx = int(chart.x_of(nm));
        for (int yy = int(plot.top()) + 2; yy < int(plot.bottom()) - 2; ++yy)
            dark += image.pixelColor(mx, yy).lightness() < 200 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(dark_along(1340.0), int(plot.height() / 5));
    EXPECT_LT(dark_along(1340.0), int(plot.height() * 0.9));
    EXPECT_LT(dark_along(1342.0), 6); // the lines cross it, nothing else
}

TEST_F(SpectraChartTest, HoverNamesTheNearestShownLine)
{
    // The nearest grid point to 1452 is 1450, and -0.8 is 0.2 away from the lower line but 1.8
    // from the upper one.
    const QPointF near_down(chart.x_of(1452.0), chart.y_of(-0.8));
    auto hover = chart.hover_at(near_down);
    ASSERT_TRUE(hover.has_value());
    EXPECT_EQ(hover->line, 1);
    EXPECT_EQ(chart.data().wavelengths[hover->index], 1450.0);
    EXPECT_EQ(chart.hover_detail(*hover), QStringLiteral("1450 nm \u00b7 y=-1"));
    chart.set_line_visible(1, false);
    // The same point now names the upper line, far away as it is: inside the plot a hidden line is
    // passed over and the nearest shown one is taken.
    EXPECT_EQ(chart.hover_at(near_down)->line, 0);
    EXPECT_FALSE(chart.hover_at(QPointF(2, 2)).has_value()); // outside the plot
}

// Scans lie below their line, thin, in a light tint of its colour; the hover card names the
// scan the pointer is nearest, and a hidden line takes its scans along.
TEST_F(SpectraChartTest, ScansLieBelowTheirLineInItsTintAndTheHoverNamesThem)
{
    SpectraChartData data = two_lines();
    data.stage = SpectraStage::Raw;
    Vector spike = Vector::Zero(61);
    spike[30] = 1.0; // meets "Up" at 1450 nm
    data.scans.push_back({ QStringLiteral("Up-1"), 0, Vector::Constant(61, 0.4) });
    data.scans.push_back({ QStringLiteral("Up-2"), 0, spike });
    chart.set_data(std::move(data));
    const QImage image = chart.picture(1.0);
    const QColor tint = spectra_scan_color(BLUE);
    EXPECT_EQ(tint, QColor((0x00 + 511) / 3, (0x70 + 511) / 3, (0xc0 + 511) / 3));
    EXPECT_EQ(pixel(image, chart.x_of(1333.0), chart.y_of(1.0)), BLUE);
    // In the scan's column at 0.4 the tint shows over the white, thinly; nowhere the line's
    // own colour.
    const int x = int(chart.x_of(1333.0));
    int tinted = 0;
    for (int y = int(chart.y_of(0.4)) - 3; y <= int(chart.y_of(0.4)) + 3; ++y) {
        const QColor c = image.pixelColor(x, y);
        EXPECT_NE(c, BLUE);
        if (c == QColor(Qt::white))
            continue;
        const double share = (255.0 - c.blue()) / (255.0 - tint.blue());
        EXPECT_NEAR((255.0 - c.red()) / (255.0 - tint.red()), share, 0.08) << y;
        EXPECT_NEAR((255.0 - c.green()) / (255.0 - tint.green()), share, 0.08) << y;
        EXPECT_LE(share, 1.0 + 1e-9);
        ++tinted;
    }
    EXPECT_GE(tinted, 1);
    EXPECT_LE(tinted, 2) << "a thin line";
    // Where the spike meets "Up", the line is drawn over it.
    EXPECT_EQ(pixel(image, chart.x_of(1450.0), chart.y_of(1.0)), BLUE);

    const auto hover = chart.hover_at(QPointF(chart.x_of(1435.0), chart.y_of(0.45)));
    ASSERT_TRUE(hover.has_value());
    EXPECT_EQ(hover->scan, 0);
    EXPECT_EQ(hover->line, 0);
    EXPECT_EQ(chart.hover_detail(*hover), QStringLiteral("1435 nm \u00b7 y=0.4"));
    chart.set_line_visible(0, false);
    EXPECT_EQ(chart.hover_at(QPointF(chart.x_of(1435.0), chart.y_of(0.45)))->line, 1);
    EXPECT_NE(chart.picture(1.0).pixelColor(x, int(chart.y_of(0.4))), tint);
}

// A coordinate marker's card gives the target and the channel the aquagram reads for it.
TEST_F(SpectraChartTest, AMarkersHoverGivesItsTargetAndMeasuredChannel)
{
    const double top = chart.plot_rect().top();
    const auto label = chart.hover_at(QPointF(chart.x_of(1340.0), top - 10));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->marker, 0);
    EXPECT_EQ(chart.hover_detail(*label), QStringLiteral("1342 nm target \u00b7 1340 nm measured"));
    // On the dashed line, away from every line, the marker too; near a line, the line.
    const auto dashed = chart.hover_at(QPointF(chart.x_of(1340.0) + 1, chart.y_of(0.0)));
    ASSERT_TRUE(dashed.has_value());
    EXPECT_EQ(dashed->marker, 0);
    EXPECT_EQ(chart.hover_at(QPointF(chart.x_of(1340.0) + 1, chart.y_of(0.98)))->marker, -1);
}

TEST_F(SpectraChartTest, WheelZoomsAroundThePointerAndResetRestores)
{
    const QPointF at(chart.x_of(1400.0), chart.plot_rect().center().y());
    // An angle of 120 is one notch of a usual wheel, so the span must shrink by ZOOM_STEP exactly
    // once.
    QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    const SpectraView zoomed = chart.view();
    EXPECT_NEAR(zoomed.high - zoomed.low, 300.0 / SpectraChart::ZOOM_STEP, 1e-9);
    EXPECT_NEAR(chart.wavelength_at(at.x()), 1400.0, 1e-9);
    // A drag to the right shows shorter wavelengths.
    QTest::mousePress(&chart, Qt::LeftButton, {}, at.toPoint());
    QTest::mouseMove(&chart, at.toPoint() + QPoint(40, 0));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, at.toPoint() + QPoint(40, 0));
    EXPECT_LT(chart.view().low, zoomed.low);
    EXPECT_NEAR(chart.view().high - chart.view().low, zoomed.high - zoomed.low, 1e-9);
    chart.reset_view();
    EXPECT_EQ(chart.view(), (SpectraView { 1300.0, 1600.0 }));
}

// While the wheel turns the last drawing of the lines is stretched to the view; once it pauses
// the lines are drawn for the view, as the exported picture always has them.
TEST_F(SpectraChartTest, WheelStepsPreviewTheLinesUntilTheyPause)
{
    SpectraChartData wavy = two_lines();
    // Flat lines look the same however far they are stretched sideways, so the preview could not
    // be told from a new drawing. The sine makes the difference visible.
    wavy.lines[0].values = (wavy.wavelengths.array() / 7.0).sin().matrix();
    chart.set_data(wavy);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // The exported picture is made at the screen's own ratio; otherwise the two images would
    // differ in size and never compare equal.
    const qreal ratio = chart.devicePixelRatioF();
    // Pixels only: a grab also carries the screen's colour space.
    auto pixels = [](const QImage &image) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        return QByteArray(reinterpret_cast<const char *>(argb.constBits()), argb.sizeInBytes());
    };
    auto shown = [&] { return pixels(chart.grab().toImage()); };
    auto exact = [&] { return pixels(chart.picture(ratio)); };
    EXPECT_TRUE(shown() == exact());
    const QPointF at(chart.x_of(1400.0), chart.plot_rect().center().y());
    QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    QEvent leave(QEvent::Leave); // no hover card in the way
    QApplication::sendEvent(&chart, &leave);
    EXPECT_TRUE(chart.is_previewing());
    // Grabbed straight after the wheel event, while the preview is still on. A wait before this
    // line could let the chart redraw and spoil the comparison.
    const QByteArray stretched = shown();
    EXPECT_FALSE(stretched == exact()) << "the stretched lines are not the lines drawn anew";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chart.is_previewing(); }, 2000));
    EXPECT_TRUE(shown() == exact());
}

// The chart's line points are worked out, and the lines drawn, on the task threads: at one,
// two, three and every thread the picture is the same, and every line is in it in its colour.
TEST(SpectraChartThreads, ThePictureIsTheSameAtEveryThreadCountWithEveryLine)
{
    constexpr int count = 61; // a count that no number of runs of lines divides
    SpectraChartData data;
    data.wavelengths = Vector::LinSpaced(61, 1300.0, 1600.0);
    for (int i = 0; i < count; ++i)
        data.lines.push_back({ QStringLiteral("L%1").arg(i), QColor(4 * i, 250 - 4 * i, 100 + i),
            Vector::Constant(61, double(i)), Vector() });
    const int all = task_threads();
    QImage first;
    for (const int threads : { 1, 2, 3, all }) {
        SCOPED_TRACE(threads);
        const TaskThreadsOverride on(threads);
        SpectraChart chart;
        chart.resize(800, 500);
        chart.set_data(data);
        // At twice the pixels the 1.5 px line holds a row of its colour alone, wherever it lies.
        const QImage image = chart.picture(2.0);
        const int x = int(2 * chart.x_of(1333.0));
        for (int i = 0; i < count; ++i) {
            const int y = int(2 * chart.y_of(double(i)));
            const QColor want = data.lines[size_t(i)].color;
            EXPECT_TRUE(image.pixelColor(x, y - 1) == want || image.pixelColor(x, y) == want
                || image.pixelColor(x, y + 1) == want)
                << "line " << i;
        }
        if (first.isNull())
            first = image;
        EXPECT_TRUE(image == first);
    }
}

TEST(SpectraView, ZoomAndPanStayWithinTheGrid)
{
    struct Case
    {
        const char *name;
        SpectraView view;
        double anchor, factor;
        SpectraView expected;
    };
    // First row: the span 600 halves to 300, and the anchor stays in the middle, giving 1150 to
    // 1450. Third: 600 / 1000 is below the least span, so 10 is used. Last: the span doubles to
    // 200 with the anchor nine tenths along, giving 1410 to 1610, which slides back by 10 to end
    // at 1600.
    const Case cases[] = {
        { "zoom in around the middle", { 1000, 1600 }, 1300, 2.0, { 1150, 1450 } },
        { "zoom in at the left end", { 1000, 1600 }, 1000, 2.0, { 1000, 1300 } },
        { "no narrower than the least span", { 1000, 1600 }, 1300, 1000.0, { 1295, 1305 } },
        { "zoom out past the grid", { 1400, 1500 }, 1490, 0.01, { 1000, 1600 } },
        { "zoom out near an end slides inside", { 1500, 1600 }, 1590, 0.5, { 1400, 1600 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoomed_view(c.view, c.anchor, c.factor, 1000, 1600, 10), c.expected);
    }
    EXPECT_EQ(panned_view({ 1000, 1100 }, -50, 1000, 1600), (SpectraView { 1000, 1100 }));
    // At the end of the grid the view keeps its width: 1550 to 1650 would overrun by 50, so it
    // becomes 1500 to 1600 and is not cut short.
    EXPECT_EQ(panned_view({ 1000, 1100 }, 550, 1000, 1600), (SpectraView { 1500, 1600 }));
    EXPECT_EQ(panned_view({ 1200, 1300 }, 50, 1000, 1600), (SpectraView { 1250, 1350 }));
}

// Labels that would touch go on a row above; a third in a cluster, touching both, on a third.
TEST(SpectraView, CloseCoordinateLabelsStagger)
{
    EXPECT_EQ(spectra_label_rows({ 0, 5, 20, 23, 26, 50 }, 8.0),
        (std::vector<int> { 0, 1, 0, 1, 2, 0 }));
    // 1364, 1374, 1384 nm 9 px apart with labels 22 px across: three rows, then the first again.
    EXPECT_EQ(spectra_label_rows({ 0, 9, 18, 27, 60 }, 22.0),
        (std::vector<int> { 0, 1, 2, 0, 0 }));
    EXPECT_EQ(spectra_label_rows({ 0, 8, 16 }, 8.0), (std::vector<int> { 0, 0, 0 }));
    EXPECT_TRUE(spectra_label_rows({}, 8.0).empty());
}

// An axis with room for one or two ticks still gets three, by a finer round step.
TEST(SpectraView, AnAxisKeepsAtLeastThreeTicks)
{
    EXPECT_EQ(spectra_ticks(-0.2, 0.25, 2), (std::vector<double> { 0.0 }));
    EXPECT_EQ(spectra_axis_ticks(-0.2, 0.25, 1), (std::vector<double> { -0.2, 0.0, 0.2 }));
    EXPECT_EQ(spectra_axis_ticks(1300, 1600, 4), spectra_ticks(1300, 1600, 4));
}

TEST(SpectraView, TicksAreRoundSteps)
{
    EXPECT_EQ(spectra_ticks(0, 10, 5), (std::vector<double> { 0, 2, 4, 6, 8, 10 }));
    // The last argument is a wish and not a limit. 768 / 8 is 96, which is rounded to steps of
    // 100, and the seven multiples inside the range are returned; the first call asks for 5 and
    // gets 6.
    EXPECT_EQ(spectra_ticks(908, 1676, 8), (std::vector<double> { 1000, 1100, 1200, 1300, 1400, 1500, 1600 }));
    EXPECT_EQ(spectra_ticks(-2.3, 3.1, 6), (std::vector<double> { -2, -1, 0, 1, 2, 3 }));
    EXPECT_TRUE(spectra_ticks(1, 1, 5).empty());
}

} // namespace
