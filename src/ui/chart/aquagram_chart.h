#pragma once

#include "analysis/demo_analysis.h"
#include "render/aquagram_painter.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

namespace norvessa {

// The aquagram of one analysis: a hand-painted radar chart that zooms with the wheel, pans by
// dragging while zoomed in and shows a card for the line point under the pointer.
class DemoAquagramChart : public QWidget
{
    Q_OBJECT

public:
    DemoAquagramChart(DemoAnalysis analysis, const QColor &background_color, int font_scale = 100,
        QWidget *parent = nullptr);

    const DemoAnalysis &analysis() const { return analysis_; }
    QColor background_color() const { return background_color_; }
    double zoom() const { return state_.zoom; }
    QPointF pan_offset() const { return state_.pan_offset; }
    int font_scale() const { return state_.font_scale; }
    std::optional<ChartHover> hover() const { return state_.hover; }
    bool is_line_visible(int line) const;
    bool is_dragging() const { return pan_anchor_.has_value(); }
    const ChartViewState &view_state() const { return state_; }
    // Where the lines, labels and chips are drawn at the chart's size and state.
    const ChartLayout &layout();

    void set_font_scale(int percent);
    void set_line_visible(int line, bool visible);
    // Bands under the lines, markers and the hover card's interval line; null: none.
    void set_intervals(std::shared_ptr<const IntervalResult> intervals);
    const IntervalResult *intervals() const { return state_.intervals.get(); }

    // The window hands in its own text lookup so the chart follows the interface language.
    void set_text_lookup(ChartTextLookup texts);

public Q_SLOTS:
    void zoom_in();
    void zoom_out();

Q_SIGNALS:
    void zoom_changed(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void set_zoom(double zoom);
    void update_cursor();
    void set_hover(std::optional<ChartHover> hover);
    void name_hovered_point();

    // The chart at rest is kept as an image until something it shows changes; a hover only
    // repaints its card over it.
    void invalidate_layout();
    void invalidate_layer();
    const QImage &layer();
    QRect hover_card_area();

    DemoAnalysis analysis_;
    QColor background_color_;
    ChartViewState state_;
    std::optional<QPointF> pan_anchor_;
    QPointF pan_start_;
    ChartTextLookup texts_ = english_chart_text;
    std::optional<ChartLayout> layout_;
    QImage layer_;
    bool layer_valid_ = false;
};

} // namespace norvessa
