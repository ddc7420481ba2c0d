#include "render/aquagram_painter.h"

#include "model/wamacs.h"
#include "qt_printers.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// A 560 × 460 widget at 100 %: margin 30, inner rectangle (30, 30, 500, 400),
// centre (280, 230), radius 400 × 0.36 = 144.
const QRectF WIDGET(0, 0, 560, 460);

DemoAnalysis analysis_of(const Matrix &data)
{
    DemoAnalysis analysis;
    analysis.data = data;
    analysis.coordinates_nm.resize(12);
    for (int i = 0; i < 12; ++i) {
        analysis.coordinates_nm[i] = CLASSIC_12[static_cast<size_t>(i)].target_nm;
        analysis.coordinate_labels << QString::number(CLASSIC_12[static_cast<size_t>(i)].target_nm);
    }
    for (int r = 0; r < data.rows(); ++r)
        analysis.group_names << QStringLiteral("Line %1").arg(r);
    analysis.group_repeat_counts.assign(static_cast<size_t>(data.rows()), 1);
    return analysis;
}

Matrix constant_rows(int rows, double value)
{
    return Matrix::Constant(rows, 12, value);
}

void expect_point(const QPointF &actual, double x, double y)
{
    EXPECT_NEAR(actual.x(), x, 1e-9);
    EXPECT_NEAR(actual.y(), y, 1e-9);
}

} // namespace

TEST(AquagramGeometry, FontScaleOutsideNinetyToTwoHundredIsTakenAsHundred)
{
    const std::pair<int, int> cases[] = { { 90, 90 }, { 89, 100 }, { 100, 100 }, { 150, 150 },
        { 200, 200 }, { 201, 100 }, { 250, 100 }, { 80, 100 }, { 0, 100 }, { -120, 100 } };
    for (auto [given, taken] : cases)
        EXPECT_EQ(accepted_font_scale(given), taken) << given;
}

TEST(AquagramGeometry, MarginGrowsOnlyAboveHundredPercentAndIsTruncated)
{
    // 30 × max(1, s): 90 % → 30 × 1, 100 % → 30, 150 % → 45, 199 % → 59.7 → 59, 200 % → 60.
    const std::pair<int, int> cases[]
        = { { 90, 30 }, { 100, 30 }, { 150, 45 }, { 199, 59 }, { 200, 60 } };
    for (auto [scale, margin] : cases)
        EXPECT_EQ(chart_margin(scale), margin) << scale;
}

TEST(AquagramGeometry, RadiusAndCentreFollowInnerRectangleZoomAndPan)
{
    struct Case
    {
        QRectF rect;
        int scale;
        double zoom;
        QPointF pan;
        QPointF centre;
        double radius;
    } cases[] = {
        // 500 × 400 inner, min 400 × 0.36 = 144.
        { WIDGET, 100, 1.0, {}, { 280, 230 }, 144 },
        // 90 % keeps margin 30.
        { WIDGET, 90, 1.0, {}, { 280, 230 }, 144 },
        // 200 %: margin 60, inner 440 × 340, 340 × 0.36 = 122.4.
        { WIDGET, 200, 1.0, {}, { 280, 230 }, 122.4 },
        // zoom 2 doubles the radius; the pan moves the centre.
        { WIDGET, 100, 2.0, { 15, -20 }, { 295, 210 }, 288 },
        // A rectangle off the origin (the picture's chart area): 1000 × 700 at (0, 50),
        // inner (30, 80, 940, 640) → centre (500, 400), radius 640 × 0.36 = 230.4.
        { QRectF(0, 50, 1000, 700), 100, 1.0, {}, { 500, 400 }, 230.4 },
    };
    for (const Case &c : cases) {
        const ChartGeometry g = chart_geometry(c.rect, c.scale, c.zoom, c.pan);
        expect_point(g.centre, c.centre.x(), c.centre.y());
        EXPECT_NEAR(g.radius, c.radius, 1e-9);
    }
}

TEST(AquagramGeometry, ValuesArePlacedBetweenTwentyTwoAndNinetyFourPercent)
{
    // lo = −1, hi = 2, span 3.
    Matrix data = constant_rows(2, 0.5);
    data(0, 0) = -1.0;
    data(0, 3) = 2.0;
    data(1, 1) = 2.0;
    const DemoAnalysis analysis = analysis_of(data);
    const ChartValueRange range = chart_value_range(analysis.data);
    EXPECT_DOUBLE_EQ(range.lo, -1.0);
    EXPECT_DOUBLE_EQ(range.span, 3.0);

    const ChartGeometry g = chart_geometry(WIDGET, 100, 1.0, {});
    // lo on the top axis: 0.22 × 144 = 31.68 above the centre → (280, 198.32).
    expect_point(chart_value_point(g, range, analysis.data, 0, 0), 280, 198.32);
    // hi on axis 3 (1384 nm, pointing right): 0.94 × 144 = 135.36 → (415.36, 230).
    expect_point(chart_value_point(g, range, analysis.data, 0, 3), 415.36, 230);
    // 0.5 on axis 6 (down): 0.22 + 0.72 × 1.5 / 3 = 0.58 → 83.52 below → (280, 313.52).
    expect_point(chart_value_point(g, range, analysis.data, 0, 6), 280, 313.52);
    // hi on axis 1 (−60°): 135.36 × (cos −60°, sin −60°) = (67.68, −117.22522...).
    expect_point(chart_value_point(g, range, analysis.data, 1, 1), 347.68,
        230 - 135.36 * std::sqrt(3.0) / 2);
}

TEST(AquagramGeometry, OneLineSpansItsOwnMinimumAndMaximum)
{
    Matrix data(1, 12);
    data << 0.3, 0.31, 0.35, 0.4, 0.45, 0.5, 0.6, 0.55, 0.42, 0.38, 0.34, 0.32;
    const ChartValueRange range = chart_value_range(data);
    EXPECT_NEAR(chart_value_fraction(0.3, range), 0.22, 1e-12);
    EXPECT_NEAR(chart_value_fraction(0.6, range), 0.94, 1e-12);
}

TEST(AquagramGeometry, RingChipsUseTwoSignificantDigits)
{
    // ring value = lo + span × (f − 0.22) / 0.72 for f = 0.25, 0.5, 0.75, 1.0.
    struct Case
    {
        double lo, hi;
        QStringList chips;
    } cases[] = {
        // span 0.72: f − 0.22 → 0.03, 0.28, 0.53, 0.78.
        { 0.0, 0.72, { "0.03", "0.28", "0.53", "0.78" } },
        // span 3 from −1.5: −1.375, −0.3333, 0.7083, 1.75 + rounding; the last is a tie
        // left out of the table, see below.
        { -1.5, 1.5, { "-1.4", "-0.33", "0.71" } },
        // span 720 from 1000: 1030, 1280, 1530, 1780 → exponent form.
        { 1000, 1720, { "1e+03", "1.3e+03", "1.5e+03", "1.8e+03" } },
        // span 0.00072: 3e-05 (exponent below −4), 0.00028, 0.00053, 0.00078.
        { 0.0, 0.00072, { "3e-05", "0.00028", "0.00053", "0.00078" } },
    };
    for (const Case &c : cases) {
        Matrix data = constant_rows(1, c.lo);
        data(0, 5) = c.hi;
        const ChartValueRange range = chart_value_range(data);
        for (qsizetype k = 0; k < c.chips.size(); ++k)
            EXPECT_EQ(
                chart_ring_label(range, CHART_RING_FRACTIONS[static_cast<size_t>(k)]), c.chips[k])
                << c.lo << " ring " << k;
    }
}

TEST(AquagramGeometry, EqualValuesMakeARegularPolygonAtFiftyEightPercent)
{
    // span 0 → span 1, lo 5 − 0.5 = 4.5; every point at 0.22 + 0.72 × 0.5 = 0.58 × 144 = 83.52.
    const DemoAnalysis analysis = analysis_of(constant_rows(3, 5.0));
    const ChartValueRange range = chart_value_range(analysis.data);
    EXPECT_DOUBLE_EQ(range.lo, 4.5);
    EXPECT_DOUBLE_EQ(range.span, 1.0);
    const ChartGeometry g = chart_geometry(WIDGET, 100, 1.0, {});
    // Neighbouring points of a regular 12-gon are 2 × 83.52 × sin 15° = 43.2335... apart.
    const double side = 2 * 83.52 * std::sin(M_PI / 12);
    for (int i = 0; i < 12; ++i) {
        const QPointF p = chart_value_point(g, range, analysis.data, 2, i);
        const QPointF q = chart_value_point(g, range, analysis.data, 2, (i + 1) % 12);
        EXPECT_NEAR(std::hypot(p.x() - 280, p.y() - 230), 83.52, 1e-9) << i;
        EXPECT_NEAR(std::hypot(q.x() - p.x(), q.y() - p.y()), side, 1e-9) << i;
    }
    // Chips: 4.5 + (f − 0.22) / 0.72 → 4.5417, 4.8889, 5.2361, 5.5833.
    const QStringList chips = { "4.5", "4.9", "5.2", "5.6" };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(chart_ring_label(range, CHART_RING_FRACTIONS[k]), chips[qsizetype(k)]);
}

TEST(AquagramGeometry, PanLimitKeepsOuterLabelsInsideTheWidget)
{
    struct Case
    {
        QSizeF size;
        int scale;
        double zoom;
        QPointF limit;
    } cases[] = {
        // margin 34 → 492 × 392; r = 392 × 0.36 × 2 = 282.24;
        // x: 282.24 + 118 − 280 = 120.24; y: 282.24 + 118 − 230 = 170.24.
        { { 560, 460 }, 100, 2.0, { 120.24, 170.24 } },
        // zoom 1: r = 141.12; x: 141.12 + 118 − 280 < 0 → 0; y: 141.12 + 118 − 230 = 29.12.
        { { 560, 460 }, 100, 1.0, { 0, 29.12 } },
        // 200 %: margin 68 → 664 × 464; r = 464 × 0.36 × 3 = 501.12; allowance 236;
        // x: 501.12 + 236 − 400 = 337.12; y: 501.12 + 236 − 300 = 437.12.
        { { 800, 600 }, 200, 3.0, { 337.12, 437.12 } },
        // 90 %: margin 34 × 0.9 = 30.6 → 30 → 500 × 400; r = 400 × 0.36 × 1.5 = 216;
        // allowance 106.2; x: 216 + 106.2 − 280 = 42.2; y: 216 + 106.2 − 230 = 92.2.
        { { 560, 460 }, 90, 1.5, { 42.2, 92.2 } },
    };
    for (const Case &c : cases) {
        const QPointF limit = chart_pan_limit(c.size, c.scale, c.zoom);
        EXPECT_NEAR(limit.x(), c.limit.x(), 1e-9) << c.scale << " " << c.zoom;
        EXPECT_NEAR(limit.y(), c.limit.y(), 1e-9) << c.scale << " " << c.zoom;
    }
    const QPointF bounded = chart_bounded_pan({ 500, -500 }, { 560, 460 }, 100, 2.0);
    EXPECT_NEAR(bounded.x(), 120.24, 1e-9);
    EXPECT_NEAR(bounded.y(), -170.24, 1e-9);
    const QPointF inside = chart_bounded_pan({ -50, 60 }, { 560, 460 }, 100, 2.0);
    EXPECT_EQ(inside, QPointF(-50, 60));
}

TEST(AquagramHover, MidpointOfASegmentTakesItsEndCoordinate)
{
    Matrix data(1, 12);
    data << 0.1, 0.4, 0.2, 0.9, 0.3, 0.7, 0.5, 0.6, 0.2, 0.8, 0.4, 0.0;
    const DemoAnalysis analysis = analysis_of(data);
    ChartViewState state;
    const ChartGeometry g = chart_geometry(WIDGET, 100, 1.0, {});
    const ChartValueRange range = chart_value_range(data);
    int exact_midpoints = 0;
    for (int k = 0; k < 12; ++k) {
        const int next = (k + 1) % 12;
        const QPointF a = chart_value_point(g, range, data, 0, k);
        const QPointF b = chart_value_point(g, range, data, 0, next);
        const QPointF half = a + (b - a) * 0.5;
        // Just before halfway is still the start.
        EXPECT_EQ(
            chart_hover_at(WIDGET, analysis, state, a + (b - a) * 0.45), (ChartHover { 0, k }))
            << k;
        // Rounding moves some computed midpoints off the exact half; check those that are
        // exactly halfway in double arithmetic (twice the way from a is the whole segment).
        // (QPointF's == is fuzzy, so compare the components.)
        if ((half.x() - a.x()) * 2 != b.x() - a.x() || (half.y() - a.y()) * 2 != b.y() - a.y())
            continue;
        ++exact_midpoints;
        EXPECT_EQ(chart_hover_at(WIDGET, analysis, state, half), (ChartHover { 0, next })) << k;
    }
    EXPECT_GE(exact_midpoints, 3);
}

TEST(AquagramHover, NineFromTheLineCountsTenDoesNot)
{
    // One line, all values equal: its top point is (280, 230 − 83.52) = (280, 146.48), and the
    // segments to its neighbours slope down from there, so straight above it the nearest point
    // of the line is that vertex.
    const DemoAnalysis analysis = analysis_of(constant_rows(1, 2.0));
    ChartViewState state;
    EXPECT_EQ(
        chart_hover_at(WIDGET, analysis, state, { 280, 146.48 - 8.99 }), (ChartHover { 0, 0 }));
    EXPECT_FALSE(chart_hover_at(WIDGET, analysis, state, { 280, 146.48 - 9.01 }));
    EXPECT_FALSE(chart_hover_at(WIDGET, analysis, state, { 280, 230 }));
}

TEST(AquagramHover, CrossingLinesFavourTheLowerIndexAndHiddenLinesAreSkipped)
{
    // Lines 0 and 1 cross at coordinate 5, where both have the value 0.5; line 2 is far away.
    Matrix data(3, 12);
    data.row(0) << 0.2, 0.2, 0.2, 0.2, 0.2, 0.5, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8;
    data.row(1) << 0.8, 0.8, 0.8, 0.8, 0.8, 0.5, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2;
    data.row(2) = Eigen::RowVectorXd::Constant(12, 0.0);
    data(2, 0) = 1.0;
    const DemoAnalysis analysis = analysis_of(data);
    const ChartGeometry g = chart_geometry(WIDGET, 100, 1.0, {});
    const ChartValueRange range = chart_value_range(data);
    const QPointF crossing = chart_value_point(g, range, data, 0, 5);

    ChartViewState state;
    EXPECT_EQ(chart_hover_at(WIDGET, analysis, state, crossing), (ChartHover { 0, 5 }));
    // A pointer a little towards line 1's side of coordinate 6 is strictly closer to line 1.
    const QPointF towards_one
        = crossing + (chart_value_point(g, range, data, 1, 6) - crossing) * 0.05;
    EXPECT_EQ(chart_hover_at(WIDGET, analysis, state, towards_one), (ChartHover { 1, 5 }));

    state.line_visible = { false, true, true };
    EXPECT_EQ(chart_hover_at(WIDGET, analysis, state, crossing), (ChartHover { 1, 5 }));
    state.line_visible = { false, false, true };
    EXPECT_FALSE(chart_hover_at(WIDGET, analysis, state, crossing));
}

TEST(AquagramHover, CardSizeAndClampingAtTheEdges)
{
    // text width = min(280 s, max(name + 16 s, detail)); card = text + 22 s by 46 s.
    EXPECT_EQ(chart_hover_card_size(100, 150, 100), QSizeF(172, 46));
    EXPECT_EQ(chart_hover_card_size(200, 150, 100), QSizeF(238, 46));
    EXPECT_EQ(chart_hover_card_size(400, 150, 100), QSizeF(302, 46));
    EXPECT_EQ(chart_hover_card_size(100, 150, 200), QSizeF(194, 92));

    const QSizeF card(150, 46);
    struct Case
    {
        QPointF anchor;
        QRectF bounds;
        QPointF top_left;
    } cases[] = {
        // Free: (200 + 12, 200 − 46 − 12).
        { { 200, 200 }, WIDGET, { 212, 142 } },
        // Right edge: 512 > 560 − 150 − 4 = 406; top edge: 30 − 58 = −28 < 4.
        { { 500, 30 }, WIDGET, { 406, 4 } },
        // Bottom-left corner: left 12 stays, top 460 − 58 = 402 ≤ 460 − 46 − 4 = 410.
        { { 0, 460 }, WIDGET, { 12, 402 } },
        // Too narrow and too low for the card: the right and bottom limits win:
        // 100 − 150 − 4 = −54, 30 − 46 − 4 = −20.
        { { 50, 20 }, QRectF(0, 0, 100, 30), { -54, -20 } },
        // A rectangle off the origin clamps to its own edges: top 100 + 4.
        { { 50, 110 }, QRectF(0, 100, 560, 460), { 62, 104 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart_hover_card_rect(c.anchor, card, c.bounds), QRectF(c.top_left, card))
            << c.anchor.x() << "," << c.anchor.y();
}

TEST(AquagramTexts, AxisLabelsAndHoverDetail)
{
    Matrix data = constant_rows(2, 0.0);
    data(1, 4) = 0.12345;
    data(1, 11) = -1.5e-05;
    DemoAnalysis analysis = analysis_of(data);
    analysis.coordinates_nm[4] = 1412.4;
    analysis.coordinates_nm[11] = 1511.96;

    EXPECT_EQ(chart_axis_target_text(0, english_chart_text), QStringLiteral("1342nm"));
    EXPECT_EQ(
        chart_axis_assignment_text(0, english_chart_text), QStringLiteral("(ν1+ν3 free water)"));
    EXPECT_EQ(chart_axis_assignment_text(4, english_chart_text), QStringLiteral("(S0 free OH)"));
    EXPECT_EQ(chart_hover_detail(analysis, { 1, 4 }, english_chart_text),
        QStringLiteral("S0 free OH · 1412.4 nm · y=0.123"));
    EXPECT_EQ(chart_hover_detail(analysis, { 1, 11 }, english_chart_text),
        QStringLiteral("ν1+ν2 strongly bound · 1512.0 nm · y=-1.5e-05"));

    // A window lookup gets the keys and supplies its own wording.
    const ChartTextLookup marked = [](const char *key, const QString &english) {
        return QString::fromLatin1(key) + QLatin1Char(':') + english;
    };
    EXPECT_EQ(chart_axis_target_text(11, marked), QStringLiteral("chart_axis_target:1512nm"));
}

namespace {

QImage paint_to_image(const DemoAnalysis &analysis, const ChartViewState &state)
{
    QImage image(560, 460, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paint_aquagram(painter, WIDGET, analysis, state, QFont());
    return image;
}

} // namespace

TEST(AquagramPainting, TenthLineTakesTheFirstColourAndHiddenLinesAreNotDrawn)
{
    // Ten equal lines; with only the tenth visible, its top vertex at (280, 146.48) — with a
    // 3 px pen the pixel (280, 146) lies wholly on it — is drawn in "#0070c0".
    const DemoAnalysis analysis = analysis_of(constant_rows(10, 1.0));
    ChartViewState state;
    state.line_visible.assign(10, false);
    state.line_visible[9] = true;
    QImage image = paint_to_image(analysis, state);
    EXPECT_EQ(image.pixelColor(280, 146), QColor("#0070c0"));
    EXPECT_EQ(image.pixelColor(2, 2), QColor("#ffffff")) << "the canvas fills the rectangle";
    EXPECT_EQ(image.pixelColor(280, 230), QColor("#1e293b")) << "centre dot";

    // Line 3 shown as well lies under the tenth (later lines are drawn over earlier ones);
    // with the tenth hidden it shows in its own colour.
    state.line_visible[3] = true;
    image = paint_to_image(analysis, state);
    EXPECT_EQ(image.pixelColor(280, 146), QColor("#0070c0"));
    state.line_visible[9] = false;
    image = paint_to_image(analysis, state);
    EXPECT_EQ(image.pixelColor(280, 146), QColor("#16824f"));
}

TEST(AquagramPainting, HoverCardIsDrawnOnlyForVisibleLines)
{
    const DemoAnalysis analysis = analysis_of(constant_rows(2, 1.0));
    ChartViewState state;
    state.hover = ChartHover { 0, 3 };
    // Anchor (363.52, 230): the card starts at (375.52, 172); its background just inside the
    // lower left corner is rgb(30, 31, 36) at alpha 235 over white: 30 × 235/255 + 255 × 20/255.
    QImage image = paint_to_image(analysis, state);
    const QColor card = image.pixelColor(380, 214);
    EXPECT_NEAR(card.red(), 47, 2);
    EXPECT_NEAR(card.green(), 48, 2);
    EXPECT_NEAR(card.blue(), 53, 2);

    state.line_visible = { false, true };
    image = paint_to_image(analysis, state);
    EXPECT_EQ(image.pixelColor(380, 214), QColor("#ffffff"));
}

namespace {

// One interval per line: every coordinate from `lower` to `upper`, significant where flagged.
std::shared_ptr<IntervalResult> flat_intervals(
    int lines, double lower, double upper, const std::vector<bool> &significant)
{
    auto result = std::make_shared<IntervalResult>();
    for (int l = 0; l < lines; ++l) {
        LineInterval line;
        line.available = true;
        line.scans = 4;
        line.lower = Vector::Constant(12, lower);
        line.upper = Vector::Constant(12, upper);
        line.significant = significant;
        result->lines.push_back(line);
    }
    return result;
}

} // namespace

TEST(AquagramBands, BandsLieUnderTheLinesAndSignificantCoordinatesAreFilled)
{
    // One line at 0 with a band from −1 to 1: the scale spans the band, so the line sits at
    // 58 % (83.52 px) and the band from 22 % to 94 % of the radius.
    const DemoAnalysis analysis = analysis_of(constant_rows(1, 0.0));
    std::vector<bool> significant(12, false);
    significant[3] = true;
    ChartViewState state;
    state.intervals = flat_intervals(1, -1.0, 1.0, significant);
    const ChartValueRange range = chart_value_range(analysis.data, state.intervals.get());
    EXPECT_DOUBLE_EQ(range.lo, -1.0);
    EXPECT_DOUBLE_EQ(range.span, 2.0);

    QImage image = paint_to_image(analysis, state);
    // Inside the band 15° right of the top axis, 60 px out: "#0070c0" at alpha 46 over white.
    const QColor band = image.pixelColor(295, 172);
    EXPECT_NEAR(band.red(), 209, 2);
    EXPECT_NEAR(band.green(), 229, 2);
    EXPECT_NEAR(band.blue(), 244, 2);
    // Two pixels out from the right vertex (363.52, 230), well inside the marker's 4.5 px, the
    // marker is filled in the line's colour; beside the left vertex, not significant, only the
    // band shows.
    EXPECT_EQ(image.pixelColor(365, 229), QColor("#0070c0"));
    EXPECT_EQ(image.pixelColor(193, 228), band);

    // The chart widget's layer fills the bands by its own rasteriser: the same colour there.
    QImage layer(560, 460, QImage::Format_ARGB32_Premultiplied);
    const ChartLayout layout = chart_layout(WIDGET, analysis, state);
    paint_aquagram_layer(layer, analysis, layout, state, QFont(), Qt::white);
    EXPECT_EQ(layer.pixelColor(295, 172).rgb(), band.rgb());
    EXPECT_EQ(layer.pixelColor(365, 229), QColor("#0070c0"));

    // A hidden line hides its band and its markers.
    state.line_visible = { false };
    image = paint_to_image(analysis, state);
    EXPECT_EQ(image.pixelColor(295, 172), QColor("#ffffff"));
    EXPECT_NE(image.pixelColor(365, 229), QColor("#0070c0"));
}

// The significance markers grow with the text where the chart has room for them, and in a small
// chart at large text a line's neighbouring markers, white rings included, never meet, even
// with the line on the innermost ring (22 % of the radius, where neighbours lie closest).
TEST(AquagramBands, SignificanceMarkersKeepApartInSmallChartsAtLargeText)
{
    const DemoAnalysis analysis = analysis_of(constant_rows(2, 0.0));
    struct Case
    {
        QSizeF size;
        int percent;
        double ratio;
        double radius; // 0 where the chart bounds it below its text's size
    } cases[] = {
        { { 560, 460 }, 100, 1.0, 4.5 }, // the usual size where the chart has room
        { { 1600, 1200 }, 200, 1.0, 9.0 }, // 4.5 × 2
        { { 560, 420 }, 200, 1.0, 0 },
        { { 560, 420 }, 100, 2.0, 0 },
        { { 560, 420 }, 200, 2.0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " × " << c.size.height() << " at "
                                        << c.percent << " %, ratio " << c.ratio);
        ChartViewState state;
        state.font_scale = c.percent;
        state.display_ratio = c.ratio;
        state.intervals = flat_intervals(2, 0.0, 2.0, std::vector<bool>(12, true));
        const ChartLayout layout = chart_layout(QRectF(QPointF(), c.size), analysis, state);
        const double radius = chart_marker_radius(layout, state);
        if (c.radius > 0)
            EXPECT_DOUBLE_EQ(radius, c.radius);
        else
            EXPECT_LT(radius, 4.5 * c.percent / 100 * c.ratio);
        const double reach = radius * 7 / 6; // out to the outer edge of the ring
        for (int line = 0; line < 2; ++line) {
            const QPointF *points = layout.line_points(line);
            EXPECT_NEAR(QLineF(layout.geometry.centre, points[0]).length(),
                0.22 * layout.geometry.radius, 0.5);
            for (int i = 0; i < 12; ++i)
                EXPECT_GE(QLineF(points[i], points[(i + 1) % 12]).length(), 2 * reach) << i;
        }
    }
}

TEST(AquagramBands, HoverCardNamesTheIntervalOrWhyThereIsNone)
{
    ChartViewState state;
    EXPECT_EQ(chart_hover_interval(state, { 0, 2 }, english_chart_text), QString());
    state.intervals = flat_intervals(2, -0.123456, 2.5, {});
    auto &single = const_cast<IntervalResult &>(*state.intervals).lines[1];
    single.available = false;
    single.scans = 1;
    EXPECT_EQ(chart_hover_interval(state, { 0, 2 }, english_chart_text),
        QStringLiteral("95 % interval: -0.123 \u2013 2.5 (n = 4)"));
    EXPECT_EQ(chart_hover_interval(state, { 1, 2 }, english_chart_text),
        QStringLiteral("n = 1: no interval"));
}
