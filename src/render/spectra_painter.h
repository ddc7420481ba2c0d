#pragma once

// The prepared spectra of a result as a picture: every line over the wavelength range in view,
// the Classic-12 coordinates as dashed markers, the SNV range shaded, and for prepared groups
// the ±1 SD band of their scans. The lines themselves are drawn apart (spectra_lines), so that
// they can be drawn while the rest is painted; the painter lays them in between.

#include "analysis/spectra.h"
#include "model/spectral_data.h"
#include "render/chart_common.h"
#include "render/spectra_lines.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;

namespace norvessa {

struct SpectraChartLine
{
    QString name;
    QColor color;
    Vector values; // one per wavelength
    Vector spread; // sample SD per wavelength; empty where the line has none
    Vector lower;  // confidence interval per wavelength; empty where the line has none
    Vector upper;
};

// One scan behind a line, drawn thin in a light tint of its line's colour below the lines.
struct SpectraChartScan
{
    QString name;
    int line = 0;
    Vector values; // one per wavelength
};

struct SpectraChartData
{
    Vector wavelengths; // strictly increasing
    std::vector<SpectraChartLine> lines;
    std::optional<std::pair<double, double>> snv_span; // nm
    std::vector<SpectraChartScan> scans; // those on show
    SpectraStage stage = SpectraStage::Prepared; // names the value axis
};

// The colour of a scan of a line in `color`: the same hue, lighter, opaque.
QColor spectra_scan_color(const QColor &color);
// The value axis title's key and English text at a stage.
std::pair<const char *, QString> spectra_value_title(SpectraStage stage);
// The wavelength of the channel the aquagram reads for each Classic-12 coordinate in the grid.
std::vector<double> spectra_marker_channels(const Vector &wavelengths);

// The wavelength range shown: within the grid, at least a few grid steps wide.
struct SpectraView
{
    double low = 0.0;
    double high = 1.0;
    friend bool operator==(const SpectraView &, const SpectraView &) = default;
};

// What the pointer is nearest: a line, or one of its scans (`scan` ≥ 0, `line` its line), or a
// coordinate marker (`marker` ≥ 0, its Classic-12 position; `index` its channel).
struct SpectraHover
{
    int line = 0;
    int index = 0; // wavelength index
    int scan = -1;
    int marker = -1;
    friend bool operator==(const SpectraHover &, const SpectraHover &) = default;
};

// The row of each coordinate label at `xs` (left to right), labels `thickness` across: the
// lowest row whose last label it would not touch, so no two labels ever touch.
std::vector<int> spectra_label_rows(const std::vector<double> &xs, double thickness);

// Round tick values within [low, high]: steps of 1, 2 or 5 times a power of ten, at most
// `max_count` of them.
std::vector<double> spectra_ticks(double low, double high, int max_count);

// The ticks of an axis with room for `room` of them, thinned to what fits but never fewer than
// three while a finer round step can give them.
std::vector<double> spectra_axis_ticks(double low, double high, int room);

// The value range of every line, shown or hidden (so hiding one does not rescale the others),
// with the spread and the intervals when they are shown, padded by 5 %.
std::pair<double, double> spectra_value_range(
    const SpectraChartData &data, bool spread_shown, bool intervals_shown = false);

// The room the texts take around the plot, in logical pixels: above it the coordinate labels in
// the rows they take over the whole grid (zooming in only spreads them), left of it the value
// ticks and the value axis title.
struct SpectraMargins
{
    double left = 0.0;
    double top = 0.0;
    friend bool operator==(const SpectraMargins &, const SpectraMargins &) = default;
};

// One picture of the chart: what is drawn, where, and in which words.
struct SpectraScene
{
    const SpectraChartData *data = nullptr;
    const std::vector<bool> *visible = nullptr; // one flag per line
    bool spread_shown = false;
    int font_scale = 100; // as accepted_font_scale() takes it
    SpectraView view;
    std::pair<double, double> range { -1.0, 1.0 }; // spectra_value_range()
    QSizeF size; // logical pixels
    QFont font;
    ChartTextLookup texts = english_chart_text;
    bool intervals_shown = false;
    // The application's display ratio: the texts and their room grow with it as with the font
    // scale.
    double display_ratio = 1.0;
    // From spectra_margins; without them, the room the texts take at the usual text size.
    std::optional<SpectraMargins> margins;

    double scale() const;
    QRectF plot() const;
    double x_of(double wavelength) const;
    double y_of(double value) const;
    bool line_shown(size_t line) const;
    // Whether there is a plot to draw in.
    bool drawable() const;
};

SpectraMargins spectra_margins(const SpectraScene &scene, QPaintDevice *device = nullptr);

// A text of the chart and the rectangle it is drawn in (turned upright when `upright`: the
// rectangle is where it lies on the chart, the text reading from bottom to top).
struct SpectraText
{
    QRectF rect;
    QString text;
    enum Kind { ValueTick, WavelengthTick, Coordinate, WavelengthTitle, ValueTitle } kind;
    bool upright = false;
};

// Every text of the chart at its place, measured for `device`: none meets another, and all lie
// inside the chart where it has the room its margins ask for.
std::vector<SpectraText> spectra_texts(const SpectraScene &scene, QPaintDevice *device = nullptr);

// The visible lines' scans, then the lines; their points in the device pixels of a `width` × `height` image of the plot,
// stored line after line in `points` (kept by the caller between drawings; the lines point
// into it).
// `scans` receives the scans' lines (drawn thinner, first); the result holds the lines'.
std::vector<OpenLine> spectra_open_lines(const SpectraScene &scene, int width, int height,
    std::vector<QPointF> &points, std::vector<OpenLine> *scans = nullptr);

// The canvas and what lies below the lines: SNV shade, grid, ticks, spread bands, markers.
void paint_spectra_below_lines(QPainter &painter, const SpectraScene &scene);

// `lines`, drawn over the plot for `lines_view`, laid on it; when that is not the view shown,
// stretched and moved to it (a preview while the view is still changing).
void paint_spectra_lines(QPainter &painter, const SpectraScene &scene, const QImage &lines,
    const SpectraView &lines_view);

// What lies over the lines: coordinate labels, axes and their titles.
void paint_spectra_above_lines(QPainter &painter, const SpectraScene &scene);

// "1450.5 nm · y=0.123"; for a marker "1364 nm target · 1363.2 nm measured"
QString spectra_hover_detail(const SpectraScene &scene, const SpectraHover &hover);

// The hover card of `hover`, its texts measured for `device`, kept within `bounds`.
void paint_spectra_hover_card(QPainter &painter, const SpectraScene &scene,
    const SpectraHover &hover, QPaintDevice *device, const QRectF &bounds);
// Where that card lies (empty when `hover` names nothing shown).
QRectF spectra_hover_card_area(const SpectraScene &scene, const SpectraHover &hover,
    QPaintDevice *device, const QRectF &bounds);

} // namespace norvessa
