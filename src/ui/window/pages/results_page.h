#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"
#include "analysis/processed_row.h"
#include "window/pages/page.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace norvessa {

class DemoAquagramChart;
class LegendStrip;

// The results page: the aquagram with its zoom and legend, where the lines came from, and the
// buttons of the exports, the overall-mean table and the spectra. The window keeps the result
// and does what the buttons ask; the page shows the result it is handed.
class ResultsPage : public Page
{
    Q_OBJECT

public:
    struct ExportFilter
    {
        const char *extension;
        const char *english;
    };
    // The localization key of each is "file_filter_" followed by the extension.
    static constexpr std::array<ExportFilter, 4> EXPORT_FILTERS = { {
        { "xlsx", "Excel workbook (*.xlsx)" },
        { "csv", "CSV table (*.csv)" },
        { "png", "PNG image (*.png)" },
        { "jpg", "JPEG image (*.jpg)" },
    } };
    static constexpr int EXPORT_STATUS_MS = 5000;

    // The page's widgets, built and owned by the page; tests and benchmarks reach them here.
    struct Widgets
    {
        QLabel *results_heading = nullptr;
        QLabel *provenance_label = nullptr;
        QFrame *chart_panel = nullptr;
        QLabel *chart_eyebrow = nullptr;
        QCheckBox *show_intervals_box = nullptr; // "Show 95 % intervals", beside the zoom control
        QFrame *zoom_pill = nullptr;
        QToolButton *zoom_out_button = nullptr;
        QLabel *zoom_percent_label = nullptr;
        QToolButton *zoom_in_button = nullptr;
        QLabel *chart_placeholder = nullptr;
        DemoAquagramChart *chart = nullptr; // while a result is shown
        QScrollArea *legend_row = nullptr;
        LegendStrip *legend_strip = nullptr; // every line's entry, in line order
        QPushButton *results_back_button = nullptr;
        QLabel *export_heading = nullptr;
        std::map<QString, QPushButton *> export_buttons; // by extension
        QLabel *export_status_label = nullptr; // "Saved {file}", beside the export row for a while
        QPushButton *show_table_button = nullptr;
        QPushButton *view_spectra_button = nullptr;
    };

    explicit ResultsPage(PageHost &host, QWidget *parent = nullptr);

    void retranslate() override;
    // The chart follows the text scale; the legend's glyph is read again.
    void restyle(ThemeName theme, int font_scale) override;

    // The chart and legend of `analysis`: a line whose name and formula are those of one of the
    // `prepared` rows is that group's average, any other line a row made on the processing page.
    void show_result(const DemoAnalysis &analysis, const std::vector<PreviewProcessedRow> &prepared,
        const QString &provenance);
    void show_provenance(const QString &provenance); // composed again at a change of language
    void clear_result();
    // The chart's bands of the intervals; null: none.
    void show_intervals(std::shared_ptr<const IntervalResult> intervals);
    bool intervals_checked() const;
    // The box's text ("Show {level} % intervals"), and its return to off after a failure, with
    // why in its tool tip.
    void set_intervals_label(const QString &text);
    void intervals_failed(const QString &why);
    // The buttons that need a result, and View spectra, which needs its lines too.
    void refresh(bool has_result, bool has_spectra);
    // "Saved {file}" beside the export row, for a while, in the language of the moment.
    void show_export_saved(const QString &file_name);

    // Whether the legend shows each line, in line order (none without a result).
    std::vector<bool> lines_shown() const;
    // Where the chart and the legend stand on the chart panel, and the picture of both: the
    // chart as it shows, the whole legend below it. Empty and null without a result.
    QRect chart_image_rect() const;
    QImage chart_picture() const;

    const Widgets &test_view() const { return ui_; }
    QString chart_background() const { return chart_background_; }

    // The height the page asks of the view scrolling it: its least. The chart and the legend
    // strip (which scrolls its rows) give way before the page scrolls and cuts the export row.
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void back_requested();
    void export_requested(const QString &extension);
    void table_requested();
    void spectra_requested();
    void intervals_toggled(bool shown);
    // The user hid or showed a line in the legend.
    void line_visibility_changed(int line, bool visible);

private:
    void build();
    QWidget *build_chart_panel();
    QWidget *build_intervals_control();
    void build_export_row(QVBoxLayout *layout);
    void populate_legend(const std::vector<PreviewProcessedRow> &prepared);
    void set_legend_hints();
    void change_zoom(const QString &direction);
    void update_zoom_label();

    Widgets ui_;
    QString chart_background_ = QStringLiteral("#FFFFFF");
    QVBoxLayout *chart_area_ = nullptr;
    QTimer *export_status_timer_ = nullptr;
    QString saved_file_; // while "Saved {file}" shows
    void set_export_saved_text();
    int font_scale_ = 100;
};

} // namespace norvessa
