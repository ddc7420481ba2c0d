#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"
#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "config/theme_names.h"
#include "i18n/localization.h"
#include "model/spectral_data.h"
#include "report/palette.h"
#include "window/pages/page.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QImage;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace norvessa {

class IntervalJob;
class DemoInfoDialog;
class DemoSettingsDialog;
class OverallMeanDialog;
class SpectraDialog;
class RailStepFrame;
class OpenPage;
class ProcessingPage;
class ResultsPage;
class SelectionPage;

// The one main window. It owns every piece of workflow state and the operations on it; the
// pages (window/pages/) build their widgets, show what it hands them and signal what the user
// asked for. Its behaviour is split by page over the window/*.cpp files.
class DemoWindow : public QWidget, private PageHost
{
    Q_OBJECT

    // ==== The shell: the window's own interface, rail, page stack, error page and the workflow
    // state every page reads (demo_window.cpp) ====
public:
    // Page indices, equal to the pages' positions in the stack.
    static constexpr int EMPTY = 0;
    static constexpr int SELECT = 1;
    static constexpr int PROCESS = 2;
    static constexpr int RESULTS = 3;
    static constexpr int ERROR = 4;

    static constexpr int RAIL_BASE_WIDTH = 246;
    static constexpr int RAIL_MARK_BASE_WIDTH = 16;
    // The rail's widest share of the window, in percent, once the text is larger than usual.
    static constexpr int RAIL_WINDOW_SHARE = 35;
    static constexpr int SETTINGS_GLYPH_SIZE = 18; // px at 100 %

    struct RailStep
    {
        RailStepFrame *frame = nullptr;
        QLabel *mark = nullptr;
        QLabel *title = nullptr;
        QLabel *detail = nullptr;
    };

    explicit DemoWindow(QWidget *parent = nullptr);
    ~DemoWindow() override;

    // Reads one input and moves to the selection page or the error page.
    void open_input(const QString &path);
    // Paths dropped or chosen together, as one input: several .sam files or one folder open as
    // one series; with a table among them the first path opens alone; one file as open_input.
    void open_inputs(const QStringList &paths);

    int current_page() const;
    QString language() const { return language_; }
    int font_scale() const { return font_scale_; }

    // Text lookups in the window's current language (English source as the fallback).
    QString t(const QString &key, const QString &english) const override;
    QString tf(
        const QString &key, const QString &english, const FormatValues &values) const override;

    // The detail of a failure as shown to the user: one fixed sentence in Japanese, because
    // the readers' and workflow's messages are English only.
    QString display_error(const std::exception &error) const;
    // The detail as the window shows it: the message itself in English; in Japanese the fixed
    // sentence of `fixed_key`, then on a second line the message in Japanese (in English where
    // the message catalogue has no pattern for it).
    QString failure_detail(
        const QString &message, const QString &fixed_key, const QString &fixed_english) const;
    // The same with the fixed sentence of an input failure.
    QString failure_detail(const QString &message) const override;
    CompositionMarks composition() const override { return composition_marks(language_); }
    // The sentence of a failure; one of running out of memory names the input and its size.
    QString error_message(const std::exception &error) const;

    void set_page(int index);
    void navigate_rail(int stage);
    void refresh_state();
    void set_status(const QString &message);

    void apply_language(const QString &language);
    void apply_font_scale(int percent);
    void apply_demo_theme(ThemeName theme);
    void set_theme(ThemeName theme);
    void set_font_scale(int percent);

    // Rail, in stage order.
    std::vector<RailStep> rail_steps;
    QFrame *rail = nullptr;
    QLabel *brand_label = nullptr;
    QLabel *edition_label = nullptr;
    QLabel *tagline_label = nullptr;
    QToolButton *english_button = nullptr;
    QToolButton *japanese_button = nullptr;
    QToolButton *settings_button = nullptr;

    // Page stack and its pages. The stack scrolls vertically inside page_scroll when the shown
    // page needs more room than the window gives it (large text on a small screen).
    QScrollArea *page_scroll = nullptr;
    QStackedWidget *page_stack = nullptr;
    OpenPage *empty_page = nullptr;
    SelectionPage *loaded_page = nullptr;
    ProcessingPage *process_page = nullptr;
    ResultsPage *results_page = nullptr;
    QWidget *error_page = nullptr;

    // Error page.
    QLabel *error_eyebrow = nullptr;
    QLabel *error_file_label = nullptr;
    QLabel *status_label = nullptr;
    QLabel *error_hint = nullptr;
    QPushButton *error_back_button = nullptr;
    QPushButton *error_guidance_button = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int rail_width() const;

    // Tests reach the window's own state (the route, the shell's dialogs and services) through
    // these; a page's widgets they reach through the page's test view.
    friend struct DemoWindowTestAccess;
    friend struct OpenPageTestAccess;
    friend struct SeriesOpenTestAccess;
    friend struct SelectionPageTestAccess;
    friend struct ProcessingPageTestAccess;
    friend struct ResultsPageTestAccess;
    friend struct AppearanceTestAccess;
    friend struct LanguageTestAccess;

    void build_ui();
    // Adds a page to the stack, and to the pages a switch of language, theme or scale reaches.
    void add_page(QWidget *page);
    QFrame *build_rail();
    QWidget *build_error_page();
    void retranslate_shell();
    void set_rail_texts();
    void set_error_page_texts();
    void reload_recipe();

    // Workflow state: the input, its groups, the rows and the result, in route order.
    std::optional<SpectralData> data_;
    std::optional<QString> source_path_;
    std::optional<DemoRecipe> recipe_;
    std::optional<DemoRepeatSummary> repeat_summary_;
    QStringList selected_group_names_;
    std::vector<PreviewProcessedRow> prepared_rows_;
    std::vector<PreviewProcessedRow> processed_rows_;
    QSet<QString> checked_processed_names_;
    std::optional<DemoAnalysis> analysis_;
    int font_scale_ = 100;
    QString language_ = QStringLiteral("English");
    ThemeName theme_ = ThemeName::LIGHT; // the one applied last
    std::vector<Page *> pages_; // in stack order

    // ==== Opening an input (pages/open_page.cpp; the window's side in open_input.cpp) ====
private:
    // Reading on a worker thread: the window stays responsive, route input waits for the end.
    // `as_series`: the paths as open_inputs takes them; otherwise the one path as a file.
    void open_paths(const QStringList &paths, bool as_series);
    // Throws ReadCancelled when Cancel, Escape or a close stopped the read.
    SpectralData read_input(const QStringList &paths, bool as_series);
    void close_if_asked_during_read();
    // `cancel`, when given, is what the sign's Cancel button does.
    void show_reading_sign(const QStringList &paths, const std::function<void()> &cancel = {});
    // A series' count so far, on the sign's bar and in its text.
    void show_reading_progress(qsizetype done, qsizetype total);
    void place_reading_sign();
    void hide_reading_sign();
    void open_bundled_demo(const QString &demo_key);
    // The input's name: a file's name, or a series' folder ("Run 7/") or count of files.
    QString source_name_text() const;
    // The name with, for a series from one folder, its count of files.
    QString source_display_name() const;
    QString series_name_text(const QString &source_name, qsizetype file_count) const;
    QString series_display_name(const QString &source_name, qsizetype file_count) const;
    static std::optional<int> bundled_demo_group_count(const QString &demo_key);
    bool reading_ = false;
    bool close_after_read_ = false;
    // Shown for slow reads: a busy bar and "Reading {file}…", or for a series a bar that fills
    // and "Reading {done} of {total} files…".
    QWidget *reading_sign_ = nullptr;
    QLabel *reading_label_ = nullptr;
    QProgressBar *reading_bar_ = nullptr;
    QPushButton *reading_cancel_ = nullptr;

    // ==== Selection page (pages/selection_page.cpp; the window's side in group_selection.cpp) ====
private:
    void populate_loaded_view();
    void compose_loaded_texts(); // the introduction and repeat warnings, at an open and a switch
    QStringList repeat_warnings(const DemoRepeatSummary &summary) const;
    void continue_to_processing(const QStringList &names, const QString &snv_range);
    QString prepared_snv_range_ = QStringLiteral("first_overtone"); // of the last Continue

    // ==== Processing page (pages/processing_page.cpp; the window's side in
    // processing_actions.cpp) ====
private:
    void connect_processing_page();
    // The page shows the rows and the choice anew.
    void populate_processing_lists();
    std::vector<PreviewProcessedRow> checked_processed_rows() const;
    void choose_processed_row(const QString &name, bool chosen);
    void select_all_processed_rows();
    void clear_processed_selection();
    void create_derived_row(const QString &operation);
    void rename_processed_row(int position, const QString &name);
    void delete_processed_row(int position, const QString &name);
    bool still_holds(int position, const QString &name) const;

    // ==== Results page (pages/results_page.cpp; the result and the table dialog in
    // result_actions.cpp, the exports in export.cpp, the spectra dialog in spectra_view.cpp) ====
public:
    OverallMeanDialog *overall_mean_dialog = nullptr;
    SpectraDialog *spectra_dialog = nullptr;

private:
    void connect_results_page();
    // Hooks the shell and the other pages call.
    void generate();
    void clear_result_display();
    void refresh_results_buttons();
    void retranslate_result_dialogs();
    void show_analysis(const DemoAnalysis &analysis);
    QString provenance_text(const DemoAnalysis &analysis) const;
    // The overall-mean table dialog.
    void fill_empty_table();
    void show_overall_mean_table();
    void retranslate_table_dialog();
    QPointer<QDialog> table_dialog_; // once opened
    // Export: the save dialog and the name fix-up, then the writing, which reports its own
    // failure and returns whether the file was written; a finished export says so for a while.
    void export_result(const QString &extension);
    bool export_to_path(const QString &extension, const QString &path);
    QString ask_export_path(const QString &title, const QString &proposed, const QString &filter);
    // The save dialog for `extension` with its name fix-up; empty when the user cancels.
    QString choose_export_path(const QString &extension, QString proposed);
    static void save_picture(const QImage &picture, const QString &path, const QByteArray &format);
    static QString export_path_with_extension(const QString &chosen, const QString &extension);
    QString export_filter(const QString &extension) const;
    void export_xlsx(const QString &path) const;
    void export_csv(const QString &path) const;
    void export_chart_image(const QString &path, const QString &extension) const;
    void report_export_failure(const std::exception &error);
    void show_export_saved(const QString &path);
    QString export_folder() const; // where the next save dialog opens
    QString last_export_folder_;
    // The prepared spectra behind the result, in their dialog.
    void build_spectra_dialog();
    void show_spectra_dialog();
    void show_spectra_lines(const std::vector<PreviewProcessedRow> &rows);
    void clear_spectra_view();
    void set_spectra_line_visible(int line, bool visible);
    void apply_spectra_view_theme(ThemeName theme);
    void apply_spectra_view_font_scale();
    void export_spectra(const QString &extension);

    // ==== Confidence intervals of the result, asked for on the results page (intervals_view.cpp)
    // ====
public:
    // The intervals on show: null while they are off or still being worked out.
    const IntervalResult *shown_intervals() const { return intervals_.get(); }

private:
    void connect_intervals();
    void intervals_follow_generation(const std::vector<PreviewProcessedRow> &plotted);
    void set_intervals_shown(bool shown);
    void start_intervals();
    void show_intervals(std::shared_ptr<const IntervalResult> intervals);
    void drop_intervals();
    void interval_settings_changed();
    void retranslate_intervals();
    // Before an export: the intervals it must carry, worked out now if they are not yet there.
    const IntervalResult *intervals_for_export();
    IntervalSettings interval_settings() const;
    std::vector<PreviewProcessedRow> plotted_rows_; // the rows of the last generation
    std::shared_ptr<const IntervalResult> intervals_;
    IntervalJob *interval_job_ = nullptr;
    // The spectra dialog's bands at every wavelength (spectra_view.cpp).
    void start_spectra_intervals();
    const IntervalResult *spectra_intervals_for_export();
    std::shared_ptr<const IntervalResult> spectra_intervals_;
    IntervalJob *spectra_job_ = nullptr;

    // ==== Appearance: themes, text scale, themed icons (appearance.cpp) ====
    void connect_theme_control();
    void compose_base_stylesheet();
    void apply_table_dialog_theme(ThemeName theme);
    void register_themed_icon(QWidget *widget, const QString &glyph, int size) override;
    void paint_themed_icon(QWidget *widget, const QString &glyph, int size, ThemeName theme);
    static QString settings_icon_path();
    void restyle(QWidget *root, const QWidget *skip = nullptr,
        const QSet<const QWidget *> &settled = {});
    void restyle_stale_page(int index);
    QString base_stylesheet_;
    // Pages of the stack not yet restyled since the last theme change, brought up to date when
    // shown.
    QList<QPointer<QWidget>> stale_pages_;
    struct ThemedIconWidget
    {
        QPointer<QWidget> widget;
        QString icon_name;
        int size = 18;
    };
    std::vector<ThemedIconWidget> themed_icon_widgets_;

    // ==== Language, help topics, info buttons and the settings dialog (language.cpp, help.cpp,
    // settings.cpp) ====
public:
    // The "i" buttons of the pages, by help topic key.
    QMap<QString, QToolButton *> info_buttons;

private:
    QToolButton *info_button(const QString &topic_key) override;
    void update_info_button(const QString &topic_key, QToolButton *button);
    void retranslate_info_buttons();
    DemoInfoDialog *show_info_topic(const QString &topic_key);
    void open_settings_dialog();
    void settings_closed(DemoSettingsDialog *dialog);
    QPoint default_settings_pos(const QWidget *dialog) const;
    QPoint clamp_to_screen(const QWidget *dialog, const QPoint &point) const;
    QPointer<DemoSettingsDialog> settings_dialog_;
    std::optional<QPoint> settings_pos_;
    QList<QPointer<QDialog>> info_dialogs_;
    // Texts composed from kept inputs, composed again at a language switch (language.cpp).
    void show_composed(QLabel *label, std::function<QString()> compose);
    void forget_composed(QLabel *label);
    void show_read_failure(const QString &file_label, const QString &message);
    void recompose_after_switch();
    void restyle_for_language();
    std::map<QLabel *, std::function<QString()>> composed_labels_;
    void compose_export_failure();
    QPointer<QMessageBox> export_failure_box_;
    QString export_failure_message_;
};

} // namespace norvessa
