#include "render/aquagram_picture.h"

#include "report/palette.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace norvessa {

namespace {

// 96 dpi, so that point sizes give the same pixels as on a usual desktop screen.
constexpr int PICTURE_DOTS_PER_METER = 3780;
constexpr double LEGEND_POINT_SIZE = 9;
const QColor LEGEND_RULE(0xe6, 0xe7, 0xeb);
const QColor LEGEND_NOTE(0x64, 0x74, 0x8b);

// Text grows with the picture as it would with a larger text scale: 100 % up to a smaller side
// of 660 px, then in steps of 10 up to 200 % (the default 1000 × 800 picture gets 120 %).
int picture_font_scale(QSize size)
{
    const double steps = std::nearbyint(std::min(size.width(), size.height()) / 66.0);
    return static_cast<int>(std::clamp(steps * 10, 100.0, 200.0));
}

// Lengths of the legend strip, in pixels at the picture's text scale.
struct LegendStyle
{
    explicit LegendStyle(double s)
        : padding_x(24 * s)
        , padding_y(12 * s)
        , item_gap(22 * s)
        , dot_radius(5 * s)
        , dot_gap(7 * s)
    { }
    double padding_x, padding_y, item_gap, dot_radius, dot_gap;
    double marker() const { return 2 * dot_radius + dot_gap; }
};

struct LegendItem
{
    int line = -1; // -1: the note that counts the lines left out
    QString text;
    QRectF rect; // marker and text, relative to the strip's inner top left
};

struct LegendLayout
{
    std::vector<LegendItem> items;
    double height = 0;
};

// Flows the names left to right into rows; rows beyond `max_height` give way to a note that
// says how many lines were left out.
LegendLayout layout_legend(const DemoAnalysis &analysis, double width, double max_height,
    const QFontMetricsF &metrics, const LegendStyle &style, const ChartTextLookup &texts)
{
    const double row_height = std::ceil(metrics.height() * 1.4);
    const double usable = std::max(1.0, width - 2 * style.padding_x);
    const int max_rows
        = std::max(1, static_cast<int>((max_height - 2 * style.padding_y) / row_height));
    const int lines = static_cast<int>(analysis.data.rows());
    if (lines == 0)
        return {};

    LegendLayout layout;
    double x = 0;
    int row = 0;
    for (int line = 0; line < lines; ++line) {
        const QString name = metrics.elidedText(
            analysis.group_names.value(line), Qt::ElideRight, usable - style.marker());
        const double w = style.marker() + metrics.horizontalAdvance(name);
        if (x > 0 && x + w > usable) {
            x = 0;
            ++row;
        }
        layout.items.push_back({ line, name, QRectF(x, row * row_height, w, row_height) });
        x += w + style.item_gap;
    }

    if (row >= max_rows) {
        const double last_top = (max_rows - 1) * row_height;
        std::erase_if(
            layout.items, [&](const LegendItem &item) { return item.rect.top() > last_top + 0.5; });
        auto note_text = [&] {
            return texts("chart_legend_more", QStringLiteral("+{count} more"))
                .replace(QLatin1String("{count}"),
                    QString::number(lines - static_cast<int>(layout.items.size())));
        };
        auto note_x = [&] {
            const bool on_last_row
                = !layout.items.empty() && layout.items.back().rect.top() > last_top - 0.5;
            return on_last_row ? layout.items.back().rect.right() + style.item_gap : 0.0;
        };
        // Drop names from the end of the last row until the note fits beside them.
        while (note_x() > 0 && note_x() + metrics.horizontalAdvance(note_text()) > usable)
            layout.items.pop_back();
        const QString note = note_text();
        layout.items.push_back(
            { -1, note, QRectF(note_x(), last_top, metrics.horizontalAdvance(note), row_height) });
        row = max_rows - 1;
    }
    layout.height = (row + 1) * row_height + 2 * style.padding_y;
    return layout;
}

void paint_legend(QPainter &painter, const QRectF &strip, const LegendLayout &layout,
    const LegendStyle &style, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(LEGEND_RULE, 1));
    painter.drawLine(QPointF(strip.left() + style.padding_x, strip.top() + 0.5),
        QPointF(strip.right() - style.padding_x, strip.top() + 0.5));
    painter.setFont(font);
    const QPointF origin = strip.topLeft() + QPointF(style.padding_x, style.padding_y);
    for (const LegendItem &item : layout.items) {
        const QRectF rect = item.rect.translated(origin);
        if (item.line < 0) {
            painter.setPen(LEGEND_NOTE);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, item.text);
            continue;
        }
        const QColor color(QString::fromLatin1(line_color(item.line)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(rect.left() + style.dot_radius, rect.center().y()),
            style.dot_radius, style.dot_radius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(color);
        painter.drawText(
            rect.adjusted(style.marker(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
    painter.restore();
}

} // namespace

QImage render_aquagram_picture(const DemoAnalysis &analysis, QSize size,
    const ChartTextLookup &texts, std::shared_ptr<const IntervalResult> intervals)
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(PICTURE_DOTS_PER_METER);
    image.setDotsPerMeterY(PICTURE_DOTS_PER_METER);
    image.fill(Qt::white);

    ChartViewState state;
    state.intervals = std::move(intervals);
    state.font_scale = picture_font_scale(size);
    state.chips_over_lines = true;
    const double s = state.font_scale / 100.0;

    const QFont base_font = QGuiApplication::font();
    QFont legend_font = base_font;
    legend_font.setPointSizeF(LEGEND_POINT_SIZE * s);
    const QFontMetricsF metrics(legend_font, &image);
    const LegendStyle style(s);
    const LegendLayout legend
        = layout_legend(analysis, size.width(), size.height() / 2.0, metrics, style, texts);

    QPainter painter(&image);
    const QRectF chart_rect(0, 0, size.width(), size.height() - legend.height);
    paint_aquagram(painter, chart_rect, analysis, state, base_font, Qt::white, texts);
    if (legend.height > 0)
        paint_legend(painter, QRectF(0, chart_rect.bottom(), size.width(), legend.height), legend,
            style, legend_font);
    painter.end();
    return image;
}

} // namespace norvessa
