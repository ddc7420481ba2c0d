/*
 * Shows an aquagram that can be zoomed, panned and hovered, drawing from two caches. The layout is
 * computed from the data, view state, font and texts; the layer is an image painted from that
 * layout without the hover card. Setters and input handlers change the state, drop the cache it
 * affects and ask for a repaint, and the next use rebuilds what is absent. Dropping the layout
 * therefore drops the layer too, while a hover change keeps both and repaints only the card's
 * area.
 */
#include "chart/aquagram_chart.h"

#include "app/display_ratio.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace norvessa {

DemoAquagramChart::DemoAquagramChart(
    DemoAnalysis analysis, const QColor &background_color, int font_scale, QWidget *parent)
    : QWidget(parent)
    , analysis_(std::move(analysis))
    , background_color_(background_color)
{
    state_.font_scale = accepted_font_scale(font_scale);
    state_.display_ratio = display_ratio();
    state_.line_visible.assign(static_cast<size_t>(analysis_.data.rows()), true);
    setMinimumSize(560, 460);
    // Without tracking, move events would arrive only while a button is held, and hovering needs
    // them at other times too.
    setMouseTracking(true);
    set_text_lookup(english_chart_text);
    update_cursor();
}

bool DemoAquagramChart::is_line_visible(int line) const
{
    return line >= 0 && static_cast<size_t>(line) < state_.line_visible.size()
        && state_.line_visible[static_cast<size_t>(line)];
}

void DemoAquagramChart::set_font_scale(int percent)
{
    state_.font_scale = accepted_font_scale(percent);
    invalidate_layout();
    update();
}

void DemoAquagramChart::set_line_visible(int line, bool visible)
{
    if (line < 0 || static_cast<size_t>(line) >= state_.line_visible.size())
        return;
    state_.line_visible[static_cast<size_t>(line)] = visible;
    // A card for a line that has just been hidden would describe something no longer drawn.
    if (!visible && state_.hover && state_.hover->line == line)
        state_.hover.reset();
    // The layout is kept, so hiding a line does not move the others; only the image is painted
    // again.
    invalidate_layer();
    update();
}

void DemoAquagramChart::set_intervals(std::shared_ptr<const IntervalResult> intervals)
{
    state_.intervals = std::move(intervals);
    // The scale covers the bands, so every point moves.
    invalidate_layout();
    update();
    // The accessible name contains the interval of the hovered point, so it is renewed although
    // the hover itself is unchanged.
    name_hovered_point();
}

void DemoAquagramChart::set_text_lookup(ChartTextLookup texts)
{
    // An empty lookup is replaced by the English one, because texts_ is called without a check
    // elsewhere.
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    setToolTip(texts_("chart_tooltip",
        QStringLiteral("Use the mouse wheel to zoom. Drag to pan when zoomed in.")));
    invalidate_layout();
    update();
}

void DemoAquagramChart::zoom_in()
{
    // The limits are applied here and in zoom_out(); set_zoom() takes the value as given.
    set_zoom(std::min(CHART_MAX_ZOOM, state_.zoom + CHART_ZOOM_STEP));
}

void DemoAquagramChart::zoom_out()
{
    set_zoom(std::max(CHART_MIN_ZOOM, state_.zoom - CHART_ZOOM_STEP));
}

void DemoAquagramChart::set_zoom(double zoom)
{
    // At a limit the clamped value equals the current zoom, so further wheel steps neither repaint
    // nor emit zoom_changed.
    if (std::abs(zoom - state_.zoom) < 1e-12)
        return;
    state_.zoom = zoom;
    if (state_.zoom <= 1.0) {
        state_.pan_offset = QPointF(0, 0);
        // Wheeling back to 100 % in the middle of a drag ends it: nothing pans at that zoom.
        if (pan_anchor_) {
            pan_anchor_.reset();
            releaseMouse();
        }
    }
    update_cursor();
    invalidate_layout();
    update();
    Q_EMIT zoom_changed(state_.zoom);
}

void DemoAquagramChart::update_cursor()
{
    if (pan_anchor_)
        setCursor(Qt::ClosedHandCursor);
    else if (state_.zoom > 1.0)
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void DemoAquagramChart::set_hover(std::optional<ChartHover> hover)
{
    if (hover == state_.hover)
        return;
    // The old card's area must be taken before the hover changes, as it is computed from the
    // state. Both areas are then repainted: the first to erase the old card, the second to show
    // the new one.
    const QRect before = hover_card_area();
    state_.hover = hover;
    update(before);
    update(hover_card_area());
    name_hovered_point();
}

void DemoAquagramChart::name_hovered_point()
{
    // A screen reader hears what the card shows: line, coordinate, value and interval.
    if (!state_.hover) {
        setAccessibleName(QString());
        return;
    }
    QStringList parts { analysis_.group_names.value(state_.hover->line),
        chart_hover_detail(analysis_, *state_.hover, texts_) };
    if (const QString interval = chart_hover_interval(state_, *state_.hover, texts_);
        !interval.isEmpty())
        parts << interval;
    setAccessibleName(parts.join(QStringLiteral(" \u00b7 ")));
}

void DemoAquagramChart::invalidate_layout()
{
    layout_.reset();
    invalidate_layer();
}

void DemoAquagramChart::invalidate_layer()
{
    layer_valid_ = false;
}

const ChartLayout &DemoAquagramChart::layout()
{
    if (!layout_)
        layout_ = chart_layout(QRectF(rect()), analysis_, state_, font(), texts_, this);
    return *layout_;
}

const QImage &DemoAquagramChart::layer()
{
    const qreal ratio = devicePixelRatioF();
    // The image is held in device pixels: a 560 × 460 widget at a ratio of 1.5 needs 840 × 690. A
    // move to a screen with another ratio thus rebuilds it without an explicit invalidation.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!layer_valid_ || layer_.size() != pixels || layer_.devicePixelRatio() != ratio) {
        if (layer_.size() != pixels)
            layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
        // The hover is cleared in a copy, so the cached image stays valid while the pointer moves
        // from point to point.
        ChartViewState at_rest = state_;
        at_rest.hover.reset();
        paint_aquagram_layer(
            layer_, analysis_, layout(), at_rest, font(), background_color_, texts_);
        layer_valid_ = true;
    }
    return layer_;
}

QRect DemoAquagramChart::hover_card_area()
{
    const QRectF card
        = chart_hover_card_area(QRectF(rect()), analysis_, layout(), state_, font(), this, texts_);
    // The antialiased rim of the card reaches into the pixels around it.
    return card.isEmpty() ? QRect() : card.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void DemoAquagramChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QImage &image = layer();
    const qreal ratio = image.devicePixelRatio();
    for (const QRect &area : event->region()) {
        // The source rectangle counts image pixels, the target widget coordinates: at a ratio of
        // 2, an area starting at (10, 20) is read from (20, 40).
        const QRectF source(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
        painter.drawImage(QRectF(area), image, source);
    }
    paint_aquagram_hover_card(painter, QRectF(rect()), analysis_, layout(), state_, font(), texts_);
}

void DemoAquagramChart::resizeEvent(QResizeEvent *event)
{
    invalidate_layout();
    QWidget::resizeEvent(event);
}

void DemoAquagramChart::changeEvent(QEvent *event)
{
    // The labels and card are drawn in the widget's own font, which follows the language; the
    // labels' room, and so the radius, follows it too.
    if (event->type() == QEvent::FontChange)
        invalidate_layout();
    QWidget::changeEvent(event);
}

void DemoAquagramChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || state_.zoom <= 1.0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press position and the pan at that moment stay fixed for the whole drag; every move is
    // measured from them.
    pan_anchor_ = event->position();
    pan_start_ = state_.pan_offset;
    grabMouse();
    update_cursor();
    event->accept();
}

void DemoAquagramChart::mouseMoveEvent(QMouseEvent *event)
{
    if (pan_anchor_) {
        // With a starting pan of 5, a press at x = 100 and the pointer now at 130, the wanted pan
        // is 35 before bounding. Nothing accumulates between moves, so a pan held at its bound
        // follows the pointer again once that comes back within range.
        const QPointF wanted = pan_start_ + (event->position() - *pan_anchor_);
        state_.pan_offset
            = chart_bounded_pan(wanted, QSizeF(size()), chart_text_percent(state_), state_.zoom);
        invalidate_layout();
        update();
        event->accept();
        return;
    }
    set_hover(chart_hover_in(layout(), state_, event->position()));
    QWidget::mouseMoveEvent(event);
}

void DemoAquagramChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button ends a drag; releasing another one leaves the pan and the mouse grab in
    // place.
    if (event->button() == Qt::LeftButton && pan_anchor_) {
        pan_anchor_.reset();
        releaseMouse();
        update_cursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DemoAquagramChart::wheelEvent(QWheelEvent *event)
{
    // Some devices report only pixel distances, hence the fallback. Just the sign counts: one
    // event is one zoom step, however large its delta.
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->pixelDelta().y();
    if (delta > 0)
        zoom_in();
    else if (delta < 0)
        zoom_out();
    // Accepted even when the zoom is at its limit, so that a parent widget does not scroll
    // instead.
    event->accept();
}

void DemoAquagramChart::leaveEvent(QEvent *event)
{
    set_hover(std::nullopt);
    QWidget::leaveEvent(event);
}

} // namespace norvessa
