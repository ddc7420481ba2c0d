/*
 * Lays out and paints a spectra chart from a SpectraScene: canvas, shading, grid and bands go
 * below the curves, then a ready-made image of the curves, then axes and titles, and last a hover
 * card. Positions come from plot(), x_of() and y_of(), so spectra_margins() has to be worked out
 * and put into the scene before anything is placed with it. spectra_open_lines() turns the same
 * data into pixel polylines for the rasteriser, in coordinates relative to the plot. Labels are
 * measured by spectra_texts() and painted from its rectangles, which keeps layout and drawing in
 * step.
 */
#include "render/spectra_painter.h"

#include "analysis/aquagram_engine.h"
#include "model/wamacs.h"
#include "util/number_format.h"
#include "util/parallel_tasks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <initializer_list>
#include <limits>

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
// The SNV range in neutral grey and a hatch: no line colour is grey.
const QColor SNV_SHADE(0x80, 0x80, 0x80, 20);
const QColor SNV_HATCH(0x80, 0x80, 0x80, 70);
// Out of 255, about 18 % cover, so grid and neighbouring bands show through. Spread and confidence
// bands share it; where both of one line overlap, the cover rises to about 33 %.
constexpr int SPREAD_ALPHA = 46;

// Smallest of 1, 2, 5 or 10 times a power of ten that cuts `span` into at most `max_count` steps.
// A span of 7 with 4 steps gives raw 1.75 and power 1, so the step is 2. `span` must be above zero
// for the logarithm; spectra_ticks() sees to that.
double nice_step(double span, int max_count)
{
    const double raw = span / std::max(1, max_count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : { 1.0, 2.0, 5.0, 10.0 })
        if (factor * power >= raw)
            return factor * power;
    // Reached only if rounding in log10() or pow() leaves even ten times the power just short of
    // `raw`.
    return 10.0 * power;
}

} // namespace

// The result is opaque, so crossing scans do not darken each other. Adding 1 before the division
// rounds to the nearest value: 0 becomes 170, 90 becomes 200 and 255 stays 255.
QColor spectra_scan_color(const QColor &color)
{
    // A third of the colour over the white canvas: a crowd of scans stays behind its mean.
    const auto mix = [](int c) { return (c + 2 * 255 + 1) / 3; };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

// Gives the key of a translated text and the English one to fall back on; spectra_texts() hands
// both to scene.texts().
std::pair<const char *, QString> spectra_value_title(SpectraStage stage)
{
    switch (stage) {
    case SpectraStage::Raw:
        return { "spectra_axis_absorbance", QStringLiteral("Absorbance") };
    case SpectraStage::Snv:
        return { "spectra_axis_snv", QStringLiteral("SNV value") };
    case SpectraStage::Prepared:
        break;
    }
    return { "spectra_axis_value", QStringLiteral("Standardised value") };
}

// One wavelength for each entry of CLASSIC_12, in the same order, so that callers can use the
// position as an index into CLASSIC_12. Two targets nearest to the same channel give the same
// wavelength twice. With fewer than two wavelengths the list is empty.
std::vector<double> spectra_marker_channels(const Vector &wavelengths)
{
    std::vector<double> at;
    if (wavelengths.size() < 2)
        return at;
    for (const WamacsCoordinate &c : CLASSIC_12)
        at.push_back(wavelengths[nearest_channel(wavelengths, c.target_nm)]);
    return at;
}

// Greedy: each label takes the lowest row whose last label is at least `thickness` to its left, or
// opens a new one. With thickness 10, x of 0, 4, 12 and 15 get rows 0, 1, 0 and 1. Only the last
// label of a row is compared, with a signed difference, so `xs` must be ascending and free of NaN.
std::vector<int> spectra_label_rows(const std::vector<double> &xs, double thickness)
{
    std::vector<int> rows(xs.size(), 0);
    std::vector<double> last; // the last label's x on each row
    for (size_t k = 0; k < xs.size(); ++k) {
        size_t row = 0;
        while (row < last.size() && xs[k] - last[row] < thickness)
            ++row;
        if (row == last.size())
            last.push_back(xs[k]);
        last[row] = xs[k];
        rows[k] = int(row);
    }
    return rows;
}

// `max_count` limits the steps, not the ticks: 0 to 4 with 4 steps has five ticks. An empty,
// reversed or non-finite range gives none.
std::vector<double> spectra_ticks(double low, double high, int max_count)
{
    std::vector<double> ticks;
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high))
        return ticks;
    const double step = nice_step(high - low, max_count);
    // Ticks are multiples k * step rather than a running sum, so errors do not add up. The slack
    // of a billionth of a step keeps a tick that falls on either end despite rounding.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1.0)
        ticks.push_back(std::abs(k * step) < step * 1e-9 ? 0.0 : k * step);
    // A value that is zero but for rounding has been stored as exactly 0.0 above, so its label
    // cannot come out as a tiny number or as minus zero.
    return ticks;
}

// Asks for ever finer steps until there are three ticks, since rounding the step up can leave very
// few. For 0.13 to 0.97 with room for 4, the step is 0.5 and only 0.5 fits; the next try, with 5,
// has step 0.2 and gives 0.2, 0.4, 0.6 and 0.8. Beyond 12 it gives up and keeps the last result,
// so fewer than three remain possible. Crowded labels are left to thin_tick_labels().
std::vector<double> spectra_axis_ticks(double low, double high, int room)
{
    std::vector<double> ticks = spectra_ticks(low, high, std::max(2, room));
    for (int count = std::max(3, room + 1); ticks.size() < 3 && count <= 12; ++count)
        ticks = spectra_ticks(low, high, count);
    return ticks;
}

// Takes in every line and scan, whether shown or not, so hiding a line does not by itself move the
// value axis. Spread and intervals widen the range only when they are shown and as long as the
// line's values.
std::pair<double, double> spectra_value_range(
    const SpectraChartData &data, bool spread_shown, bool intervals_shown)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const SpectraChartLine &line : data.lines) {
        if (intervals_shown && line.lower.size() == line.values.size()
            && line.upper.size() == line.values.size())
            for (Eigen::Index i = 0; i < line.values.size(); ++i)
                if (std::isfinite(line.lower[i]) && std::isfinite(line.upper[i])) {
                    low = std::min(low, line.lower[i]);
                    high = std::max(high, line.upper[i]);
                }
        for (Eigen::Index i = 0; i < line.values.size(); ++i) {
            const double v = line.values[i];
            const double sd
                = spread_shown && line.spread.size() == line.values.size() ? line.spread[i] : 0.0;
            // Tests both ends, so that a gap in the values or in the spread cannot put a NaN or
            // infinity into the range.
            if (std::isfinite(v - sd) && std::isfinite(v + sd)) {
                low = std::min(low, v - sd);
                high = std::max(high, v + sd);
            }
        }
    }
    for (const SpectraChartScan &scan : data.scans)
        for (Eigen::Index i = 0; i < scan.values.size(); ++i)
            if (std::isfinite(scan.values[i])) {
                low = std::min(low, scan.values[i]);
                high = std::max(high, scan.values[i]);
            }
    // With no finite value, low is still infinity and high minus infinity; the negated test
    // catches this and gives a usable range.
    if (!(high >= low))
        return { -1.0, 1.0 };
    // A flat range would make y_of() divide by zero or nearly so; one unit each way puts the line
    // in the middle of the plot.
    if (high - low <= 1e-12)
        return { low - 1.0, high + 1.0 };
    // Five per cent of air at both ends: 0.2 to 1.2 becomes 0.15 to 1.25.
    const double pad = (high - low) * 0.05;
    return { low - pad, high + pad };
}

// Factor for fonts, margins and gaps. The text scale counts as at least 100 %, while the display
// ratio is multiplied in afterwards and may be below 1: text at 125 % and a ratio of 2 give 2.5. A
// ratio that is not finite, not positive or above 4 counts as 1.
double SpectraScene::scale() const
{
    const double ratio
        = std::isfinite(display_ratio) && display_ratio > 0 && display_ratio <= 4 ? display_ratio : 1.0;
    return std::max(1.0, accepted_font_scale(font_scale) / 100.0) * ratio;
}

// Without measured margins the fixed ones apply: at scale 1, a size of 800 by 500 leaves a plot of
// 718 by 406 at (64, 44). Margins are whole pixels, so the image of the lines, drawn at the top
// left corner, lands on the pixel grid. A small size can make the width or height negative, which
// drawable() checks.
QRectF SpectraScene::plot() const
{
    const double s = scale();
    const double left = margins ? margins->left : std::round(64 * s);
    const double top = margins ? margins->top : std::round(44 * s);
    return QRectF(QPointF(0, 0), size).adjusted(left, top, -std::round(18 * s), -std::round(50 * s));
}

namespace {

// Measuring and painting must take their fonts from the same function; otherwise the rectangles of
// spectra_texts() would not fit the text drawn into them.
QFont tick_font(const SpectraScene &scene)
{
    return chart_font(scene.font, 7.5 * scene.scale(), false);
}

QFont coordinate_font(const SpectraScene &scene)
{
    return chart_font(scene.font, 6.5 * scene.scale(), false);
}

QFont title_font(const SpectraScene &scene)
{
    return chart_font(scene.font, 8.5 * scene.scale(), true);
}

// About one tick per 40 scaled pixels: a plot 406 high at scale 1 has room for 10. Grid lines and
// labels both come from here, so they stay together.
std::vector<double> value_ticks(const SpectraScene &scene)
{
    return spectra_axis_ticks(scene.range.first, scene.range.second,
        int(scene.plot().height() / (40 * scene.scale())));
}

std::vector<double> wavelength_ticks(const SpectraScene &scene)
{
    return spectra_axis_ticks(
        scene.view.low, scene.view.high, int(scene.plot().width() / (70 * scene.scale())));
}

// Each coordinate's x and its row above the plot, -1 for one outside the view.
std::vector<std::pair<double, int>> coordinate_places(
    const SpectraScene &scene, const QFontMetricsF &metrics)
{
    // Half a pixel of slack keeps a coordinate that sits on the plot's edge from vanishing through
    // rounding. One outside becomes NaN instead of being left out, since the list must keep the
    // order and length of CLASSIC_12.
    const QRectF plot = scene.plot();
    std::vector<double> xs;
    for (const double nm : spectra_marker_channels(scene.data->wavelengths)) {
        const double x = scene.x_of(nm);
        if (x >= plot.left() - 0.5 && x <= plot.right() + 0.5)
            xs.push_back(x);
        else
            xs.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    // Rows are shared out among the visible coordinates only. A NaN would fail the distance test
    // in spectra_label_rows(), take a row as if it were free and spoil that row for the next
    // label.
    std::vector<double> shown;
    for (const double x : xs)
        if (!std::isnan(x))
            shown.push_back(x);
    const std::vector<int> rows = spectra_label_rows(shown, metrics.height());
    std::vector<std::pair<double, int>> places;
    size_t k = 0;
    for (const double x : xs)
        places.push_back({ x, std::isnan(x) ? -1 : rows[k++] });
    return places;
}

// How far above the plot a row of coordinate labels begins, and a row's length.
double coordinate_row_length(const SpectraScene &scene, const QFontMetricsF &metrics)
{
    // The longest of all twelve labels counts, even when it is out of view, so rows keep their
    // distance while the view moves.
    double longest = 0;
    for (const WamacsCoordinate &c : CLASSIC_12)
        longest = std::max(longest, metrics.horizontalAdvance(QString::number(c.target_nm)));
    return longest + 2 * scene.scale();
}

// The title's centre across its upright column, with at least 4 scaled pixels left of the text: a
// title 20 high at scale 1 is centred at 14 instead of 12.
double value_title_centre(const SpectraScene &scene, const QFontMetricsF &title)
{
    return std::max(12 * scene.scale(), 4 * scene.scale() + title.height() / 2);
}

// Tick labels from `first` on: where neighbours would meet, only every second (third, …) one
// is written; its tick and grid line stay.
void thin_tick_labels(std::vector<SpectraText> &texts, size_t first, double apart)
{
    // Labels before `first` belong to another axis and stay as they are.
    const size_t count = texts.size() - first;
    // Tries every label, then every second, and so on, and takes the first spacing at which no
    // kept label comes within `apart` of the next. Labels 30 wide at a distance of 20 overlap;
    // every second one leaves a gap of 10, enough for an `apart` of 4, so of five labels the
    // first, third and fifth stay.
    for (size_t every = 1; every < count; ++every) {
        bool clear = true;
        for (size_t k = first; k + every < texts.size() && clear; k += every)
            clear = !texts[k].rect.adjusted(-apart, -apart, apart, apart)
                         .intersects(texts[k + every].rect);
        if (!clear)
            continue;
        std::vector<SpectraText> kept;
        for (size_t k = first; k < texts.size(); k += every)
            kept.push_back(texts[k]);
        texts.resize(first);
        texts.insert(texts.end(), kept.begin(), kept.end());
        return;
    }
    // No spacing worked, or there was at most one label to begin with: at most the first one
    // remains.
    texts.resize(std::min(texts.size(), first + 1));
}

} // namespace

// Finds margins wide enough for the labels and never below the fixed ones. They are measured on a
// copy of the scene; the caller has to store the result in scene.margins for plot() to use it. As
// the copy shows the whole grid, zooming along the wavelengths does not change the margins.
SpectraMargins spectra_margins(const SpectraScene &scene, QPaintDevice *device)
{
    const double s = scene.scale();
    SpectraScene at = scene;
    at.margins = SpectraMargins { std::round(64 * s), std::round(44 * s) };
    if (scene.data->wavelengths.size() < 2)
        return *at.margins;
    // The whole grid: the most crowded the labels get.
    at.view = { scene.data->wavelengths[0], scene.data->wavelengths[scene.data->wavelengths.size() - 1] };
    const QFontMetricsF coordinate(coordinate_font(scene), device);
    const QFontMetricsF tick(tick_font(scene), device);
    const QFontMetricsF title(title_font(scene), device);
    // Twice: the left margin moves the labels, the top margin changes the value ticks.
    for (int round = 0; round < 2; ++round) {
        int rows = 0;
        for (const auto &[x, row] : coordinate_places(at, coordinate))
            rows = std::max(rows, row + 1);
        // Must match the placing in spectra_texts(): 3 scaled pixels below the first row, then the
        // rows, then 4 above them. Two rows of 24 at scale 1 need 55, more than the fixed 44.
        at.margins->top = std::max(std::round(44 * s),
            std::ceil(3 * s + rows * coordinate_row_length(at, coordinate) + 4 * s));
        double widest = 0;
        for (const double value : value_ticks(at))
            widest = std::max(widest, tick.horizontalAdvance(format_general(value, 4)));
        // From the left: the title, a gap of 6, the widest value label and the gap of 6 that
        // spectra_texts() leaves before the plot. All value ticks are measured, including those
        // whose labels are thinned out later.
        at.margins->left = std::max(std::round(64 * s),
            std::ceil(value_title_centre(at, title) + title.height() / 2 + 6 * s + widest + 6 * s));
    }
    return *at.margins;
}

// Works out where each label goes without painting, for the given device's font metrics. An
// upright text has its rectangle as it appears on the chart, with the font height as its width.
std::vector<SpectraText> spectra_texts(const SpectraScene &scene, QPaintDevice *device)
{
    std::vector<SpectraText> texts;
    if (!scene.drawable())
        return texts;
    const double s = scene.scale();
    const QRectF plot = scene.plot();
    const QFontMetricsF tick(tick_font(scene), device);
    for (const double value : value_ticks(scene)) {
        const QString text = format_general(value, 4);
        const double w = tick.horizontalAdvance(text);
        texts.push_back({ QRectF(plot.left() - 6 * s - w, scene.y_of(value) - tick.height() / 2, w,
                              tick.height()),
            text, SpectraText::ValueTick });
    }
    thin_tick_labels(texts, 0, 2 * s);
    // Taken after the value labels have been thinned, because that shortens the list; an earlier
    // index would point past the start of the wavelength labels.
    const size_t wavelengths_from = texts.size();
    for (const double nm : wavelength_ticks(scene)) {
        const QString text = format_general(nm, 6);
        const double w = tick.horizontalAdvance(text);
        texts.push_back({ QRectF(scene.x_of(nm) - w / 2, plot.bottom() + 5 * s, w, tick.height()),
            text, SpectraText::WavelengthTick });
    }
    thin_tick_labels(texts, wavelengths_from, 4 * s);
    // Coordinate labels above the plot, turned upright so close neighbours stay readable; one
    // that would touch its neighbour goes on a row above.
    const QFontMetricsF coordinate(coordinate_font(scene), device);
    const double row_length = coordinate_row_length(scene, coordinate);
    const auto places = coordinate_places(scene, coordinate);
    for (size_t k = 0; k < places.size(); ++k) {
        const auto [x, row] = places[k];
        if (row < 0)
            continue;
        // `k` also counts the coordinates skipped as out of view, which is why it still names the
        // right target here.
        const QString text = QString::number(CLASSIC_12[k].target_nm);
        const double length = coordinate.horizontalAdvance(text);
        // The lower end of the upright label. With the plot's top at 55, scale 1 and rows of 24,
        // row 0 ends at 52 and row 1 at 28.
        const double foot = plot.top() - 3 * s - row * row_length;
        texts.push_back({ QRectF(x - coordinate.height() / 2, foot - length, coordinate.height(), length),
            text, SpectraText::Coordinate, true });
    }
    const QFontMetricsF title(title_font(scene), device);
    const QString wavelength = scene.texts("spectra_axis_wavelength", QStringLiteral("Wavelength (nm)"));
    // A title longer than its side of the plot is cut to that length and elided. The extra half
    // pixel given to elidedText() keeps a title that just fits from being shortened through
    // rounding.
    const double ww = std::min(title.horizontalAdvance(wavelength), plot.width());
    texts.push_back({ QRectF(plot.center().x() - ww / 2, plot.bottom() + 22 * s, ww, title.height()),
        title.elidedText(wavelength, Qt::ElideRight, ww + 0.5), SpectraText::WavelengthTitle });
    const auto [key, english] = spectra_value_title(scene.data->stage);
    const QString value = scene.texts(key, english);
    const double vw = std::min(title.horizontalAdvance(value), plot.height());
    texts.push_back({ QRectF(value_title_centre(scene, title) - title.height() / 2,
                          plot.center().y() - vw / 2, title.height(), vw),
        title.elidedText(value, Qt::ElideRight, vw + 0.5), SpectraText::ValueTitle, true });
    return texts;
}

namespace {

// Paints only the kinds asked for, so that tick labels can go below the curves and titles above
// them. The layout is worked out anew for each call, with the metrics of the painter's own device.
void draw_texts(QPainter &painter, const SpectraScene &scene, std::initializer_list<SpectraText::Kind> kinds)
{
    for (const SpectraText &text : spectra_texts(scene, painter.device())) {
        if (std::find(kinds.begin(), kinds.end(), text.kind) == kinds.end())
            continue;
        const bool coordinate = text.kind == SpectraText::Coordinate;
        const bool title = text.kind == SpectraText::WavelengthTitle || text.kind == SpectraText::ValueTitle;
        painter.setFont(coordinate ? coordinate_font(scene) : title ? title_font(scene) : tick_font(scene));
        painter.setPen(coordinate ? MUTED : TEXT);
        if (!text.upright) {
            painter.drawText(text.rect, Qt::AlignCenter | Qt::TextDontClip, text.text);
            continue;
        }
        // Turns the painter a quarter anticlockwise about the label's centre, so text reads
        // upwards. Width and height are swapped for the turned system: a rectangle 12 wide and 24
        // high is drawn into as 24 by 12.
        painter.save();
        painter.translate(text.rect.center());
        painter.rotate(-90);
        const QSizeF along(text.rect.height(), text.rect.width());
        painter.drawText(QRectF(QPointF(-along.width() / 2, -along.height() / 2), along),
            Qt::AlignCenter | Qt::TextDontClip, text.text);
        painter.restore();
    }
}

} // namespace

// Linear and not clamped: a wavelength outside the view gives an x outside the plot, which callers
// clip or test. With a view of 1300 to 1600 and a plot 600 wide starting at 64, 1450 lands at 364.
// The view must not be empty.
double SpectraScene::x_of(double wavelength) const
{
    const QRectF p = plot();
    return p.left() + (wavelength - view.low) / (view.high - view.low) * p.width();
}

// Pixel rows grow downwards, so the low end of the range sits on the plot's bottom edge. The two
// ends of the range must differ, as spectra_value_range() ensures for the ranges it returns.
double SpectraScene::y_of(double value) const
{
    const QRectF p = plot();
    return p.bottom() - (value - range.first) / (range.second - range.first) * p.height();
}

// An index past the end of the list counts as hidden.
bool SpectraScene::line_shown(size_t line) const
{
    return line < visible->size() && (*visible)[line];
}

// Two wavelengths are the least that make a line, and fixed margins can use up a small chart
// entirely. The layout and painting functions ask this before they divide by the view or place
// labels.
bool SpectraScene::drawable() const
{
    const QRectF p = plot();
    return data->wavelengths.size() >= 2 && p.width() > 0 && p.height() > 0;
}

// The returned lines, and those put into `scans`, point into `points`: the caller must keep that
// buffer alive and unresized until they are drawn. Coordinates start at the plot's corner, not the
// chart's, because the image covers the plot alone. Lines and scans that are hidden or do not
// match the wavelengths in length are left out; without `scans`, no scan is prepared.
std::vector<OpenLine> spectra_open_lines(const SpectraScene &scene, int width, int height,
    std::vector<QPointF> &points, std::vector<OpenLine> *scans)
{
    const SpectraChartData &data = *scene.data;
    const auto [low, high] = scene.range;
    const Eigen::Index n = data.wavelengths.size();
    const double sx = width / (scene.view.high - scene.view.low);
    const double sy = height / (high - low);
    std::vector<int> shown;
    for (size_t l = 0; l < data.lines.size(); ++l)
        if (scene.line_shown(l) && data.lines[l].values.size() == n)
            shown.push_back(int(l));
    std::vector<int> shown_scans;
    if (scans)
        for (size_t k = 0; k < data.scans.size(); ++k)
            if (scene.line_shown(size_t(data.scans[k].line)) && data.scans[k].values.size() == n)
                shown_scans.push_back(int(k));
    const size_t total = shown_scans.size() + shown.size();
    // Sized once for everything before any pointer into it is taken, since growing it later could
    // move the points.
    points.resize(total * size_t(n));
    // All lines share the same wavelengths, so their x is worked out once.
    std::vector<double> xs(static_cast<size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i)
        xs[size_t(i)] = (data.wavelengths[i] - scene.view.low) * sx;
    std::vector<OpenLine> all(total);
    std::vector<QRgb> scan_colors(data.lines.size());
    // Mixed and premultiplied once per line rather than once per scan; the rasteriser's image
    // holds premultiplied pixels.
    for (size_t l = 0; l < data.lines.size(); ++l)
        scan_colors[l] = qPremultiply(spectra_scan_color(data.lines[l].color).rgb());
    // Each line's points are its own arithmetic, so runs of lines go to every core.
    const int threads = task_threads();
    // Up to four tasks per thread evens out the load, but never more tasks than lines. With
    // nothing to draw this is 0; the divisions by it happen only inside a task.
    const int tasks = int(std::min<size_t>(total, size_t(threads) * 4));
    run_in_parallel(tasks, [&](int task) {
        // Consecutive tasks meet at the same bound, so each line is handled once: 10 lines in 4
        // tasks split at 0, 2, 5, 7 and 10. A task writes only its own stretch of `points` and its
        // own entries of `all`, so no lock is needed.
        const size_t to = total * size_t(task + 1) / size_t(tasks);
        for (size_t s = total * size_t(task) / size_t(tasks); s < to; ++s) {
            // Scans take the first places and lines the rest; the split after the tasks relies on
            // this order.
            const bool scan = s < shown_scans.size();
            const Vector &values = scan ? data.scans[size_t(shown_scans[s])].values
                                        : data.lines[size_t(shown[s - shown_scans.size()])].values;
            QPointF *out = points.data() + s * size_t(n);
            for (Eigen::Index i = 0; i < n; ++i)
                out[i] = QPointF(xs[size_t(i)], height - (values[i] - low) * sy);
            const QRgb color = scan
                ? scan_colors[size_t(data.scans[size_t(shown_scans[s])].line)]
                : qPremultiply(data.lines[size_t(shown[s - shown_scans.size()])].color.rgb());
            all[s] = { out, int(n), color };
        }
    });
    if (scans)
        scans->assign(all.begin(), all.begin() + std::ptrdiff_t(shown_scans.size()));
    return std::vector<OpenLine>(all.begin() + std::ptrdiff_t(shown_scans.size()), all.end());
}

// Later layers cover earlier ones, so the order of the steps matters. The canvas is filled even
// when the chart is too small to draw, which leaves no old picture behind.
void paint_spectra_below_lines(QPainter &painter, const SpectraScene &scene)
{
    painter.fillRect(QRectF(QPointF(0, 0), scene.size), CANVAS);
    if (!scene.drawable())
        return;
    const SpectraChartData &data = *scene.data;
    const double s = scene.scale();
    const QRectF plot = scene.plot();

    // The SNV range, lightly shaded.
    if (data.snv_span) {
        // Cut to the plot by hand, as no clip is set yet. A range wholly outside the view ends up
        // with right not above left and is skipped.
        const double left = std::max(plot.left(), scene.x_of(data.snv_span->first));
        const double right = std::min(plot.right(), scene.x_of(data.snv_span->second));
        if (right > left) {
            const QRectF band(left, plot.top(), right - left, plot.height());
            painter.fillRect(band, SNV_SHADE);
            QBrush hatch(SNV_HATCH, Qt::BDiagPattern);
            hatch.setTransform(QTransform::fromScale(s, s));
            painter.fillRect(band, hatch);
        }
    }

    // Grid and ticks.
    for (const double tick : value_ticks(scene)) {
        const double y = scene.y_of(tick);
        painter.setPen(QPen(GRID, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (const double tick : wavelength_ticks(scene)) {
        const double x = scene.x_of(tick);
        painter.setPen(QPen(AXIS, 1));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4 * s));
    }
    // Has to come before the clip below: these labels lie outside the plot and would be cut away.
    draw_texts(painter, scene, { SpectraText::ValueTick, SpectraText::WavelengthTick });

    painter.save();
    painter.setClipRect(plot);
    // The spread of the scans, behind the lines.
    if (scene.spread_shown) {
        painter.setPen(Qt::NoPen);
        for (size_t l = 0; l < data.lines.size(); ++l) {
            const SpectraChartLine &line = data.lines[l];
            if (!scene.line_shown(l) || line.spread.size() != line.values.size()
                || line.values.size() < 2)
                continue;
            // One closed outline: along the upper edge from left to right, then back along the
            // lower edge, 2 * n points in all. Going the same way twice would make the outline
            // cross itself.
            QPolygonF band;
            const Eigen::Index n = line.values.size();
            band.reserve(2 * n);
            for (Eigen::Index i = 0; i < n; ++i)
                band << QPointF(scene.x_of(data.wavelengths[i]),
                    scene.y_of(line.values[i] + line.spread[i]));
            for (Eigen::Index i = n - 1; i >= 0; --i)
                band << QPointF(scene.x_of(data.wavelengths[i]),
                    scene.y_of(line.values[i] - line.spread[i]));
            QColor fill = line.color;
            fill.setAlpha(SPREAD_ALPHA);
            painter.setBrush(fill);
            painter.drawPolygon(band);
        }
        painter.setBrush(Qt::NoBrush);
    }
    // The confidence intervals, behind the lines too.
    if (scene.intervals_shown) {
        painter.setPen(Qt::NoPen);
        for (size_t l = 0; l < data.lines.size(); ++l) {
            const SpectraChartLine &line = data.lines[l];
            const Eigen::Index n = line.values.size();
            // Bounds of another length than the values, or a first lower bound that is not finite,
            // mean that the line gets no band.
            if (!scene.line_shown(l) || line.lower.size() != n || line.upper.size() != n || n < 2
                || !std::isfinite(line.lower[0]))
                continue;
            QPolygonF band;
            band.reserve(2 * n);
            for (Eigen::Index i = 0; i < n; ++i)
                band << QPointF(scene.x_of(data.wavelengths[i]), scene.y_of(line.upper[i]));
            for (Eigen::Index i = n - 1; i >= 0; --i)
                band << QPointF(scene.x_of(data.wavelengths[i]), scene.y_of(line.lower[i]));
            QColor fill = line.color;
            fill.setAlpha(SPREAD_ALPHA);
            painter.setBrush(fill);
            painter.drawPolygon(band);
        }
        painter.setBrush(Qt::NoBrush);
    }
    // The Classic-12 coordinates, at the channels the aquagram reads.
    painter.setPen(QPen(MARKER, 1, Qt::DashLine));
    for (const double nm : spectra_marker_channels(data.wavelengths)) {
        const double x = scene.x_of(nm);
        // The same half pixel as in coordinate_places(), so a dashed line and its label appear and
        // vanish together.
        if (x >= plot.left() - 0.5 && x <= plot.right() + 0.5)
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.restore();
}

// `lines_view` is the view the image was drawn for. If it is still the scene's view, the image is
// copied as it is; otherwise it is shifted and stretched along x to stand in for the new view. The
// vertical scale is left alone, so the image must have been made for the current value range and
// plot height.
void paint_spectra_lines(QPainter &painter, const SpectraScene &scene, const QImage &lines,
    const SpectraView &lines_view)
{
    const QRectF plot = scene.plot();
    if (lines_view == scene.view) {
        painter.drawImage(plot.topLeft(), lines);
        return;
    }
    const double old_span = lines_view.high - lines_view.low;
    const double span = scene.view.high - scene.view.low;
    painter.save();
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The shift comes first, in chart pixels, and the stretch then applies from the image's left
    // edge. For an image of 1300 to 1600 in a view of 1400 to 1500, 600 pixels wide, it starts 600
    // left of the plot and is stretched threefold, which puts 1400 on the plot's left edge.
    painter.translate(
        plot.left() + (lines_view.low - scene.view.low) / span * plot.width(), plot.top());
    painter.scale(old_span / span, 1.0);
    painter.drawImage(QPointF(0, 0), lines);
    painter.restore();
}

// The axes come after the curves so that no line covers them.
void paint_spectra_above_lines(QPainter &painter, const SpectraScene &scene)
{
    if (!scene.drawable())
        return;
    const QRectF plot = scene.plot();
    painter.setPen(QPen(AXIS, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    draw_texts(painter, scene,
        { SpectraText::Coordinate, SpectraText::WavelengthTitle, SpectraText::ValueTitle });
}

// A marker goes before a scan, and a scan before the line. The placeholders are filled in after
// translation, so a translated text has to keep their names in braces. `hover.index` must be a
// valid channel.
QString spectra_hover_detail(const SpectraScene &scene, const SpectraHover &hover)
{
    if (hover.marker >= 0) {
        QString text = scene.texts("spectra_marker_detail",
            QStringLiteral("{target} nm target \u00b7 {measured} nm measured"));
        text.replace(QLatin1String("{target}"),
            format_general(CLASSIC_12[size_t(hover.marker)].target_nm, 6));
        text.replace(QLatin1String("{measured}"),
            format_general(scene.data->wavelengths[hover.index], 6));
        return text;
    }
    const Vector &values = hover.scan >= 0 ? scene.data->scans[size_t(hover.scan)].values
                                           : scene.data->lines[size_t(hover.line)].values;
    QString text
        = scene.texts("spectra_hover_detail", QStringLiteral("{wavelength} nm \u00b7 y={value}"));
    text.replace(QLatin1String("{wavelength}"),
        format_general(scene.data->wavelengths[hover.index], 6));
    text.replace(QLatin1String("{value}"),
        format_general(values[hover.index], 3));
    return text;
}

namespace {

// The hover card of `hover` as measured for `device` within `bounds`.
struct SpectraCard
{
    QString title;
    QString detail;
    QColor dot;
    // The point on the chart that the card belongs to, where its dot is painted.
    QPointF anchor;
    double s = 1.0; // the card's own scale
    QRectF rect;
};

std::optional<SpectraCard> spectra_card(const SpectraScene &scene, const SpectraHover &hover,
    QPaintDevice *device, const QRectF &bounds)
{
    const SpectraChartData &data = *scene.data;
    // A negative line becomes a huge size_t and is refused too. The line must be valid even for a
    // marker or a scan, since the card starts from its name and colour.
    if (size_t(hover.line) >= data.lines.size()
        || (hover.scan >= 0 && size_t(hover.scan) >= data.scans.size()))
        return std::nullopt;
    const SpectraChartLine &line = data.lines[size_t(hover.line)];
    // A marker's card names its coordinate (and what it stands for); a scan's, the scan.
    SpectraCard card { line.name, spectra_hover_detail(scene, hover), line.color, {}, 1.0, {} };
    if (hover.marker >= 0) {
        const WamacsCoordinate &c = CLASSIC_12[size_t(hover.marker)];
        card.title = QStringLiteral("%1 nm \u00b7 %2").arg(c.target_nm).arg(QString::fromUtf16(c.assignment));
        card.dot = MARKER;
        // A marker has no value of its own, so its card hangs from the top of the plot.
        card.anchor = QPointF(scene.x_of(data.wavelengths[hover.index]), scene.plot().top());
    } else {
        const Vector &values
            = hover.scan >= 0 ? data.scans[size_t(hover.scan)].values : line.values;
        if (hover.scan >= 0)
            card.title = data.scans[size_t(hover.scan)].name;
        card.anchor = QPointF(scene.x_of(data.wavelengths[hover.index]), scene.y_of(values[hover.index]));
    }
    // At the chart's text scale, display ratio included, or smaller where that would not fit.
    const auto size_at = [&](double scale) {
        return chart_hover_card_size(
            QFontMetricsF(chart_font(scene.font, 9 * scale, true), device).horizontalAdvance(card.title),
            QFontMetricsF(chart_font(scene.font, 7 * scale, false), device).horizontalAdvance(card.detail),
            100 * scale);
    };
    card.s = chart_hover_card_scale(scene.scale(), bounds, size_at);
    card.rect = chart_hover_card_rect(card.anchor, size_at(card.s), bounds);
    return card;
}

} // namespace

// The rectangle that paint_spectra_hover_card() fills for the same arguments, or an empty one if
// there is no card. The dot at the anchor is not included.
QRectF spectra_hover_card_area(const SpectraScene &scene, const SpectraHover &hover,
    QPaintDevice *device, const QRectF &bounds)
{
    const std::optional<SpectraCard> card = spectra_card(scene, hover, device, bounds);
    return card ? card->rect : QRectF();
}

// The painter's render hint, pen, brush and font are left changed, so a caller that paints on must
// set its own.
void paint_spectra_hover_card(QPainter &painter, const SpectraScene &scene,
    const SpectraHover &hover, QPaintDevice *device, const QRectF &bounds)
{
    const std::optional<SpectraCard> measured = spectra_card(scene, hover, device, bounds);
    if (!measured)
        return;
    // The dot on the curve keeps the chart's scale, even where the card had to be made smaller to
    // fit.
    const double point_s = scene.scale();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CANVAS, 1.5));
    painter.setBrush(measured->dot);
    painter.drawEllipse(measured->anchor, 4.0 * point_s, 4.0 * point_s);

    const double s = measured->s;
    const QRectF &card = measured->rect;
    const QFont name_font = chart_font(scene.font, 9 * s, true);
    const QFontMetricsF name_metrics(name_font, device);
    painter.setPen(QPen(AXIS, 1));
    painter.setBrush(QColor(255, 255, 255, 245));
    painter.drawRoundedRect(card, 8 * s, 8 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(measured->dot);
    painter.drawEllipse(QPointF(card.left() + 15 * s, card.top() + 15 * s), 4 * s, 4 * s);
    painter.setPen(TEXT);
    painter.setFont(name_font);
    // Starts right of the card's own dot and leaves 8 scaled pixels at the right: a card 160 wide
    // at scale 1 has 127 for the title, which is elided beyond that.
    const QRectF name_rect(card.left() + 25 * s, card.top() + 5 * s, card.width() - 33 * s, 20 * s);
    painter.drawText(name_rect, Qt::AlignLeft | Qt::AlignVCenter,
        name_metrics.elidedText(measured->title, Qt::ElideRight, name_rect.width()));
    painter.setPen(MUTED);
    painter.setFont(chart_font(scene.font, 7 * s, false));
    painter.drawText(QRectF(card.left() + 11 * s, card.top() + 25 * s, card.width() - 22 * s, 16 * s),
        Qt::AlignLeft | Qt::AlignVCenter, measured->detail);
}

} // namespace norvessa
