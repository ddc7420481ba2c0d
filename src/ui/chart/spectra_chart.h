#pragma once

// The prepared spectra of a result on screen (render/spectra_painter draws them). The wheel
// zooms the wavelength axis around the pointer, a drag pans it, and a card names the line
// nearest the pointer.

#include "render/spectra_lines.h"
#include "render/spectra_painter.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QTimer;

namespace norvessa {

// `view` zoomed by `factor` (> 1 narrows) so that the wavelength `anchor` stays where it is,
// then held inside [grid_low, grid_high] and at least `min_span` wide.
SpectraView zoomed_view(const SpectraView &view, double anchor, double factor, double grid_low,
    double grid_high, double min_span);
// `view` moved by `delta` nm, held inside the grid.
SpectraView panned_view(const SpectraView &view, double delta, double grid_low, double grid_high);

class SpectraChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr double LINE_WIDTH = 1.5;
    static constexpr double SCAN_WIDTH = 0.75;
    static constexpr double ZOOM_STEP = 1.25; // per wheel notch
    // The lines are drawn anew this long after the last wheel step or drag move; meanwhile the
    // last drawing is stretched to the view.
    static constexpr int SETTLE_MS = 120;

    explicit SpectraChart(QWidget *parent = nullptr);

    void set_data(SpectraChartData data);
    // The same lines at another stage, or with other scans: the view and the hidden lines stay.
    void replace_data(SpectraChartData data);
    void clear();
    bool is_empty() const { return data_.lines.empty(); }
    const SpectraChartData &data() const { return data_; }

    void set_line_visible(int line, bool visible);
    bool is_line_visible(int line) const;
    // The band needs the spread, which is worked out only when it is first shown.
    void set_spread_shown(bool shown);
    bool spread_shown() const { return spread_shown_; }
    void set_spread(int line, Vector spread);
    // The confidence bands, from their lower and upper bounds per wavelength.
    void set_intervals_shown(bool shown);
    bool intervals_shown() const { return intervals_shown_; }
    void set_interval(int line, Vector lower, Vector upper);

    void set_font_scale(int percent);
    int font_scale() const { return font_scale_; }
    void set_text_lookup(ChartTextLookup texts);

    SpectraView view() const { return view_; }
    SpectraView full_view() const;
    void set_view(const SpectraView &view);
    void reset_view();
    std::optional<SpectraHover> hover() const { return hover_; }

    // Geometry, for the mouse and the tests.
    QRectF plot_rect() const;
    double x_of(double wavelength) const;
    double wavelength_at(double x) const;
    double y_of(double value) const;
    std::pair<double, double> value_range() const; // low, high
    std::optional<SpectraHover> hover_at(const QPointF &pos) const;
    // Every text of the chart where it is drawn.
    std::vector<SpectraText> texts() const;
    // "1450.5 nm · y=0.123" (the card's title is the line's, scan's or coordinate's name)
    QString hover_detail(const SpectraHover &hover) const;
    // Where the hover card of `hover` is drawn.
    QRectF hover_card_area(const SpectraHover &hover) const;

    // The whole chart as it stands (current view, lines drawn for it), without a hover card.
    QImage picture(qreal device_pixel_ratio) const;
    // Whether the lines on show are the last drawing stretched to the view, and an end to it.
    bool is_previewing() const { return previewing_; }
    void finish_interaction();

Q_SIGNALS:
    void view_changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void invalidate();
    void set_hover(std::optional<SpectraHover> hover);
    // `exact`: the lines drawn for the current view, whatever the interaction.
    void paint_layer(QImage &image, bool exact) const;
    QImage layer_image(qreal device_pixel_ratio, bool exact) const;
    // Whether the lines must be drawn anew for the current view at `ratio`.
    bool lines_outdated(qreal ratio, const QRectF &plot, bool exact) const;
    // Starts drawing the lines alone over the plot into `drawing_`, on a transparent image at
    // `ratio` (the last lines image when it is of that size and held nowhere else); nothing
    // starts when there is nothing to draw on.
    void start_lines(qreal ratio, const QRectF &plot) const;
    SpectraScene scene() const;
    double min_span() const;

    SpectraChartData data_;
    std::vector<bool> visible_;
    bool spread_shown_ = false;
    bool intervals_shown_ = false;
    int font_scale_ = 100;
    ChartTextLookup texts_ = english_chart_text;
    SpectraView view_;
    std::optional<SpectraHover> hover_;
    std::optional<QPointF> drag_anchor_;
    SpectraView drag_start_view_;
    QImage layer_;
    bool layer_valid_ = false;
    // The lines drawn last, for `lines_view_`, kept across view changes for the stretched preview.
    mutable QImage lines_;
    mutable SpectraView lines_view_;
    mutable bool lines_valid_ = false;
    mutable std::vector<QPointF> line_points_; // start_lines()' buffer, kept between redraws
    // The lines being drawn, and for what; started as the chart is shown, so that they are
    // drawn while the window is still opening.
    mutable OpenLinesDrawing drawing_;
    struct DrawingFor
    {
        qreal ratio = 0.0;
        QRectF plot;
        SpectraView view;
        friend bool operator==(const DrawingFor &, const DrawingFor &) = default;
    };
    mutable DrawingFor drawing_for_;
    mutable std::optional<std::pair<double, double>> range_; // value_range(), until data change
    mutable std::optional<SpectraMargins> margins_; // until the size, texts or data change
    bool previewing_ = false;
    QTimer *settle_timer_ = nullptr;
};

} // namespace norvessa
