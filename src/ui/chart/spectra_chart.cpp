/*
 * Paints spectra as lines over a zoomable wavelength axis and answers the mouse. Painting has
 * three levels: an image of the lines alone, a layer holding everything but the hover card, and
 * the widget, which gets the layer and then the card. Changes to data, size, font or visibility go
 * through invalidate(), which drops both images and the value range; a new view drops the layer
 * only, so the old lines can be stretched while a wheel or drag goes on. The settle timer then
 * ends that preview, and the next paint draws the lines for the view reached.
 */
#include "chart/spectra_chart.h"

#include "chart/chart_tasks.h"
#include "chart/spectra_lines.h"
#include "model/wamacs.h"
#include "util/number_format.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace norvessa {

namespace {

// The chart keeps the white canvas of the aquagram panel in every theme: the line colours are
// chosen for it.
const QColor CANVAS(0xff, 0xff, 0xff);
const QColor TEXT(0x1e, 0x1e, 0x1e);
const QColor MUTED(0x5a, 0x66, 0x75);
const QColor GRID(0xe3, 0xe8, 0xee);
const QColor AXIS(0x8b, 0x99, 0xa8);
const QColor MARKER(0x6b, 0x7a, 0x8c);
// The last number is the alpha: 22 of 255 leaves about nine tenths of the canvas showing through.
const QColor SNV_SHADE(0x00, 0x70, 0xc0, 22);
constexpr int SPREAD_ALPHA = 46;

// Factor for every margin, font and offset in the chart. It never falls below 1, so a percentage
// under 100 leaves the layout at its normal size, while 150, if accepted, gives 1.5.
double scale_of(int font_scale)
{
    return std::max(1.0, accepted_font_scale(font_scale) / 100.0);
}

// Smallest step of 1, 2, 5 or 10 times a power of ten that is not below span / max_count. A span
// of 800 with 7 steps gives raw 114.3 and power 100; 100 is too small, so the step is 200. The
// span must be positive, as its logarithm is taken.
double nice_step(double span, int max_count)
{
    const double raw = span / std::max(1, max_count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : { 1.0, 2.0, 5.0, 10.0 })
        if (factor * power >= raw)
            return factor * power;
    // Reached only if rounding in the logarithm leaves even the factor 10 a hair under raw.
    return 10.0 * power;
}

} // namespace

std::vector<double> spectra_ticks(double low, double high, int max_count)
{
    std::vector<double> ticks;
    // Written as a negation so that NaN bounds are refused along with empty and reversed ranges.
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high))
        return ticks;
    const double step = nice_step(high - low, max_count);
    // Each tick is a whole multiple of the step rather than a running sum, so errors do not build
    // up. The tolerance of a billionth of a step keeps ticks that lie on either end: 1300 to 1600
    // with step 100 gives 1300, 1400, 1500 and 1600.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1.0)
        ticks.push_back(std::abs(k * step) < step * 1e-9 ? 0.0 : k * step);
    return ticks;
}

SpectraView zoomed_view(const SpectraView &view, double anchor, double factor, double grid_low,
    double grid_high, double min_span)
{
    const double full = grid_high - grid_low;
    // std::clamp needs its lower bound not above its upper one, hence the inner minimum for a grid
    // narrower than min_span.
    double span = std::clamp((view.high - view.low) / factor, std::min(min_span, full), full);
    const double share = view.high > view.low ? (anchor - view.low) / (view.high - view.low) : 0.5;
    SpectraView zoomed { anchor - share * span, anchor - share * span + span };
    return panned_view(zoomed, 0.0, grid_low, grid_high);
}

// Stops at the grid ends without narrowing the view: 1400 to 1500 moved by 250 in a grid of 1300
// to 1600 becomes 1500 to 1600. Capping the span first keeps the upper limit for the low end from
// falling below grid_low.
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
    // Without tracking, Qt sends move events only while a button is held, and the hover card would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    settle_timer_ = new QTimer(this);
    // Each wheel step or drag move restarts the timer, so it fires once, after the last of them.
    settle_timer_->setSingleShot(true);
    settle_timer_->setInterval(SETTLE_MS);
    connect(settle_timer_, &QTimer::timeout, this, [this] { finish_interaction(); });
    set_text_lookup(english_chart_text);
}

// Drops the layer but not the lines image. The next paint compares that image's view with the
// current one and draws anew only if they differ, so a drag that ends where it began costs no new
// lines.
void SpectraChart::finish_interaction()
{
    settle_timer_->stop();
    if (!previewing_)
        return;
    previewing_ = false;
    layer_valid_ = false;
    update();
}

// Visibility flags run parallel to the lines and are rebuilt with them, all shown. The view is
// assigned directly instead of through set_view(), so view_changed() is emitted even when the new
// grid spans the same range; it comes last, when the new state is complete.
void SpectraChart::set_data(SpectraChartData data)
{
    data_ = std::move(data);
    visible_.assign(data_.lines.size(), true);
    hover_.reset();
    view_ = full_view();
    invalidate();
    Q_EMIT view_changed();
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
    // Otherwise the card would go on naming a line that is no longer drawn.
    if (!visible && hover_ && hover_->line == line)
        hover_.reset();
    invalidate();
}

// Needs a full invalidate, as the spread widens the value range and so moves every line
// vertically.
void SpectraChart::set_spread_shown(bool shown)
{
    spread_shown_ = shown;
    invalidate();
}

// The length is not checked here; a spread that does not match its line's values is passed over by
// both the value range and the band.
void SpectraChart::set_spread(int line, Vector spread)
{
    if (line < 0 || size_t(line) >= data_.lines.size())
        return;
    data_.lines[size_t(line)].spread = std::move(spread);
    invalidate();
}

void SpectraChart::set_font_scale(int percent)
{
    // The margins grow with the font, so the plot changes size and the lines image has to be
    // redrawn with it.
    font_scale_ = accepted_font_scale(percent);
    invalidate();
}

void SpectraChart::set_text_lookup(ChartTextLookup texts)
{
    // An empty lookup is replaced by the English one because the painting code calls texts_
    // without testing it.
    texts_ = texts ? std::move(texts) : ChartTextLookup(english_chart_text);
    setToolTip(texts_("spectra_chart_tooltip",
        QStringLiteral("Use the mouse wheel to zoom the wavelength axis. Drag to pan.")));
    invalidate();
}

// With fewer than two wavelengths the default view of 0 to 1 is returned, which keeps the
// divisions by the view's width in x_of() and wavelength_at() defined.
SpectraView SpectraChart::full_view() const
{
    const Vector &w = data_.wavelengths;
    if (w.size() < 2)
        return {};
    return { w[0], w[w.size() - 1] };
}

// Uses the mean grid step: 301 wavelengths from 1300 to 1600 have a step of 1, so the narrowest
// view is 4 nm.
double SpectraChart::min_span() const
{
    const Vector &w = data_.wavelengths;
    if (w.size() < 2)
        return 1.0;
    // A few grid steps stay in view however far one zooms.
    return 4.0 * (w[w.size() - 1] - w[0]) / double(w.size() - 1);
}

void SpectraChart::set_view(const SpectraView &view)
{
    const SpectraView full = full_view();
    // Factor 1 with the anchor at the low end serves purely as a limiter: the low end stays put,
    // the span is held between its bounds, and the result is shifted into the grid.
    SpectraView held = zoomed_view(view, view.low, 1.0, full.low, full.high, min_span());
    // Pushing against a grid end gives the same held view again, and then there is neither a
    // repaint nor a signal.
    if (held == view_)
        return;
    view_ = held;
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

// At normal size a widget of 560 by 360 leaves a plot of 478 by 266. The margins hold the value
// ticks and title on the left, the upright coordinate labels above and the wavelength ticks and
// title below. They are rounded to whole logical pixels.
QRectF SpectraChart::plot_rect() const
{
    const double s = scale_of(font_scale_);
    const QRectF whole(0, 0, width(), height());
    return whole.adjusted(std::round(64 * s), std::round(44 * s), -std::round(18 * s),
        -std::round(50 * s));
}

// Does not clamp: a wavelength outside the view lands outside the plot, and callers clip or skip
// it. wavelength_at() is the inverse.
double SpectraChart::x_of(double wavelength) const
{
    const QRectF plot = plot_rect();
    return plot.left() + (wavelength - view_.low) / (view_.high - view_.low) * plot.width();
}

double SpectraChart::wavelength_at(double x) const
{
    const QRectF plot = plot_rect();
    return view_.low + (x - plot.left()) / plot.width() * (view_.high - view_.low);
}

// Found on first use and kept until invalidate(), since y_of() asks for it at every band point and
// tick.
std::pair<double, double> SpectraChart::value_range() const
{
    if (!range_)
        range_ = compute_value_range();
    return *range_;
}

std::pair<double, double> SpectraChart::compute_value_range() const
{
    double low = std::numeric_limits<double>::infinity();
    // The range starts inverted, so the first finite value sets both ends, and a range still
    // inverted after the loop means that nothing finite was found.
    double high = -low;
    // Every line counts, shown or hidden, so hiding one does not rescale the others.
    for (const SpectraChartLine &line : data_.lines) {
        for (Eigen::Index i = 0; i < line.values.size(); ++i) {
            const double v = line.values[i];
            const double sd = spread_shown_ && line.spread.size() == line.values.size()
                ? line.spread[i]
                : 0.0;
            if (std::isfinite(v - sd) && std::isfinite(v + sd)) {
                low = std::min(low, v - sd);
                high = std::max(high, v + sd);
            }
        }
    }
    if (!(high >= low))
        return { -1.0, 1.0 };
    // A flat range gets one unit on either side, because y_of() divides by its height.
    if (high - low <= 1e-12)
        return { low - 1.0, high + 1.0 };
    // Five percent of air at each end: values from 0 to 2 are shown over -0.1 to 2.1.
    const double pad = (high - low) * 0.05;
    return { low - pad, high + pad };
}

double SpectraChart::y_of(double value) const
{
    const QRectF plot = plot_rect();
    const auto [low, high] = value_range();
    return plot.bottom() - (value - low) / (high - low) * plot.height();
}

// Picks the grid wavelength nearest the pointer, then the visible line nearest in height there,
// however far away it is. Equal distances go to the earlier line. Each line must hold a value for
// every wavelength, as the index is not checked against its values.
std::optional<SpectraHover> SpectraChart::hover_at(const QPointF &pos) const
{
    const Vector &w = data_.wavelengths;
    if (data_.lines.empty() || w.size() < 2 || !plot_rect().contains(pos))
        return std::nullopt;
    const double nm = wavelength_at(pos.x());
    const double *begin = w.data();
    const double *end = begin + w.size();
    const double *at = std::lower_bound(begin, end, nm);
    // A pointer beyond the last wavelength makes lower_bound return the end, which is brought back
    // to the last index.
    int index = int(std::min<std::ptrdiff_t>(at - begin, w.size() - 1));
    // lower_bound gives the neighbour above. With 1300 and 1302 on the grid and the pointer at
    // 1300.5, index 1 is found first and then gives way to 0; a tie also goes to the lower one.
    if (index > 0 && std::abs(w[index - 1] - nm) <= std::abs(w[index] - nm))
        --index;
    std::optional<SpectraHover> best;
    double best_distance = std::numeric_limits<double>::infinity();
    const auto [low, high] = value_range();
    const QRectF plot = plot_rect();
    for (size_t line = 0; line < data_.lines.size(); ++line) {
        if (!visible_[line])
            continue;
        const double v = data_.lines[line].values[index];
        const double y = plot.bottom() - (v - low) / (high - low) * plot.height();
        const double distance = std::abs(y - pos.y());
        if (std::isfinite(distance) && distance < best_distance) {
            best_distance = distance;
            best = SpectraHover { int(line), index };
        }
    }
    return best;
}

// The placeholders are filled in after the lookup, so a translation may put them in any order. The
// hover must refer to the current data.
QString SpectraChart::hover_detail(const SpectraHover &hover) const
{
    QString text = texts_("spectra_hover_detail", QStringLiteral("{wavelength} nm \u00b7 y={value}"));
    text.replace(QLatin1String("{wavelength}"),
        format_general(data_.wavelengths[hover.index], 6));
    text.replace(QLatin1String("{value}"),
        format_general(data_.lines[size_t(hover.line)].values[hover.index], 3));
    return text;
}

void SpectraChart::invalidate()
{
    drawing_for_ = {}; // a drawing under way is of what was; the next one waits for it
    layer_valid_ = false;
    lines_valid_ = false;
    range_.reset();
    update();
}

// Leaves the layer valid, so a moving pointer costs one image copy to the widget and one card.
void SpectraChart::set_hover(std::optional<SpectraHover> hover)
{
    if (hover == hover_)
        return;
    hover_ = hover;
    update();
}

// A preview excuses a different view, but not a different size or pixel ratio. The size is rounded
// exactly as in start_lines(); a width of 478 at ratio 1.25 is 598 in both. Rounding them
// differently would make the image look outdated at every paint.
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
    // Moved, not copied: a second reference would make isDetached() false below and rule out
    // reusing the pixels.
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
    // The points below are already in image pixels; paint_layer() sets the real ratio on the
    // finished image.
    image.setDevicePixelRatio(1.0);
    image.fill(Qt::transparent);

    // Device pixels of the plot image, line after line.
    const auto [low, high] = value_range();
    const Eigen::Index n = data_.wavelengths.size();
    const double sx = width / (view_.high - view_.low);
    const double sy = height / (high - low);
    std::vector<int> shown;
    // Lines whose length differs from the grid are left out, because the loop below reads n values
    // from each.
    for (size_t l = 0; l < data_.lines.size(); ++l)
        if (visible_[l] && data_.lines[l].values.size() == n)
            shown.push_back(int(l));
    // A member, because the drawing reads these points after this method has returned. It must not
    // be resized or rewritten while a drawing runs.
    std::vector<QPointF> &points = line_points_;
    points.resize(shown.size() * size_t(n));
    std::vector<double> xs(static_cast<size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i)
        xs[size_t(i)] = (data_.wavelengths[i] - view_.low) * sx;
    std::vector<OpenLine> lines(shown.size());
    // Each line's points are its own arithmetic, so runs of lines go to every core.
    const int threads = std::max(1, QThread::idealThreadCount());
    // Up to four tasks per thread, but no more than there are lines. The integer split covers each
    // line once: ten lines in four tasks end at 2, 5, 7 and 10.
    const int tasks = int(std::min<size_t>(shown.size(), size_t(threads) * 4));
    run_chart_tasks(tasks, threads, [&](int task) {
        const size_t to = shown.size() * size_t(task + 1) / size_t(tasks);
        for (size_t s = shown.size() * size_t(task) / size_t(tasks); s < to; ++s) {
            const SpectraChartLine &line = data_.lines[size_t(shown[s])];
            QPointF *out = points.data() + s * size_t(n);
            for (Eigen::Index i = 0; i < n; ++i)
                out[i] = QPointF(xs[size_t(i)], height - (line.values[i] - low) * sy);
            lines[s] = { out, int(n), qPremultiply(line.color.rgb()) };
        }
    });
    drawing_.start(std::move(image), std::move(lines), LINE_WIDTH * ratio);
    // Lets a later paint recognise this drawing as the one it needs instead of starting it again.
    drawing_for_ = { ratio, plot, view_ };
}

// Paints from back to front: canvas, shading, grid, bands, markers, lines, labels, axes. Though
// const, it replaces the cached lines image when that is outdated.
void SpectraChart::paint_layer(QImage &image, bool exact) const
{
    const double s = scale_of(font_scale_);
    const QRectF plot = plot_rect();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, width(), height()), CANVAS);
    if (data_.wavelengths.size() < 2 || plot.width() <= 0 || plot.height() <= 0)
        return;
    const auto [low, high] = value_range();
    // Lines to draw anew are drawn while the rest of the layer is painted below them.
    const qreal ratio = image.devicePixelRatio();
    const bool redraw = lines_outdated(ratio, plot, exact);
    // showEvent() may already have started this very drawing, in which case it is only collected
    // further down.
    if (redraw && !(drawing_.active() && drawing_for_ == DrawingFor { ratio, plot, view_ }))
        start_lines(ratio, plot);
    const QFont tick_font = chart_font(font(), 7.5 * s, false);
    const QFont title_font = chart_font(font(), 8.5 * s, true);

    // The SNV range, lightly shaded.
    if (data_.snv_span) {
        // No clip is set yet, so the shaded range is cut to the plot by hand; a range wholly out
        // of view ends with right not above left.
        const double left = std::max(plot.left(), x_of(data_.snv_span->first));
        const double right = std::min(plot.right(), x_of(data_.snv_span->second));
        if (right > left)
            painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), SNV_SHADE);
    }

    // Grid and ticks.
    painter.setFont(tick_font);
    // About one tick per 40 scaled pixels of height, and at least two asked for: a plot 266 high
    // asks for 6.
    const std::vector<double> y_ticks
        = spectra_ticks(low, high, std::max(2, int(plot.height() / (40 * s))));
    for (const double tick : y_ticks) {
        const double y = y_of(tick);
        painter.setPen(QPen(GRID, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(TEXT);
        painter.drawText(QRectF(0, y - 10 * s, plot.left() - 6 * s, 20 * s),
            Qt::AlignRight | Qt::AlignVCenter, format_general(tick, 4));
    }
    const std::vector<double> x_ticks
        = spectra_ticks(view_.low, view_.high, std::max(2, int(plot.width() / (70 * s))));
    for (const double tick : x_ticks) {
        const double x = x_of(tick);
        painter.setPen(QPen(AXIS, 1));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4 * s));
        painter.setPen(TEXT);
        painter.drawText(QRectF(x - 40 * s, plot.bottom() + 5 * s, 80 * s, 16 * s),
            Qt::AlignHCenter | Qt::AlignTop, format_general(tick, 6));
    }

    painter.save();
    painter.setClipRect(plot);
    // The spread of the scans, behind the lines.
    if (spread_shown_) {
        painter.setPen(Qt::NoPen);
        for (size_t l = 0; l < data_.lines.size(); ++l) {
            const SpectraChartLine &line = data_.lines[l];
            if (!visible_[l] || line.spread.size() != line.values.size() || line.values.size() < 2)
                continue;
            // One closed outline: along the upper edge from left to right, then back along the
            // lower edge.
            QPolygonF band;
            const Eigen::Index n = line.values.size();
            band.reserve(2 * n);
            for (Eigen::Index i = 0; i < n; ++i)
                band << QPointF(x_of(data_.wavelengths[i]), y_of(line.values[i] + line.spread[i]));
            for (Eigen::Index i = n - 1; i >= 0; --i)
                band << QPointF(x_of(data_.wavelengths[i]), y_of(line.values[i] - line.spread[i]));
            QColor fill = line.color;
            fill.setAlpha(SPREAD_ALPHA);
            painter.setBrush(fill);
            painter.drawPolygon(band);
        }
        painter.setBrush(Qt::NoBrush);
    }
    // The Classic-12 coordinates.
    QPen marker(MARKER, 1, Qt::DashLine);
    painter.setPen(marker);
    for (const WamacsCoordinate &c : CLASSIC_12) {
        const double x = x_of(c.target_nm);
        // Half a pixel of tolerance keeps a coordinate lying exactly on a plot edge from being
        // lost to rounding.
        if (x >= plot.left() - 0.5 && x <= plot.right() + 0.5)
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.restore();

    if (redraw) {
        // Collected only now, so that the lines lie over the bands and markers. A null image
        // leaves lines_valid_ false, and the next paint tries again.
        lines_ = drawing_.take();
        lines_view_ = view_;
        lines_valid_ = !lines_.isNull();
        if (lines_valid_) {
            lines_.setDevicePixelRatio(ratio);
            painter.drawImage(plot.topLeft(), lines_);
        }
    } else if (lines_view_ == view_) {
        painter.drawImage(plot.topLeft(), lines_);
    } else {
        // While the wheel turns or the drag goes on, the lines drawn for the last view are
        // stretched and moved to this one; they are drawn anew once the interaction pauses.
        const double old_span = lines_view_.high - lines_view_.low;
        const double span = view_.high - view_.low;
        painter.save();
        painter.setClipRect(plot);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Lines drawn for 1300 to 1600 and shown at 1400 to 1500 on a plot 478 wide are stretched
        // by 3 and start 478 to the left of it, which puts 1400 on the left edge. Only the
        // horizontal axis is scaled, since the value range does not depend on the view.
        painter.translate(plot.left() + (lines_view_.low - view_.low) / span * plot.width(), plot.top());
        painter.scale(old_span / span, 1.0);
        painter.drawImage(QPointF(0, 0), lines_);
        painter.restore();
    }

    // Coordinate labels above the plot, turned upright so close neighbours stay readable.
    painter.setPen(MUTED);
    painter.setFont(chart_font(font(), 6.5 * s, false));
    for (const WamacsCoordinate &c : CLASSIC_12) {
        const double x = x_of(c.target_nm);
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        painter.save();
        painter.translate(x, plot.top() - 3 * s);
        // After the turn the text's x axis points up, so the label starts just above the plot and
        // reads upwards.
        painter.rotate(-90);
        painter.drawText(QRectF(0, -6 * s, 40 * s, 12 * s), Qt::AlignLeft | Qt::AlignVCenter,
            QString::number(c.target_nm));
        painter.restore();
    }

    // Axes and their titles.
    painter.setPen(QPen(AXIS, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(TEXT);
    painter.setFont(title_font);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 22 * s, plot.width(), 22 * s),
        Qt::AlignHCenter | Qt::AlignVCenter,
        texts_("spectra_axis_wavelength", QStringLiteral("Wavelength (nm)")));
    painter.save();
    painter.translate(12 * s, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -10 * s, plot.height(), 20 * s),
        Qt::AlignHCenter | Qt::AlignVCenter,
        texts_("spectra_axis_value", QStringLiteral("Standardised value")));
    painter.restore();
}

// Drawn on the widget rather than the layer, so it can change without repainting the chart. The
// index is used unchecked; set_data() and set_view() clear the hover before it could go stale.
void SpectraChart::paint_hover_card(QPainter &painter) const
{
    if (!hover_ || size_t(hover_->line) >= data_.lines.size())
        return;
    const double s = scale_of(font_scale_);
    const SpectraChartLine &line = data_.lines[size_t(hover_->line)];
    const QPointF anchor(x_of(data_.wavelengths[hover_->index]), y_of(line.values[hover_->index]));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CANVAS, 1.5));
    painter.setBrush(line.color);
    painter.drawEllipse(anchor, 4.0 * s, 4.0 * s);

    const QFont name_font = chart_font(font(), 9 * s, true);
    const QFont detail_font = chart_font(font(), 7 * s, false);
    const QString detail = hover_detail(*hover_);
    const QSizeF size = chart_hover_card_size(QFontMetricsF(name_font, this).horizontalAdvance(line.name),
        QFontMetricsF(detail_font, this).horizontalAdvance(detail), font_scale_);
    const QRectF card = chart_hover_card_rect(anchor, size, QRectF(rect()));
    painter.setPen(QPen(AXIS, 1));
    painter.setBrush(QColor(255, 255, 255, 245));
    painter.drawRoundedRect(card, 8 * s, 8 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(line.color);
    painter.drawEllipse(QPointF(card.left() + 15 * s, card.top() + 15 * s), 4 * s, 4 * s);
    painter.setPen(TEXT);
    painter.setFont(name_font);
    const QRectF name_rect(card.left() + 25 * s, card.top() + 5 * s, card.width() - 33 * s, 20 * s);
    painter.drawText(name_rect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(name_font, this).elidedText(line.name, Qt::ElideRight, name_rect.width()));
    painter.setPen(MUTED);
    painter.setFont(detail_font);
    painter.drawText(QRectF(card.left() + 11 * s, card.top() + 25 * s, card.width() - 22 * s, 16 * s),
        Qt::AlignLeft | Qt::AlignVCenter, detail);
}

// Exact, so a picture taken in the middle of a drag has true lines instead of stretched ones. At a
// ratio other than the screen's it leaves a lines image that the next layer repaint cannot use.
QImage SpectraChart::picture(qreal device_pixel_ratio) const
{
    return layer_image(device_pixel_ratio, true);
}

QImage SpectraChart::layer_image(qreal device_pixel_ratio, bool exact) const
{
    QImage image(QSize(width(), height()) * device_pixel_ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that paint_layer() can work in logical pixels and read the ratio
    // from the image.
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
        // A stretched preview counts as valid too; finish_interaction() clears the flag to get the
        // lines drawn properly.
        layer_valid_ = true;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer_);
    paint_hover_card(painter);
}

void SpectraChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !is_empty()) {
        drag_anchor_ = event->position();
        // Each move pans from this view, not from the last one, so rounding does not add up and
        // returning to the press point restores the view.
        drag_start_view_ = view_;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void SpectraChart::mouseMoveEvent(QMouseEvent *event)
{
    if (drag_anchor_) {
        // The floor of one pixel guards the division when the widget is too small to have a plot.
        const double nm_per_px = (view_.high - view_.low) / std::max(1.0, plot_rect().width());
        const SpectraView full = full_view();
        previewing_ = true;
        settle_timer_->start();
        // Negated because dragging to the right brings lower wavelengths in: at 0.5 nm per pixel,
        // 40 pixels to the right move the view by -20 nm.
        set_view(panned_view(drag_start_view_, -(event->position().x() - drag_anchor_->x()) * nm_per_px,
            full.low, full.high));
        return;
    }
    set_hover(hover_at(event->position()));
}

// Does not end the preview itself; the timer started by the last move does.
void SpectraChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && drag_anchor_) {
        drag_anchor_.reset();
        unsetCursor();
        set_hover(hover_at(event->position()));
    }
    QWidget::mouseReleaseEvent(event);
}

void SpectraChart::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || is_empty()) {
        // An ignored wheel event passes to the parent, so a scroll area around an empty chart
        // still scrolls.
        event->ignore();
        return;
    }
    // Read before the view changes, as the conversion depends on it. It is clamped below because
    // the pointer may be over a margin.
    const double anchor = wavelength_at(event->position().x());
    const SpectraView full = full_view();
    previewing_ = true;
    settle_timer_->start();
    // One notch is 120 units, so 240 zooms by 1.5625 and -120 by 0.8, the exact reverse of one
    // notch in; the finer deltas of touchpads give proportionate steps.
    set_view(zoomed_view(view_, std::clamp(anchor, view_.low, view_.high),
        std::pow(ZOOM_STEP, delta / 120.0), full.low, full.high, min_span()));
    // set_view() cleared the hover, and the pointer now rests on another wavelength though it has
    // not moved.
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
    // A matching drawing already under way is left to run, since start_lines() would discard it
    // and begin again.
    if (!is_empty() && plot.width() > 0 && plot.height() > 0
        && !(drawing_.active() && drawing_for_ == DrawingFor { ratio, plot, view_ })
        && lines_outdated(ratio, plot, false))
        start_lines(ratio, plot);
}

void SpectraChart::resizeEvent(QResizeEvent *event)
{
    // The lines image is tied to the plot's size, so not even a preview could stretch it to the
    // new one.
    invalidate();
    QWidget::resizeEvent(event);
}

} // namespace norvessa
