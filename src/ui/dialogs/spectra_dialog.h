#pragma once

#include "analysis/intervals.h"
#include "analysis/spectra.h"
#include "chart/spectra_chart.h"
#include "config/theme_names.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace norvessa {

class LegendStrip;
class SegmentedControl;

// The non-modal "Prepared spectra" dialog: the spectra behind the current result at the raw,
// SNV or prepared stage, with the spread and the scans of the groups on request, a legend, and
// its own PNG and CSV exports (which the window carries out, with its save dialog).
class SpectraDialog : public QDialog
{
    Q_OBJECT
public:
    // Works out the lines, spread and (when asked) scans at a stage; it runs the recipe again,
    // so only when a stage, the spread or the scans are first shown.
    using StageSource = std::function<StagedSpectra(SpectraStage stage, bool with_scans)>;

    explicit SpectraDialog(QWidget *parent);

    // `data` holds the prepared lines; `file` names the input in the exported picture.
    void show_lines(SpectraChartData data, StageSource source, const QString &file = {});
    void show_empty();
    bool has_lines() const { return !chart->is_empty(); }
    void set_line_visible(int line, bool visible);
    // The confidence bands of the lines, worked out by the window when the box asks for them;
    // null takes them away. The level shows in the box's text. They are of prepared values, so
    // the other stages show and export none.
    void set_intervals(const IntervalResult *intervals);
    void set_interval_level(double level);

    // Beside the heading (the window's help button).
    void add_heading_widget(QWidget *widget);

    SpectraStage stage() const;
    void set_stage(SpectraStage stage);

    // The exports of what is shown: the lines at the stage (with "… SD" columns while the
    // spread is shown), the scans, and the chart with its legend, file name and SNV range.
    QByteArray csv_bytes(const IntervalResult *intervals = nullptr) const;
    QByteArray scans_csv_bytes() const;
    QImage export_picture(qreal device_pixel_ratio) const;
    // "Saved {file}" under the buttons, read out by screen readers.
    void show_saved(const QString &path);

    void set_theme(ThemeName theme);
    void set_font_scale(int percent);
    // Texts in the interface language: the lookup gets a key and the English text.
    void set_text_lookup(ChartTextLookup texts);

    QLabel *heading = nullptr;
    QLabel *note = nullptr;
    QLabel *message = nullptr; // why the spread or a stage is not shown, when it failed
    SegmentedControl *stage_control = nullptr;
    QStackedWidget *stack = nullptr;
    QLabel *empty_label = nullptr;
    SpectraChart *chart = nullptr;
    // The plot's least height (times the display ratio), below which the dialog scrolls.
    static constexpr int PLOT_LEAST_HEIGHT = 200;
    LegendStrip *legend = nullptr;
    QCheckBox *spread_check = nullptr;
    QCheckBox *scans_check = nullptr;
    QCheckBox *intervals_check = nullptr; // "Show 95 % intervals"
    QPushButton *reset_button = nullptr;
    QPushButton *png_button = nullptr;
    QPushButton *csv_button = nullptr;
    QPushButton *scans_csv_button = nullptr;
    QPushButton *close_button = nullptr;
    QLabel *status = nullptr;

Q_SIGNALS:
    // "png", "csv" or "scans" (a CSV of the scans).
    void export_requested(const QString &kind);
    void intervals_toggled(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh_view();
    void refresh_note();
    void refresh_buttons();
    void refresh_legend();
    void fit_legend();
    const StagedSpectra *staged(SpectraStage stage, bool with_scans);
    QString caption() const;
    void compose_saved();

    SpectraChartData prepared_;
    StageSource source_;
    QString file_;
    // What the source gave, per stage, with scans or without.
    std::optional<StagedSpectra> cache_[3][2];
    const StagedSpectra *shown_ = nullptr;
    ChartTextLookup texts_ = english_chart_text;
    QString saved_path_;
    double interval_level_ = 95.0;
    QHBoxLayout *heading_row_ = nullptr;
    QScrollArea *legend_area_ = nullptr;
    QScrollArea *content_area_ = nullptr; // note, controls, chart and legend
    int chart_least_height_ = 0; // the chart's least height before its plot is counted
};

} // namespace norvessa
