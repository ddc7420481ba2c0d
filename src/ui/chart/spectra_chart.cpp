/*
 * Shows spectra as lines over a wavelength axis that can be zoomed with the wheel and dragged,
 * with a card for the point under the pointer. Painting is cached in two stages: lines_ holds only
 * the curves, drawn through drawing_ while other work goes on, and layer_ holds the finished chart
 * without the card. Changes to data, texts or size go through invalidate(), which drops both
 * stages, whereas a new view only outdates the layer. During a drag or wheel turn the old curves
 * are stretched to the new view, until settle_timer_ runs out and finish_interaction() has them
 * drawn exactly.
 */
#include "chart/spectra_chart.h"

#include "app/display_ratio.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace norvessa {

// Changes the span around `anchor`, which keeps its relative place in the view until the grid's
// edge pushes back. View 400 to 700, anchor 500 and factor 2: the span becomes 150, the share is
// 1/3, and the result is 450 to 600.
SpectraView zoomed_view(const SpectraView &view, double anchor, double factor, double grid_low,
    double grid_high, double min_span)
{
    const double full = grid_high - grid_low;
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires,
    // when the whole grid is narrower than min_span.
    double span = std::clamp((view.high - view.low) / factor, std::min(min_span, full), full);
    const double share = view.high > view.low ? (anchor - view.low) / (view.high - view.low) : 0.5;
    SpectraView zoomed { anchor - share * span, anchor - share * span + span };
    return panned_view(zoomed, 0.0, grid_low, grid_high);
}

// Moves the view and stops it at the grid's edge without narrowing it: on a grid of 400 to 700,
// moving 500 to 600 by 150 gives 600 to 700. A view wider than the grid is cut to the grid.
SpectraView panned_view(const SpectraView &view, double delta, double grid_low, double grid_high)
{
    const double span = std::min(view.high - view.low, grid_high - grid_low);
    double low = std::clamp(view.low + delta, grid_low, grid_high - span);
    return { low, low + span };
}

SpectraChart::SpectraChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("demoSpectraChart"));
    setMinimumSize(560, 360);
    // Without tracking, moves would arrive only while a button is held, and hovering would show no
    // card.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    settle_timer_ = new QTimer(this);
    // Each move or wheel turn restarts the timer, so it fires once, after the last of them.
    settle_timer_->setSingleShot(true);
    settle_timer_->setInterval(SETTLE_MS);
    connect(settle_timer_, &QTimer::timeout, this, [this] { finish_interaction(); });
    set_text_lookup(english_chart_text);
}

// Ends the preview. Only the layer is dropped: the next paint compares lines_view_ with view_ and
// redraws the curves just when they belong to another view.
void SpectraChart::finish_interaction()
{
    settle_timer_->stop();
    if (!previewing_)
        return;
    previewing_ = false;
    layer_valid_ = false;
    update();
}

void SpectraChart::set_data(SpectraChartData data)
{
    data_ = std::move(data);
    // New data starts with every line shown and the full range in view; replace_data() is the way
    // to keep both.
    visible_.assign(data_.lines.size(), true);
    hover_.reset();
    view_ = full_view();
    invalidate();
    Q_EMIT view_changed();
}

// Keeps the view and the hidden lines when the numbers of lines and wavelengths are unchanged;
// otherwise visible_ would no longer match the lines, so it starts over with set_data().
void SpectraChart::replace_data(SpectraChartData data)
{
    if (data.lines.size() != data_.lines.size() || data.wavelengths.size() != data_.wavelengths.size()) {
        set_data(std::move(data));
        return;
    }
    data_ = std::move(data);
    // The hover holds indices into the old data, and its scan may not exist in the new one.
    hover_.reset();
    invalidate();
}

void SpectraChart::clear()
{
    set_data({});
}

bool SpectraChart::is_line_visible(int line) const
{
    return line >= 0 && size_t(line) < visible_.size() && visible_[size_t(line)];
}

void SpectraChart::set_line_visible(int line, bool visible)
{
    if (line < 0 || size_t(line) >= visible_.size())
        return;
    visible_[size_t(line)] = visible;
    if (!visible && hover_ && hover_->line == line)
        hover_.reset();
    invalidate();
}

void SpectraChart::set_spread_shown(bool shown)
{
    spread_shown_ = shown;
    invalidate();
}

void SpectraChart::set_intervals_shown(bool shown)
{
    intervals_shown_ = shown;
    invalidate();
}

void SpectraChart::set_interval(int line, Vector lower, Vector upper)
{
    if (line < 0 || size_t(line) >= data_.lines.size())
        return;
    data_.lines[size_t(line)].lower = std::move(lower);
    data_.lines[size_t(line)].upper = std::move(upper);
    invalidate();
}

void SpectraChart::set_spread(int line, Vector spread)
{
    if (line < 0 || size_t(line) >= data_.lines.size())
        return;
    data_.lines[size_t(line)].spread = std::move(spread);
    invalidate();
}

void SpectraChart::set_font_scale(int percent)
{
    font_scale_ = accepted_font_scale(percent);
    invalidate();
}

void SpectraChart::set_text_lookup(ChartTextLookup texts)
{
    // An empty lookup falls back to the English texts, so texts_ can be called without a check.
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    // The wheel hint is the dialog's note: a tool tip would cover the hover card.
    setAccessibleName(texts_("spectra_chart_accessible", QStringLiteral("Spectra chart")));
    invalidate();
}

SpectraView SpectraChart::full_view() const
{
    const Vector &w = data_.wavelengths;
    if (w.size() < 2)
        return {};
    return { w[0], w[w.size() - 1] };
}

double SpectraChart::min_span() const
{
    const Vector &w = data_.wavelengths;
    if (w.size() < 2)
        return 1.0;
    // A few grid steps stay in view however far one zooms.
    return 4.0 * (w[w.size() - 1] - w[0]) / double(w.size() - 1);
}

// The way a view changes outside set_data(). A view that ends up equal to the current one causes
// neither a repaint nor a signal.
void SpectraChart::set_view(const SpectraView &view)
{
    const SpectraView full = full_view();
    // Factor 1 anchored at the low end zooms nothing; it only applies the limits on span and
    // position.
    SpectraView held = zoomed_view(view, view.low, 1.0, full.low, full.high, min_span());
    if (held == view_)
        return;
    view_ = held;
    // The pointer is now over another wavelength, so the old card would be out of place.
    hover_.reset();
    // The lines of another view stay until they are drawn for this one.
    layer_valid_ = false;
    update();
    Q_EMIT view_changed();
}

void SpectraChart::reset_view()
{
    set_view(full_view());
}

// Gathers what the painting and measuring functions need. The scene points to data_ and visible_
// instead of owning them, so it is built anew for each use and must not outlive a change to them.
SpectraScene SpectraChart::scene() const
{
    SpectraScene scene { &data_, &visible_, spread_shown_, font_scale_, view_, value_range(),
        QSizeF(width(), height()), font(), texts_, intervals_shown_, display_ratio() };
    // Worked out once for the size, the texts and the data: they do not move with the view.
    if (!margins_)
        margins_ = spectra_margins(scene, const_cast<SpectraChart *>(this));
    scene.margins = margins_;
    return scene;
}

QRectF SpectraChart::plot_rect() const
{
    return scene().plot();
}

double SpectraChart::x_of(double wavelength) const
{
    return scene().x_of(wavelength);
}

double SpectraChart::wavelength_at(double x) const
{
    const QRectF plot = plot_rect();
    // Linear across the plot: with the plot from x = 60, 600 px wide and showing 400 to 700, x =
    // 260 gives 500. Positions beside the plot give values outside the view.
    return view_.low + (x - plot.left()) / plot.width() * (view_.high - view_.low);
}

// Kept until invalidate(). Visibility is not passed on, so hiding a line leaves the value axis as
// it is.
std::pair<double, double> SpectraChart::value_range() const
{
    if (!range_)
        range_ = spectra_value_range(data_, spread_shown_, intervals_shown_);
    return *range_;
}


double SpectraChart::y_of(double value) const
{
    return scene().y_of(value);
}

// Finds the grid wavelength nearest to the pointer, then the curve nearest to it in height at that
// wavelength. Coordinate markers compete with the curves inside the plot and are the sole
// candidates above it.
std::optional<SpectraHover> SpectraChart::hover_at(const QPointF &pos) const
{
    const Vector &w = data_.wavelengths;
    // The plot and the coordinate labels above it.
    const QRectF plot_area = plot_rect();
    const QRectF area(plot_area.left(), 0, plot_area.width(), plot_area.bottom());
    if (data_.lines.empty() || w.size() < 2 || !area.contains(pos))
        return std::nullopt;
    const double nm = wavelength_at(pos.x());
    const double *begin = w.data();
    const double *end = begin + w.size();
    // lower_bound gives the first wavelength not below nm, or the end, which is held to the last
    // index. The step back picks the nearer neighbor: between 400 and 410, 404 finds 410 first and
    // then goes to 400. A tie goes to the lower one.
    const double *at = std::lower_bound(begin, end, nm);
    int index = int(std::min<std::ptrdiff_t>(at - begin, w.size() - 1));
    if (index > 0 && std::abs(w[index - 1] - nm) <= std::abs(w[index] - nm))
        --index;
    const QRectF plot = plot_rect();
    // A coordinate marker: its label above the plot, or its dashed line where no line is near.
    const std::vector<double> channels = spectra_marker_channels(w);
    std::optional<SpectraHover> marker;
    double marker_distance = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < channels.size(); ++k) {
        const double distance = std::abs(x_of(channels[k]) - pos.x());
        if (distance < marker_distance) {
            marker_distance = distance;
            const double *found = std::lower_bound(begin, end, channels[k]);
            marker = SpectraHover { 0, int(found - begin), -1, int(k) };
        }
    }
    // Above the plot there are only labels, and one counts within 6 px to either side.
    if (pos.y() < plot.top())
        return marker && marker_distance <= 6.0 ? marker : std::nullopt;
    std::optional<SpectraHover> best;
    double best_distance = std::numeric_limits<double>::infinity();
    const auto [low, high] = value_range();
    const auto consider = [&](const Vector &values, int line, int scan) {
        const double v = values[index];
        const double y = plot.bottom() - (v - low) / (high - low) * plot.height();
        const double distance = std::abs(y - pos.y());
        // Values that are not finite, such as gaps, never become the nearest. The strict
        // comparison lets the earlier candidate win a tie, so a line goes before a scan.
        if (std::isfinite(distance) && distance < best_distance) {
            best_distance = distance;
            best = SpectraHover { line, index, scan, -1 };
        }
    };
    for (size_t line = 0; line < data_.lines.size(); ++line)
        if (visible_[line])
            consider(data_.lines[line].values, int(line), -1);
    // A scan only when it is nearer than every line: the means stay easy to reach.
    for (size_t k = 0; k < data_.scans.size(); ++k) {
        const SpectraChartScan &scan = data_.scans[k];
        // Scans of hidden lines are passed over, and so are those of another length, as `index`
        // could lie outside them.
        if (is_line_visible(scan.line) && scan.values.size() == w.size())
            consider(scan.values, scan.line, int(k));
    }
    // The marker wins within 3 px if no curve is within 8 px: with the marker 2 px away, a curve
    // at 12 px loses to it and one at 5 px does not. The negated test also holds for the infinite
    // distance left when no curve was found.
    if (marker && marker_distance <= 3.0 && !(best_distance <= 8.0))
        return marker;
    return best;
}

std::vector<SpectraText> SpectraChart::texts() const
{
    return spectra_texts(scene(), const_cast<SpectraChart *>(this));
}

QString SpectraChart::hover_detail(const SpectraHover &hover) const
{
    return spectra_hover_detail(scene(), hover);
}

QRectF SpectraChart::hover_card_area(const SpectraHover &hover) const
{
    return spectra_hover_card_area(scene(), hover, const_cast<SpectraChart *>(this), QRectF(rect()));
}

// For changes that may affect anything drawn, including the value range and the margins. Panning
// and zooming must not come here, or there would be no old curves to stretch as a preview.
void SpectraChart::invalidate()
{
    drawing_for_ = {}; // a drawing under way is of what was; the next one waits for it
    layer_valid_ = false;
    lines_valid_ = false;
    range_.reset();
    margins_.reset();
    update();
}

void SpectraChart::set_hover(std::optional<SpectraHover> hover)
{
    // Most moves stay on the same point and need no repaint.
    if (hover == hover_)
        return;
    hover_ = hover;
    update();
}

// Tells whether lines_ cannot serve this paint. Size and ratio have to match in device pixels;
// another view is accepted only during a preview, and not when `exact` is asked for.
bool SpectraChart::lines_outdated(qreal ratio, const QRectF &plot, bool exact) const
{
    const QSize size(int(std::lround(plot.width() * ratio)), int(std::lround(plot.height() * ratio)));
    const bool cached = lines_valid_ && lines_.devicePixelRatio() == ratio && lines_.size() == size;
    return !(cached && (lines_view_ == view_ || (previewing_ && !exact)));
}

void SpectraChart::start_lines(qreal ratio, const QRectF &plot) const
{
    // The points buffer is the running drawing's until it ends.
    drawing_.discard();
    lines_valid_ = false;
    // Moved out so that lines_ holds no second reference; with one, isDetached() would be false
    // and the pixels could not be used again.
    QImage reuse = std::move(lines_);
    lines_ = QImage();
    const int width = int(std::lround(plot.width() * ratio));
    const int height = int(std::lround(plot.height() * ratio));
    if (width <= 0 || height <= 0 || data_.wavelengths.size() < 2)
        return;
    // The last drawing's pixels, when nothing else holds them: a fresh image of this size costs
    // its pages mapped anew on every redraw.
    QImage image = reuse.size() == QSize(width, height)
            && reuse.format() == QImage::Format_ARGB32_Premultiplied && reuse.isDetached()
        ? std::move(reuse)
        : QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    reuse = QImage();
    // The curves are laid out in device pixels, and the widths are scaled by the ratio below; a
    // ratio left from the last use would not fit that.
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);

    std::vector<OpenLine> scans;
    std::vector<OpenLine> lines = spectra_open_lines(scene(), width, height, line_points_, &scans);
    drawing_.start(std::move(image), std::move(lines), LINE_WIDTH * ratio, std::move(scans),
        SCAN_WIDTH * ratio);
    // Records what the drawing is for, so that paint_layer() can tell whether it may take the
    // result or has to start another.
    drawing_for_ = { ratio, plot, view_ };
}

// Paints the chart without the hover card, in the order background, curves, overlay. `exact` rules
// out stretched curves from a preview.
void SpectraChart::paint_layer(QImage &image, bool exact) const
{
    const SpectraScene drawn = scene();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!drawn.drawable()) {
        paint_spectra_below_lines(painter, drawn);
        return;
    }
    // Lines to draw anew are drawn while the rest of the layer is painted below them.
    const QRectF plot = drawn.plot();
    const qreal ratio = image.devicePixelRatio();
    const bool redraw = lines_outdated(ratio, plot, exact);
    // A drawing already started for the same ratio, plot and view, as showEvent() does, is used
    // rather than begun again.
    if (redraw && !(drawing_.active() && drawing_for_ == DrawingFor { ratio, plot, view_ }))
        start_lines(ratio, plot);
    paint_spectra_below_lines(painter, drawn);
    if (redraw) {
        lines_ = drawing_.take();
        lines_view_ = view_;
        lines_valid_ = !lines_.isNull();
        // The drawing was made at ratio 1; lines_outdated() compares this ratio, so without it the
        // curves would count as outdated on a scaled display.
        if (lines_valid_)
            lines_.setDevicePixelRatio(ratio);
    }
    // While the wheel turns or the drag goes on, the lines drawn for the last view are
    // stretched and moved to this one; they are drawn anew once the interaction pauses.
    if (lines_valid_ || !redraw)
        paint_spectra_lines(painter, drawn, lines_, lines_view_);
    paint_spectra_above_lines(painter, drawn);
}


// Shares lines_ with the screen, so a picture at another ratio makes the next repaint of the layer
// draw its curves anew.
QImage SpectraChart::picture(qreal device_pixel_ratio) const
{
    return layer_image(device_pixel_ratio, true);
}

QImage SpectraChart::layer_image(qreal device_pixel_ratio, bool exact) const
{
    QImage image(QSize(width(), height()) * device_pixel_ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_pixel_ratio);
    paint_layer(image, exact);
    return image;
}

void SpectraChart::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (!layer_valid_ || layer_.size() != size() * ratio || layer_.devicePixelRatio() != ratio) {
        // Painted over in place where it can be: the canvas covers the whole of it first.
        if (layer_.size() == size() * ratio && layer_.devicePixelRatio() == ratio
            && layer_.isDetached())
            paint_layer(layer_, false);
        else
            layer_ = layer_image(ratio, false);
        layer_valid_ = true;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer_);
    // Painted over the cached layer, so a hover change needs only update().
    if (hover_)
        paint_spectra_hover_card(painter, scene(), *hover_, this, QRectF(rect()));
}

void SpectraChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !is_empty()) {
        drag_anchor_ = event->position();
        // The drag is measured from this view, not from the last move.
        drag_start_view_ = view_;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void SpectraChart::mouseMoveEvent(QMouseEvent *event)
{
    if (drag_anchor_) {
        // A view of 300 over 600 px gives 0.5 per pixel, so dragging 40 px to the right moves the
        // view down by 20.
        const double nm_per_px = (view_.high - view_.low) / std::max(1.0, plot_rect().width());
        const SpectraView full = full_view();
        previewing_ = true;
        settle_timer_->start();
        // Starting from drag_start_view_ each time keeps rounding and stops at the edge from
        // adding up: with the pointer back at the anchor, the view is back too.
        set_view(panned_view(drag_start_view_, -(event->position().x() - drag_anchor_->x()) * nm_per_px,
            full.low, full.high));
        return;
    }
    set_hover(hover_at(event->position()));
}

void SpectraChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && drag_anchor_) {
        drag_anchor_.reset();
        unsetCursor();
        // The moves of the drag dropped the hover, so it is looked up again. The exact curves
        // still wait for the settle timer.
        set_hover(hover_at(event->position()));
    }
    QWidget::mouseReleaseEvent(event);
}

void SpectraChart::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || is_empty()) {
        // Left to the parent, which may want to scroll.
        event->ignore();
        return;
    }
    const double anchor = wavelength_at(event->position().x());
    const SpectraView full = full_view();
    previewing_ = true;
    settle_timer_->start();
    // A pointer beside the plot zooms about the nearer edge. A usual wheel notch is 120, so it
    // zooms by one ZOOM_STEP, and a touchpad's delta of 60 by its square root.
    set_view(zoomed_view(view_, std::clamp(anchor, view_.low, view_.high),
        std::pow(ZOOM_STEP, delta / 120.0), full.low, full.high, min_span()));
    // Comes after set_view(), which clears the hover when the view changes.
    set_hover(hover_at(event->position()));
    event->accept();
}

void SpectraChart::leaveEvent(QEvent *event)
{
    set_hover(std::nullopt);
    QWidget::leaveEvent(event);
}

void SpectraChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The lines take longest; they are drawn while the rest of the window opens and paints.
    const qreal ratio = devicePixelRatioF();
    const QRectF plot = plot_rect();
    // Skipped when a matching drawing is under way or lines_ still serves, as when the chart is
    // shown again unchanged. A resize before the first paint clears drawing_for_, and the drawing
    // is then replaced.
    if (!is_empty() && plot.width() > 0 && plot.height() > 0
        && !(drawing_.active() && drawing_for_ == DrawingFor { ratio, plot, view_ })
        && lines_outdated(ratio, plot, false))
        start_lines(ratio, plot);
}

void SpectraChart::resizeEvent(QResizeEvent *event)
{
    // The margins and the curves are worked out for one size, so neither can be kept.
    invalidate();
    QWidget::resizeEvent(event);
}

void SpectraChart::changeEvent(QEvent *event)
{
    // The texts are drawn in the widget's font, which follows the language; so is their room.
    if (event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

} // namespace norvessa
