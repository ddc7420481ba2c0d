#pragma once

#include "analysis/processed_row.h"
#include "config/theme_names.h"
#include "widgets/check_gestures.h"
#include "window/pages/page.h"

#include <QFont>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QIcon;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace norvessa {

class NameList;
class ProcessedRowsList;
class SegmentedControl;

// The processing page: every row with its aquagram checkbox in the inputs list, and the
// operation panel that makes average, sum and difference rows. The window keeps the rows and the
// choice and hands them over; the page shows them and says what the user asked for.
class ProcessingPage : public Page
{
    Q_OBJECT
public:
    // Item role of a section header's key in the inputs list ("original", "processed").
    static constexpr int SECTION_ROLE = Qt::UserRole + 1;

    // The page's widgets, built and owned by the page; tests and benchmarks reach them here.
    struct Widgets
    {
        QLabel *process_heading = nullptr;
        QLabel *process_source_label = nullptr;
        QFrame *processed_panel = nullptr; // "Inputs for Aquagram"
        QLabel *processed_heading = nullptr;
        QLabel *processed_counter_label = nullptr;
        QLabel *processed_note = nullptr;
        ProcessedRowsList *processed_rows_list = nullptr;
        QLabel *process_error_label = nullptr;
        QPushButton *process_back_button = nullptr;
        QPushButton *process_generate_button = nullptr;
        QPushButton *select_all_processed_button = nullptr;
        QPushButton *clear_processed_button = nullptr;
        QFrame *operation_panel = nullptr; // "Operation"
        QLabel *operation_heading = nullptr;
        SegmentedControl *operation_control = nullptr;
        QLabel *operation_note = nullptr;
        NameList *prepared_rows_list = nullptr; // the operands
        QWidget *baseline_controls = nullptr;
        QLabel *baseline_label = nullptr;
        NameList *baseline_list = nullptr;
        QLabel *subtract_caption_label = nullptr;
        QPushButton *create_row_button = nullptr;
    };

    explicit ProcessingPage(PageHost &host, QWidget *parent = nullptr);
    ~ProcessingPage() override;

    const Widgets &test_view() const { return ui_; }
    // The keys of the inputs list's sections shown collapsed; a change shows at the next fill.
    const QSet<QString> &collapsed_sections() const { return collapsed_input_sections_; }
    void set_collapsed_sections(QSet<QString> keys) { collapsed_input_sections_ = std::move(keys); }

    // Fills the three lists from `rows`, of which the first `prepared` are the prepared groups,
    // with the rows named in `chosen` checked. The window keeps both; the page reads them until
    // the next call, so a change of the choice is shown with show_choice().
    void show_rows(const std::vector<PreviewProcessedRow> &rows, int prepared,
        const QSet<QString> &chosen, const QString &source_name);
    // The inputs list filled again from the rows and choice shown: check marks, names, glyphs.
    void show_choice();
    // The counter and the buttons; Generate also needs an input and a recipe (`can_generate`).
    void refresh(bool can_generate);
    // The newest rows stand last: the inputs list scrolls to them.
    void scroll_to_last_row();

    // A failure of the last request, composed again at a change of language.
    void show_error(std::function<QString()> compose);
    void clear_error();

    // The operation's inputs, as positions among the rows shown.
    QString operation() const;
    std::vector<int> checked_operands() const;
    std::optional<int> chosen_baseline() const;

    void retranslate() override;
    // Spare row widgets are kept for the theme's look.
    void restyle(ThemeName theme, int font_scale) override;
    // After a change of theme or language the inputs list is built anew (glyphs, texts, section
    // headers): now when `shown`, else when the page is next shown (show_stale_rows). Returns
    // the row widgets the rebuild made or let go, polished under the new theme already.
    QSet<const QWidget *> rebuild_rows(bool shown);
    void show_stale_rows();

Q_SIGNALS:
    void back_requested();
    void generate_requested();
    // A row's checkbox: the rows of this name are chosen for the aquagram or no longer.
    void row_chosen(const QString &name, bool chosen);
    void select_all_requested();
    void clear_selection_requested();
    // The operation, an operand or the baseline changed.
    void operation_inputs_changed();
    void create_requested(const QString &operation);
    // The derived row at `position` of the rows shown, named `name` when asked.
    void rename_requested(int position, const QString &name);
    void delete_requested(int position, const QString &name);

private:
    void build();
    void connect_controls();
    const std::vector<PreviewProcessedRow> &rows() const;
    bool chosen(const QString &name) const;
    void populate_baseline_list();
    QListWidgetItem *section_header_item(const QString &key, const QString &title);
    void add_processed_row_item(int position);
    QWidget *row_widget_for(QListWidgetItem *item);
    QWidget *build_processed_row_widget(
        const PreviewProcessedRow &row, int position, bool derived, const QString &color);
    void set_row_toggle_icon(QToolButton *checkbox, bool checked);
    void on_row_checkbox_toggled(QToolButton *checkbox, const QString &name, bool checked);
    void on_processed_item_clicked(QListWidgetItem *item);
    void update_processed_counter();
    void on_prepared_item_changed(QListWidgetItem *item);
    void show_operation(); // the current operation's controls
    QString create_row_button_label() const;
    void update_subtract_caption();
    void measure_processed_row_height();
    void keep_rows_in_view();

    Widgets ui_;
    // The window's rows and choice, as last shown.
    const std::vector<PreviewProcessedRow> *rows_ = nullptr;
    int prepared_ = 0;
    const QSet<QString> *chosen_ = nullptr;
    std::function<QString()> compose_error_;
    QSet<QString> collapsed_input_sections_;
    ClickToggle pending_prepared_toggle_;
    std::unique_ptr<QListWidgetItem> row_entry_model_;
    // The glyphs of the current fill of the inputs list, read once per fill in the stored theme.
    std::unique_ptr<QIcon> row_check_glyph_;
    std::unique_ptr<QIcon> row_rename_glyph_;
    std::unique_ptr<QIcon> row_delete_glyph_;
    ThemeName row_glyph_theme_ = ThemeName::LIGHT;
    QString look_; // the window's theme, which spare row widgets were polished under
    // Whether the inputs list still holds glyphs or texts of an earlier theme or language.
    bool rows_stale_ = false;
    // The rows' height for the current fill, from the sheet's size and family of their names.
    int processed_row_height_ = 38;
    std::optional<std::pair<QString, QFont>> row_height_measured_for_; // sheet and font
};

} // namespace norvessa
