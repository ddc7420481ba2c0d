/*
 * Renders an analysis into a standalone image, with the aquagram on top and a strip below it that
 * names the lines in their colors. The legend is laid out before anything is painted, because its
 * height decides how much of the image is left for the chart. Layout and painting are separate
 * steps joined by LegendLayout, and both must use the same font, or the measured widths no longer
 * fit the drawn names.
 */
#include "chart/aquagram_picture.h"

#include "report/palette.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace norvessa {

namespace {

constexpr double LEGEND_PADDING_X = 24;
constexpr double LEGEND_PADDING_Y = 12;
constexpr double LEGEND_ITEM_GAP = 22;
constexpr double LEGEND_DOT_RADIUS = 5;
constexpr double LEGEND_DOT_GAP = 7;
constexpr double LEGEND_POINT_SIZE = 10;
// 96 dpi, so that point sizes give the same pixels as on a usual desktop screen.
constexpr int PICTURE_DOTS_PER_METER = 3780;

struct LegendItem
{
    int line = -1; // -1: the "more lines" note
    QString text;
    QRectF rect; // dot and text, relative to the strip's top left
};

struct LegendLayout
{
    std::vector<LegendItem> items;
    // Includes the padding above and below the rows; 0 when there are no lines, which leaves the
    // whole image to the chart.
    double height = 0;
};

// Has to match what paint_legend draws: 10 px of dot and 7 px of gap, so a name 60 px wide takes
// 77 px.
double item_width(const QFontMetricsF &metrics, const QString &text)
{
    return 2 * LEGEND_DOT_RADIUS + LEGEND_DOT_GAP + metrics.horizontalAdvance(text);
}

// Flows the names left to right into rows; rows beyond `max_height` give way to a note that
// says how many lines were left out.
LegendLayout layout_legend(const DemoAnalysis &analysis, double width, double max_height,
    const QFontMetricsF &metrics, const ChartTextLookup &texts)
{
    const double row_height = std::ceil(metrics.height()) + 8;
    const double usable = std::max(1.0, width - 2 * LEGEND_PADDING_X);
    // One row is kept even where the limit has no room for it. A limit of 300 with rows of 24 px
    // gives (300 - 24) / 24 = 11.5, so 11 rows.
    const int max_rows
        = std::max(1, static_cast<int>((max_height - 2 * LEGEND_PADDING_Y) / row_height));
    const int lines = static_cast<int>(analysis.data.rows());

    LegendLayout layout;
    double x = 0;
    int row = 0;
    for (int line = 0; line < lines; ++line) {
        const double name_room = usable - 2 * LEGEND_DOT_RADIUS - LEGEND_DOT_GAP;
        const QString name
            = metrics.elidedText(analysis.group_names.value(line), Qt::ElideRight, name_room);
        const double w = item_width(metrics, name);
        // The test for x > 0 leaves the first name of a row where it is whatever its width;
        // wrapping it would only leave an empty row above.
        if (x > 0 && x + w > usable) {
            x = 0;
            ++row;
        }
        layout.items.push_back({ line, name, QRectF(x, row * row_height, w, row_height) });
        x += w + LEGEND_ITEM_GAP;
    }

    // `row` is the index of the last row used, so reaching max_rows already means one row too
    // many.
    if (row >= max_rows) {
        const double last_row_top = (max_rows - 1) * row_height;
        // Tops are multiples of row_height; the half pixel of slack keeps rounding from deciding
        // which row an item is in.
        std::erase_if(layout.items,
            [&](const LegendItem &item) { return item.rect.top() > last_row_top + 0.5; });
        auto note_for = [&](qsizetype shown) {
            return texts("chart_legend_more", QStringLiteral("+{count} more"))
                .replace(QLatin1String("{count}"), QString::number(lines - shown));
        };
        // Drop names from the end of the last row until the note fits beside them.
        while (!layout.items.empty()) {
            const LegendItem &last = layout.items.back();
            const double note_x = last.rect.right() + LEGEND_ITEM_GAP;
            const QString note = note_for(static_cast<qsizetype>(layout.items.size()));
            // Ends when the last row has run empty, or when the note fits. Each dropped name
            // raises the count, so the note is worded and measured anew: with 20 lines and 12
            // names left it counts 8.
            if (last.rect.top() < last_row_top - 0.5
                || note_x + metrics.horizontalAdvance(note) <= usable)
                break;
            layout.items.pop_back();
        }
        const QString note = note_for(static_cast<qsizetype>(layout.items.size()));
        double note_x = 0;
        if (!layout.items.empty() && layout.items.back().rect.top() > last_row_top - 0.5)
            note_x = layout.items.back().rect.right() + LEGEND_ITEM_GAP;
        layout.items.push_back({ -1, note,
            QRectF(note_x, last_row_top, metrics.horizontalAdvance(note), row_height) });
        row = max_rows - 1;
    }
    layout.height = lines > 0 ? (row + 1) * row_height + 2 * LEGEND_PADDING_Y : 0;
    return layout;
}

void paint_legend(
    QPainter &painter, const QRectF &strip, const LegendLayout &layout, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0xe6, 0xe7, 0xeb), 1));
    // The half pixel puts the 1 px rule on the centers of one pixel row, so antialiasing does not
    // smear it over two.
    painter.drawLine(QPointF(strip.left() + LEGEND_PADDING_X, strip.top() + 0.5),
        QPointF(strip.right() - LEGEND_PADDING_X, strip.top() + 0.5));
    painter.setFont(font);
    // Item rectangles leave the padding out; it is added here.
    const QPointF origin = strip.topLeft() + QPointF(LEGEND_PADDING_X, LEGEND_PADDING_Y);
    for (const LegendItem &item : layout.items) {
        const QRectF rect = item.rect.translated(origin);
        if (item.line < 0) {
            painter.setPen(QColor(0x64, 0x74, 0x8b));
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, item.text);
            continue;
        }
        const QColor color(QString::fromLatin1(line_color(item.line)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(rect.left() + LEGEND_DOT_RADIUS, rect.center().y()),
            LEGEND_DOT_RADIUS, LEGEND_DOT_RADIUS);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(color);
        painter.drawText(rect.adjusted(2 * LEGEND_DOT_RADIUS + LEGEND_DOT_GAP, 0, 0, 0),
            Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
    painter.restore();
}

} // namespace

QImage render_aquagram_picture(
    const DemoAnalysis &analysis, QSize size, const ChartTextLookup &texts)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // Set before the metrics and the painter are created, as both take their resolution from the
    // image: 10 pt comes to about 13.3 px.
    image.setDotsPerMeterX(PICTURE_DOTS_PER_METER);
    image.setDotsPerMeterY(PICTURE_DOTS_PER_METER);
    image.fill(Qt::white);

    const QFont base_font = QGuiApplication::font();
    QFont legend_font = base_font;
    legend_font.setPointSizeF(LEGEND_POINT_SIZE);
    const QFontMetricsF metrics(legend_font, &image);
    const LegendLayout legend
        = layout_legend(analysis, size.width(), size.height() / 2.0, metrics, texts);

    QPainter painter(&image);
    const QRectF chart_rect(0, 0, size.width(), size.height() - legend.height);
    // A default state, so the picture does not depend on the zoom, pan or hover of a chart on
    // screen.
    ChartViewState state;
    paint_aquagram(painter, chart_rect, analysis, state, base_font, Qt::white, texts);
    if (legend.height > 0)
        paint_legend(painter, QRectF(0, chart_rect.bottom(), size.width(), legend.height), legend,
            legend_font);
    painter.end();
    return image;
}

} // namespace norvessa
