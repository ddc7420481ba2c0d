#pragma once

#include "analysis/intervals.h"
#include "chart/spectra_chart.h"
#include "config/theme_names.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace norvessa {

// The non-modal "Prepared spectra" dialog: the spectra behind the current result, with the
// spread of the groups' scans on request, and its own PNG and CSV exports (which the window
// carries out, with its save dialog).
class SpectraDialog : public QDialog
{
    Q_OBJECT
public:
    // Works out the per-line spread when the band is first shown (it runs the recipe again).
    using SpreadSource = std::function<std::vector<Vector>()>;

    explicit SpectraDialog(QWidget *parent);

    void show_lines(SpectraChartData data, SpreadSource spread);
    void show_empty();
    bool has_lines() const { return !chart->is_empty(); }
    void set_line_visible(int line, bool visible);
    // The confidence bands of the lines, worked out by the window when the box asks for them;
    // null takes them away. The level shows in the box's text.
    void set_intervals(const IntervalResult *intervals);
    void set_interval_level(double level);

    void set_theme(ThemeName theme);
    void set_font_scale(int percent);
    // Texts in the interface language: the lookup gets a key and the English text.
    void set_text_lookup(ChartTextLookup texts);

    QLabel *heading = nullptr;
    QLabel *note = nullptr;
    QLabel *message = nullptr; // why the spread is not shown, when it could not be worked out
    QStackedWidget *stack = nullptr;
    QLabel *empty_label = nullptr;
    SpectraChart *chart = nullptr;
    QCheckBox *spread_check = nullptr;
    QCheckBox *intervals_check = nullptr; // "Show 95 % intervals"
    QPushButton *reset_button = nullptr;
    QPushButton *png_button = nullptr;
    QPushButton *csv_button = nullptr;
    QPushButton *close_button = nullptr;

Q_SIGNALS:
    void export_requested(const QString &extension);
    void intervals_toggled(bool shown);

private:
    void show_spread(bool shown);
    void refresh_buttons();

    SpreadSource spread_source_;
    bool spread_loaded_ = false;
    ChartTextLookup texts_ = english_chart_text;
    double interval_level_ = 95.0;
};

} // namespace norvessa
