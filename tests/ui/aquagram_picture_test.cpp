#include "render/aquagram_picture.h"

#include "model/wamacs.h"
#include "chart/aquagram_chart.h"
#include "qt_printers.h"
#include "report/palette.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// A result as a water study gives it: standardised values around zero, lines that cross, and
// names of the length people give their samples.
DemoAnalysis study_analysis(int lines)
{
    static const QStringList names = {
        QStringLiteral("Stone1"),
        QStringLiteral("Spring water 25 °C, bottle A (opened)"),
        QStringLiteral("Tap water − Stone1"),
        QStringLiteral("Average (Stone1, Stone2)"),
        QStringLiteral("Mineral water with a rather long descriptive sample name, batch 7"),
        QStringLiteral("Deionised"),
        QStringLiteral("Sum (Tap, Spring)"),
        QStringLiteral("Sea water 3.5 % salinity"),
        QStringLiteral("Glucose 5 %"),
        QStringLiteral("Ethanol 1 %"),
    };
    DemoAnalysis analysis;
    analysis.source_name = QStringLiteral("study.csv");
    analysis.source_type = QStringLiteral("Vendor CSV");
    analysis.data.resize(lines, 12);
    analysis.coordinates_nm.resize(12);
    for (int i = 0; i < 12; ++i) {
        const auto &c = CLASSIC_12[static_cast<size_t>(i)];
        analysis.coordinates_nm[i] = c.target_nm + 0.4 * ((i % 3) - 1);
        analysis.coordinate_labels << QString::number(c.target_nm) + QLatin1Char('\n')
                + QLatin1Char('(') + assignment_text(c) + QLatin1Char(')');
    }
    for (int r = 0; r < lines; ++r) {
        for (int i = 0; i < 12; ++i)
            analysis.data(r, i) = 1.5 * std::sin(0.5 * i + 0.9 * r) * std::cos(0.3 * r - 0.2 * i);
        analysis.group_names << names.value(r % names.size())
                + (r >= names.size() ? QStringLiteral(" #%1").arg(r) : QString());
        analysis.group_repeat_counts.push_back(3);
    }
    return analysis;
}

// Folder for pictures to look at; set NORVESSA_CHART_PICTURES to keep them.
void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("NORVESSA_CHART_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name));
}

int count_pixels(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    const QRgb wanted = color.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (wanted & 0xffffff);
    return count;
}

// Lowest row that differs from white: where the legend ends.
int last_painted_row(const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                return y;
    return -1;
}

// The top of the legend strip: the first row from the bottom ruled across most of the picture
// in the strip's light grey (the lower of two rows where the rule falls between them); -1
// without a legend.
int legend_top(const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y) {
        int ruled = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ruled += c != Qt::white && std::min({ c.red(), c.green(), c.blue() }) >= 225;
        }
        if (ruled > image.width() / 2)
            return y;
    }
    return -1;
}

bool is_line_colour(QRgb pixel)
{
    for (int line = 0; line < 9; ++line)
        if ((pixel & 0xffffff) == (QColor(QString::fromLatin1(line_color(line))).rgb() & 0xffffff))
            return true;
    return false;
}

// The rows [first, last] of each run of rows that hold a line's colour within `columns`.
std::vector<std::pair<int, int>> colour_runs(const QImage &image, const QRect &columns)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = columns.top(); y <= columns.bottom(); ++y) {
        bool coloured = false;
        for (int x = columns.left(); x <= columns.right() && !coloured; ++x)
            coloured = is_line_colour(image.pixel(x, y));
        if (!coloured)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({ y, y });
    }
    return runs;
}

// The ink of an area (pixels clearly darker than the white canvas), cropped to its bounds.
QImage ink(const QImage &image, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                bounds |= QRect(x, y, 1, 1);
    QImage out(bounds.size(), QImage::Format_Mono);
    out.fill(0);
    for (int y = 0; y < bounds.height(); ++y)
        for (int x = 0; x < bounds.width(); ++x)
            out.setPixel(x, y, qGray(image.pixel(bounds.left() + x, bounds.top() + y)) < 200);
    return out;
}

// `text` as the legend sets a line of it: the picture's font, left-aligned and centred in a
// row of `row_height` pixels on white, as ink.
QImage legend_text_ink(const QString &text, const QFont &font, int row_height)
{
    QImage image(1000, row_height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor(0x64, 0x74, 0x8b));
    painter.drawText(QRectF(24, 0, 900, row_height), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    return ink(image, image.rect());
}

} // namespace

TEST(AquagramPicture, HasTheAskedSizeAndEveryLineInChartAndLegend)
{
    const DemoAnalysis analysis = study_analysis(8);
    const QImage image = render_aquagram_picture(analysis);
    keep(image, QStringLiteral("picture_8_lines.png"));
    ASSERT_EQ(image.size(), QSize(1000, 800));
    EXPECT_EQ(image.pixelColor(0, 0), QColor("#ffffff"));
    EXPECT_EQ(image.pixelColor(999, 799), QColor("#ffffff"));

    // The chart fills the top of the picture, the legend a strip at the bottom; each line's
    // colour appears in both (a 3 px line and a legend dot both have solid pixels).
    const QRect chart_area(0, 0, 1000, 480);
    const QRect legend_area(0, 640, 1000, 160);
    for (int line = 0; line < 8; ++line) {
        const QColor color(QString::fromLatin1(line_color(line)));
        EXPECT_GT(count_pixels(image, chart_area, color), 20) << line;
        EXPECT_GT(count_pixels(image, legend_area, color), 20) << line;
    }
    const int bottom = last_painted_row(image);
    EXPECT_GE(legend_top(image), 640);
    EXPECT_GT(bottom, 740);
    EXPECT_LT(bottom, 800 - 8) << "the legend keeps a margin at the bottom";

    // Ready to save in both picture formats of the export.
    QTemporaryDir dir;
    for (const char *format : { "PNG", "JPEG" }) {
        const QString path = dir.filePath(QStringLiteral("chart.") + QString::fromLatin1(format));
        ASSERT_TRUE(image.save(path, format)) << format;
        EXPECT_EQ(QImage(path, format).size(), QSize(1000, 800)) << format;
    }
}

TEST(AquagramPicture, ManyLinesWrapTheLegendWithinHalfThePicture)
{
    const DemoAnalysis analysis = study_analysis(40);
    const QImage image = render_aquagram_picture(analysis, QSize(900, 700));
    keep(image, QStringLiteral("picture_40_lines.png"));
    ASSERT_EQ(image.size(), QSize(900, 700));
    // The first line's colour shows in the upper half (the chart) and in several legend rows.
    const QColor first(QString::fromLatin1(line_color(0)));
    EXPECT_GT(count_pixels(image, QRect(0, 0, 900, 300), first), 50);
    int legend_rows_with_first_colour = 0;
    for (int top = 350; top < 700; top += 10)
        legend_rows_with_first_colour += count_pixels(image, QRect(0, top, 900, 10), first) > 0;
    EXPECT_GE(legend_rows_with_first_colour, 3);
    // The legend wraps over several rows and still begins in the lower half.
    const int top = legend_top(image);
    EXPECT_GE(top, 350);
    EXPECT_LT(top, 560);
}

TEST(AquagramPicture, EmptySizeGivesNoPictureAndNoLinesGivesTheAxesOnly)
{
    EXPECT_TRUE(render_aquagram_picture(study_analysis(3), QSize(0, 0)).isNull());
    DemoAnalysis empty = study_analysis(1);
    empty.data.resize(0, 12);
    empty.group_names.clear();
    const QImage image = render_aquagram_picture(empty, QSize(400, 300));
    ASSERT_EQ(image.size(), QSize(400, 300));
    EXPECT_GE(last_painted_row(image), 0) << "the axes are painted";
    for (int line = 0; line < 9; ++line)
        EXPECT_EQ(count_pixels(image, image.rect(), QColor(QString::fromLatin1(line_color(line)))), 0)
            << "no line and no legend entry in colour " << line;
}

TEST(AquagramPicture, WidgetGrabsAtMinimumSizeAndDoubleText)
{
    // The chart as the results page shows it, at its smallest and with the largest text, with
    // the card of the long-named line 4 at its point on the right axis (1384 nm).
    for (int scale : { 100, 200 }) {
        DemoAquagramChart chart(study_analysis(6), QColor("#FFFFFF"), scale);
        chart.resize(chart.minimumSize());
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        const QImage plain = chart.grab().toImage();
        keep(plain, QStringLiteral("widget_%1.png").arg(scale));
        EXPECT_EQ(plain.size(), QSize(560, 460) * plain.devicePixelRatio());
        EXPECT_GT(
            count_pixels(plain, plain.rect(), QColor(QString::fromLatin1(line_color(5)))), 20);

        // The point where the chart draws it: at double text the labels take room from the radius.
        const ChartLayout layout = chart_layout(QRectF(chart.rect()), chart.analysis(),
            chart.view_state(), chart.font(), english_chart_text, &chart);
        const QPointF at = layout.line_points(4)[3];
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        ASSERT_EQ(chart.hover(), (ChartHover { 4, 3 }));
        const QImage hovered = chart.grab().toImage();
        keep(hovered, QStringLiteral("widget_%1_hover.png").arg(scale));
        EXPECT_NE(hovered, plain);
    }
}

TEST(AquagramPicture, LinesBeyondHalfThePictureAreCountedInANote)
{
    const QImage image = render_aquagram_picture(study_analysis(150), QSize(700, 560));
    keep(image, QStringLiteral("picture_150_lines.png"));
    ASSERT_EQ(image.size(), QSize(700, 560));
    // The chart keeps the upper half: its top label and ring chips are drawn there.
    EXPECT_GT(count_pixels(image, QRect(0, 0, 700, 280), QColor("#1e293b")), 20);
    const int top = legend_top(image);
    EXPECT_GE(top, 280) << "the legend takes at most half the picture";
    EXPECT_LT(top, 400) << "the legend fills its half";
}

// With names too long to share a row, the legend shows one name a row down to half the picture
// and its last row says how many lines it leaves out: "+N more", N the lines not named.
TEST(AquagramPicture, TheNoteCountsEveryLineTheLegendLeavesOut)
{
    for (const int lines : { 40, 150 }) {
        SCOPED_TRACE(lines);
        DemoAnalysis analysis = study_analysis(lines);
        for (QString &name : analysis.group_names)
            name = QStringLiteral("Sample of a long study name that fills a row ").repeated(4) + name;
        const QImage image = render_aquagram_picture(analysis, QSize(700, 560));
        keep(image, QStringLiteral("picture_%1_long_names.png").arg(lines));
        const int top = legend_top(image);
        ASSERT_GE(top, 280) << "the legend takes at most half the picture";
        // One dot per row at the strip's left edge, evenly spaced.
        const auto dots = colour_runs(image, QRect(0, top, 38, 560 - top));
        ASSERT_GE(dots.size(), 5u);
        const int row_height = dots[1].first - dots[0].first;
        for (size_t i = 1; i < dots.size(); ++i)
            EXPECT_EQ(dots[i].first - dots[i - 1].first, row_height) << "row " << i;
        // The note on the row after the last name (a dot sits at its row's middle), in the
        // note's grey with no line colour in it.
        const int last_middle = (dots.back().first + dots.back().second) / 2;
        const QRect note_row(0, last_middle + row_height / 2 + 1, 700, row_height - 1);
        EXPECT_LT(note_row.bottom(), 560);
        EXPECT_TRUE(colour_runs(image, note_row).empty());
        const QImage note = ink(image, note_row);
        ASSERT_FALSE(note.isNull()) << "no note below the last name";
        QFont font = QGuiApplication::font();
        font.setPointSizeF(9);
        const int shown = int(dots.size());
        for (const int count : { lines - shown - 1, lines - shown, lines - shown + 1 }) {
            const QImage expected
                = legend_text_ink(QStringLiteral("+%1 more").arg(count), font, row_height);
            if (count == lines - shown)
                EXPECT_EQ(note, expected) << "the note does not read +" << count << " more";
            else
                EXPECT_NE(note, expected) << count;
        }
    }
}
