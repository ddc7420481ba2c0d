#include "chart/aquagram_chart.h"

#include <QMouseEvent>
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
    state_.line_visible.assign(static_cast<size_t>(analysis_.data.rows()), true);
    setMinimumSize(560, 460);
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
    update();
}

void DemoAquagramChart::set_text_lookup(ChartTextLookup texts)
{
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    setToolTip(texts_("chart_tooltip",
        QStringLiteral("Use the mouse wheel to zoom. Drag to pan when zoomed in.")));
    update();
}

void DemoAquagramChart::zoom_in()
{
    set_zoom(std::min(CHART_MAX_ZOOM, state_.zoom + CHART_ZOOM_STEP));
}

void DemoAquagramChart::zoom_out()
{
    set_zoom(std::max(CHART_MIN_ZOOM, state_.zoom - CHART_ZOOM_STEP));
}

void DemoAquagramChart::set_zoom(double zoom)
{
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
    state_.hover = hover;
    update();
}

void DemoAquagramChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint_aquagram(painter, QRectF(rect()), analysis_, state_, font(), background_color_, texts_);
}

void DemoAquagramChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || state_.zoom <= 1.0) {
        QWidget::mousePressEvent(event);
        return;
    }
    pan_anchor_ = event->position();
    pan_start_ = state_.pan_offset;
    grabMouse();
    update_cursor();
    event->accept();
}

void DemoAquagramChart::mouseMoveEvent(QMouseEvent *event)
{
    if (pan_anchor_) {
        const QPointF wanted = pan_start_ + (event->position() - *pan_anchor_);
        state_.pan_offset
            = chart_bounded_pan(wanted, QSizeF(size()), state_.font_scale, state_.zoom);
        update();
        event->accept();
        return;
    }
    set_hover(chart_hover_at(QRectF(rect()), analysis_, state_, event->position()));
    QWidget::mouseMoveEvent(event);
}

void DemoAquagramChart::mouseReleaseEvent(QMouseEvent *event)
{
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
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->pixelDelta().y();
    if (delta > 0)
        zoom_in();
    else if (delta < 0)
        zoom_out();
    event->accept();
}

void DemoAquagramChart::leaveEvent(QEvent *event)
{
    state_.hover.reset();
    update();
    QWidget::leaveEvent(event);
}

} // namespace norvessa
