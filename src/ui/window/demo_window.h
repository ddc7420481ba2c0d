#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "config/theme_names.h"
#include "i18n/localization.h"
#include "model/spectral_data.h"
#include "report/palette.h"

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QHBoxLayout;
class QIcon;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace norvessa {

class DemoAquagramChart;
class GroupSelectionList;
class RailStepFrame;
class SegmentedControl;

// The one main window. It owns every piece of workflow state; the pages only hold widgets.
// Its behaviour is split by page over the window/*.cpp files.
class DemoWindow : public QWidget
{
    Q_OBJECT
public:
    // Page indices, equal to the pages' positions in the stack.
    static constexpr int EMPTY = 0;
    static constexpr int SELECT = 1;
    static constexpr int PROCESS = 2;
    static constexpr int RESULTS = 3;
    static constexpr int ERROR = 4;

    static constexpr int SECTION_ROLE = Qt::UserRole + 1;
    static constexpr int COUNT_ROLE = Qt::UserRole + 2;
    static constexpr int RAIL_BASE_WIDTH = 246;
    static constexpr int RAIL_MARK_BASE_WIDTH = 16;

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

    int current_page() const;
    QString language() const { return language_; }
    int font_scale() const { return font_scale_; }

    // Text lookups in the window's current language (English source as the fallback).
    QString t(const QString &key, const QString &english) const;
    QString tf(const QString &key, const QString &english, const FormatValues &values) const;

    // The detail of a failure as shown to the user: one fixed sentence in Japanese, because
    // the readers' and workflow's messages are English only.
    QString display_error(const std::exception &error) const;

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

    // Page stack and its pages.
    QStackedWidget *page_stack = nullptr;
    QWidget *empty_page = nullptr;
    QWidget *loaded_page = nullptr;
    QWidget *process_page = nullptr;
    QWidget *results_page = nullptr;
    QWidget *error_page = nullptr;

    // Error page.
    QLabel *error_eyebrow = nullptr;
    QLabel *error_file_label = nullptr;
    QLabel *status_label = nullptr;
    QLabel *error_hint = nullptr;
    QPushButton *error_back_button = nullptr;
    QPushButton *error_guidance_button = nullptr;

    // The "i" buttons of the pages, by help topic key.
    QMap<QString, QToolButton *> info_buttons;

    // Widgets of each page, kept by the page's own file. Each page file owns its block here.

    // -- Opening page (open_page.cpp) --
    QLabel *empty_heading = nullptr;

    // -- Selection page (selection_page.cpp) --
    QPushButton *generate_button = nullptr; // "Continue to row processing"

    // -- Processing page (processing_page.cpp) --
    QLabel *process_heading = nullptr;
    QLabel *process_source_label = nullptr;
    QFrame *processed_panel = nullptr; // "Inputs for Aquagram"
    QLabel *processed_heading = nullptr;
    QLabel *processed_counter_label = nullptr;
    QLabel *processed_note = nullptr;
    QListWidget *processed_rows_list = nullptr;
    QLabel *process_error_label = nullptr;
    QPushButton *process_back_button = nullptr;
    QPushButton *process_generate_button = nullptr;
    QPushButton *select_all_processed_button = nullptr;
    QPushButton *clear_processed_button = nullptr;
    QFrame *operation_panel = nullptr; // "Operation"
    QLabel *operation_heading = nullptr;
    SegmentedControl *operation_control = nullptr;
    QLabel *operation_note = nullptr;
    QListWidget *prepared_rows_list = nullptr; // the operands
    QWidget *baseline_controls = nullptr;
    QLabel *baseline_label = nullptr;
    QListWidget *baseline_list = nullptr;
    QLabel *subtract_caption_label = nullptr;
    QPushButton *create_row_button = nullptr;

    // -- Results page and exports (results_page.cpp, export.cpp) --
    QPushButton *show_table_button = nullptr;

    // -- Dialogs, help and language (language.cpp, help.cpp, settings) --

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Each page's tests reach its state through their own access struct.
    friend struct DemoWindowTestAccess;
    friend struct OpenPageTestAccess;
    friend struct SelectionPageTestAccess;
    friend struct ProcessingPageTestAccess;
    friend struct ResultsPageTestAccess;
    friend struct AppearanceTestAccess;
    friend struct LanguageTestAccess;

    void build_ui();
    QFrame *build_rail();
    static QVBoxLayout *page_layout();
    static QFrame *divider();
    QWidget *build_error_page();
    void retranslate_shell();
    void set_rail_texts();
    void set_error_page_texts();

    // Pages built by their own files.
    QWidget *build_empty_page();
    QWidget *build_loaded_page();
    QWidget *build_process_page();
    QWidget *build_results_page();

    // Click-to-toggle of checkable list entries, shared by the group and operands lists.
    using PendingToggle = std::optional<std::pair<QListWidgetItem *, Qt::CheckState>>;
    static PendingToggle remember_pending_toggle(QListWidgetItem *item);
    static void apply_pending_toggle(PendingToggle &pending, QListWidgetItem *item);

    // Hooks that the shell and the other pages call; each is defined in its page's file.
    // Opening page (open_page.cpp).
    void retranslate_open_page();
    // Selection page (selection_page.cpp).
    void populate_loaded_view();
    void populate_group_selection();
    void update_group_selection_counter();
    void refresh_selection_buttons();
    void retranslate_selection_page();
    // Processing page (processing_page.cpp).
    void populate_processing_lists();
    void populate_processed_rows_list();
    void update_processed_counter();
    void refresh_processing_buttons();
    void retranslate_processing_page();
    std::vector<PreviewProcessedRow> checked_processed_rows() const;
    // Results page (results_page.cpp).
    void generate();
    void clear_result_display();
    void refresh_results_buttons();
    void refresh_legend_icons();
    void retranslate_results_page();
    // Appearance (appearance.cpp).
    void connect_theme_control();
    void compose_base_stylesheet();
    void apply_table_dialog_theme(ThemeName theme);
    QIcon themed_icon(const QString &glyph) const;
    void register_themed_icon(QWidget *widget, const QString &glyph, int size = 18);
    // Help topics, info buttons and the settings dialog (help.cpp, settings).
    QToolButton *info_button(const QString &topic_key);
    void open_settings_dialog();
    void show_info_topic(const QString &topic_key);
    void retranslate_info_buttons();

    // -- Private state and helpers of each page, owned by the page's file --

    // Opening page.

    // Selection page.

    // Processing page.
    QListWidgetItem *section_header_item(const QString &key, const QString &title);
    void add_processed_row_item(const PreviewProcessedRow &row, int position, bool derived);
    QWidget *row_widget_for(QListWidgetItem *item);
    QWidget *build_processed_row_widget(
        const PreviewProcessedRow &row, int position, bool derived, const QString &color);
    void set_row_toggle_icon(QToolButton *checkbox, bool checked);
    void on_row_checkbox_toggled(QToolButton *checkbox, const QString &name, bool checked);
    void on_processed_item_clicked(QListWidgetItem *item);
    void select_all_processed_rows();
    void clear_processed_selection();
    void populate_baseline_list();
    void on_prepared_item_changed(QListWidgetItem *item);
    void remember_prepared_toggle(QListWidgetItem *item);
    void click_toggle_prepared_item(QListWidgetItem *item);
    std::vector<PreviewProcessedRow> checked_prepared_rows() const;
    int checked_operand_count() const;
    std::optional<PreviewProcessedRow> chosen_baseline() const;
    void on_baseline_selection_changed();
    void operation_changed(const QString &operation);
    QString create_row_button_label() const;
    void update_subtract_caption();
    void create_derived_row();
    void rename_processed_row(int position, const QString &name);
    void delete_processed_row(int position, const QString &name);
    bool still_holds(int position, const QString &name) const;
    void show_process_error(const QString &message);
    QString process_source_name() const;
    // The glyphs of the current fill of the inputs list, read once per fill in the stored theme.
    std::unique_ptr<QIcon> row_check_glyph_;
    std::unique_ptr<QIcon> row_rename_glyph_;
    std::unique_ptr<QIcon> row_delete_glyph_;

    // Results page and exports.

    // Dialogs, help and language.

    void reload_recipe();
    static std::optional<int> bundled_demo_group_count(const QString &demo_key);

    // Workflow state.
    std::optional<SpectralData> data_;
    std::optional<DemoRecipe> recipe_;
    std::map<QString, std::optional<int>> bundled_demo_group_counts_;
    std::optional<DemoAnalysis> analysis_;
    std::optional<DemoRepeatSummary> repeat_summary_;
    QStringList selected_group_names_;
    std::vector<PreviewProcessedRow> prepared_rows_;
    std::vector<PreviewProcessedRow> processed_rows_;
    QSet<QString> checked_processed_names_;
    QSet<QString> collapsed_input_sections_;
    PendingToggle pending_group_toggle_;
    PendingToggle pending_prepared_toggle_;
    DemoAquagramChart *chart_ = nullptr;
    QString chart_background_ = QStringLiteral("#FFFFFF");
    int font_scale_ = 100;
    QString base_stylesheet_;
    QString language_ = QStringLiteral("English");
    std::optional<QString> source_path_;
    QPointer<QDialog> settings_dialog_;
    std::optional<QPoint> settings_pos_;
    QList<QPointer<QDialog>> info_dialogs_;
    QPointer<QDialog> table_dialog_; // the overall-mean table dialog, once opened

    struct ThemedIconWidget
    {
        QPointer<QWidget> widget;
        QString icon_name;
        int size = 18;
    };
    std::vector<ThemedIconWidget> themed_icon_widgets_;
};

} // namespace norvessa
