// The processing page: derived rows and the choice of rows for the aquagram.
#include "window/demo_window.h"

#include "analysis/derived_rows.h"
#include "app/display_ratio.h"
#include "config/settings.h"
#include "resources.h"
#include "widgets/checkable_list_accessibility.h"
#include "widgets/name_list.h"
#include "widgets/panel_columns.h"
#include "widgets/flow_layout.h"
#include "widgets/processed_row_widget.h"
#include "widgets/segmented_control.h"
#include "widgets/wrapping_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace norvessa {

namespace {

const QString SECTION_ORIGINAL = QStringLiteral("original");
const QString SECTION_PROCESSED = QStringLiteral("processed");
const QString OPERATION_AVERAGE = QStringLiteral("average");
const QString OPERATION_ADD = QStringLiteral("add");
const QString OPERATION_SUBTRACT = QStringLiteral("subtract");
const QChar MINUS_SIGN = QChar(0x2212);
// Item-data role of an entry's position in processed_rows_.
constexpr int ROW_POSITION_ROLE = Qt::UserRole + 3;

QLabel *page_label(const QString &object_name, QWidget *parent, bool wrap = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setWordWrap(wrap);
    return label;
}

QPushButton *page_button(const QString &object_name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(object_name);
    return button;
}

QFrame *panel(const QString &object_name, QVBoxLayout *&layout)
{
    auto *frame = new QFrame;
    frame->setObjectName(object_name);
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 18);
    return frame;
}

// The row an entry of one of the page's lists stands for. The entries keep the row's position
// rather than a copy of it: three lists of thousands of rows would copy and free every row's
// values at each refill. Null when the rows changed since the list was filled.
const PreviewProcessedRow *row_of(
    const std::vector<PreviewProcessedRow> &rows, const QListWidgetItem *item)
{
    bool ok = false;
    const int position = item->data(ROW_POSITION_ROLE).toInt(&ok);
    if (!ok || position < 0 || position >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[position];
}

// Bulk refills of a list: emptied, then filled without a repaint and without the model telling
// the view of each entry; at the end the view starts over from the complete model, as after a
// model reset (and screen readers hear of it as one). Told entry by entry, the view restarts a
// timer and updates its bookkeeping thousands of times.
class BulkFill
{
public:
    explicit BulkFill(QListWidget *list)
        : list_(list)
        , updates_(list->updatesEnabled())
        , signals_(list->blockSignals(true))
    {
        list_->setUpdatesEnabled(false);
        list_->clear();
        model_signals_ = list_->model()->blockSignals(true);
    }
    ~BulkFill()
    {
        list_->model()->blockSignals(model_signals_);
        list_->reset();
        list_->blockSignals(signals_);
        list_->setUpdatesEnabled(updates_);
    }
    BulkFill(const BulkFill &) = delete;
    BulkFill &operator=(const BulkFill &) = delete;

private:
    QListWidget *list_;
    bool updates_;
    bool signals_;
    bool model_signals_ = false;
};

} // namespace

QWidget *DemoWindow::build_process_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = Page::page_layout();
    page->setLayout(layout);

    auto *heading_row = new QHBoxLayout;
    heading_row->setSpacing(10);
    // The heading wraps rather than being cut when large text leaves the page narrow.
    process_heading = new WrappingLabel(page);
    process_heading->setObjectName(QStringLiteral("demoHeading"));
    heading_row->addWidget(process_heading);
    QToolButton *recipe_info = info_button(QStringLiteral("recipe"));
    heading_row->addWidget(recipe_info);
    heading_row->addStretch();
    layout->addLayout(heading_row);
    process_source_label = page_label(QStringLiteral("demoSubheading"), page);
    layout->addWidget(process_source_label);
    layout->addSpacing(16);

    auto *columns = new PanelColumns(page);
    layout->addWidget(columns, 1);

    // Left: every row with its aquagram checkbox, in two collapsible sections.
    QVBoxLayout *left = nullptr;
    processed_panel = panel(QStringLiteral("demoResultPanel"), left);
    auto *left_header = new QHBoxLayout;
    processed_heading = page_label(QStringLiteral("demoWorkflowTitle"), processed_panel);
    processed_counter_label = page_label(QStringLiteral("demoCounter"), processed_panel);
    left_header->addWidget(processed_heading);
    left_header->addStretch();
    left_header->addWidget(processed_counter_label);
    left->addLayout(left_header);
    processed_note = page_label(QStringLiteral("demoMuted"), processed_panel, true);
    left->addWidget(processed_note);
    enable_processed_rows_accessibility(SECTION_ROLE);
    auto *rows_list = new ProcessedRowsList(processed_panel);
    rows_list->set_section_role(SECTION_ROLE);
    rows_list->set_row_widget_factory(
        [this](QListWidgetItem *item) { return row_widget_for(item); });
    processed_rows_list = rows_list;
    processed_rows_list->setObjectName(QStringLiteral("demoProcessedRowsList"));
    // Narrow enough that both panels stand side by side in the smallest window at 100 %.
    processed_rows_list->setMinimumWidth(display_px(240));
    processed_rows_list->setSelectionMode(QAbstractItemView::NoSelection);
    left->addWidget(processed_rows_list, 1);
    process_error_label = page_label(QStringLiteral("demoWarning"), processed_panel, true);
    process_error_label->hide();
    left->addWidget(process_error_label);
    process_back_button = page_button(QStringLiteral("demoSecondaryButton"), processed_panel);
    process_generate_button = page_button(QStringLiteral("demoPrimaryButton"), processed_panel);
    select_all_processed_button
        = page_button(QStringLiteral("demoSecondaryButton"), processed_panel);
    clear_processed_button = page_button(QStringLiteral("demoSecondaryButton"), processed_panel);
    // One row where it fits; else Select all and Clear selection, then Generate, wrap below,
    // so that no button's text is cut.
    auto *actions = new FlowLayout;
    actions->setSpacing(12);
    actions->addWidget(process_back_button);
    actions->addWidget(process_generate_button);
    actions->add_stretch();
    actions->add_group({ select_all_processed_button, clear_processed_button }, 12);
    left->addLayout(actions);
    columns->add_panel(processed_panel);

    // Right: the operation, its operands and the baseline of a subtraction.
    QVBoxLayout *right = nullptr;
    operation_panel = panel(QStringLiteral("demoWorkflowCard"), right);
    operation_heading = page_label(QStringLiteral("demoWorkflowTitle"), operation_panel);
    right->addWidget(operation_heading);
    operation_control = new SegmentedControl(
        {
            { OPERATION_AVERAGE, QStringLiteral("Average") },
            { OPERATION_ADD, QStringLiteral("Add") },
            { OPERATION_SUBTRACT, QStringLiteral("Subtract") },
        },
        operation_panel);
    right->addWidget(operation_control, 0, Qt::AlignLeft);
    operation_note = page_label(QStringLiteral("demoMuted"), operation_panel, true);
    right->addWidget(operation_note);
    enable_checkable_list_accessibility(QStringLiteral("demoPreparedRowsList"));
    prepared_rows_list = new NameList(nullptr, operation_panel);
    prepared_rows_list->setObjectName(QStringLiteral("demoPreparedRowsList"));
    prepared_rows_list->setMinimumSize(display_px(290), display_px(120));
    // The sheet draws checked operands through the selection (a sheet cannot see check states),
    // so a click never selects and the selection follows the check marks alone.
    prepared_rows_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Shift ranges and box drags add operands as they add groups, one refresh per gesture.
    static_cast<NameList *>(prepared_rows_list)->enable_check_gestures();
    right->addWidget(prepared_rows_list, 2);
    baseline_controls = new QWidget(operation_panel);
    auto *baseline_layout = new QVBoxLayout(baseline_controls);
    baseline_layout->setContentsMargins(0, 4, 0, 0);
    baseline_layout->setSpacing(6);
    baseline_label = page_label(QStringLiteral("demoMuted"), baseline_controls);
    // As wide as the operands list above it.
    baseline_list = new NameList(prepared_rows_list, baseline_controls);
    baseline_list->setObjectName(QStringLiteral("demoBaselineList"));
    baseline_list->setMinimumHeight(display_px(90));
    baseline_list->setSelectionMode(QAbstractItemView::SingleSelection);
    baseline_layout->addWidget(baseline_label);
    baseline_layout->addWidget(baseline_list, 1);
    right->addWidget(baseline_controls, 1);
    subtract_caption_label = page_label(QStringLiteral("demoMuted"), operation_panel, true);
    subtract_caption_label->hide();
    right->addWidget(subtract_caption_label);
    create_row_button = page_button(QStringLiteral("demoSecondaryButton"), operation_panel);
    right->addWidget(create_row_button);
    columns->add_panel(operation_panel);

    connect(processed_rows_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { on_processed_item_clicked(item); });
    connect(prepared_rows_list, &QListWidget::itemChanged, this,
        [this](QListWidgetItem *item) { on_prepared_item_changed(item); });
    connect(static_cast<NameList *>(prepared_rows_list), &NameList::checks_added, this,
        [this] { on_prepared_item_changed(nullptr); });
    connect(prepared_rows_list, &QListWidget::itemPressed, this,
        [this](QListWidgetItem *item) { remember_prepared_toggle(item); });
    connect(prepared_rows_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { click_toggle_prepared_item(item); });
    connect(baseline_list, &QListWidget::itemSelectionChanged, this,
        [this] { on_baseline_selection_changed(); });
    connect(operation_control, &SegmentedControl::changed, this,
        [this](const QString &operation) { operation_changed(operation); });
    connect(process_back_button, &QPushButton::clicked, this, [this] {
        set_page(SELECT);
        refresh_state();
    });
    connect(process_generate_button, &QPushButton::clicked, this, [this] { generate(); });
    connect(select_all_processed_button, &QPushButton::clicked, this,
        [this] { select_all_processed_rows(); });
    connect(clear_processed_button, &QPushButton::clicked, this,
        [this] { clear_processed_selection(); });
    connect(create_row_button, &QPushButton::clicked, this, [this] { create_derived_row(); });

    // Tab walks the page as it reads: the left panel top to bottom, then the right one (the row
    // buttons join in after the inputs list as the rows get their widgets).
    std::vector<QWidget *> order { recipe_info, processed_rows_list, process_back_button,
        process_generate_button, select_all_processed_button, clear_processed_button };
    for (const QString &value : operation_control->values())
        order.push_back(operation_control->button(value));
    for (QWidget *widget : { static_cast<QWidget *>(prepared_rows_list),
             static_cast<QWidget *>(baseline_list), static_cast<QWidget *>(create_row_button) })
        order.push_back(widget);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    baseline_controls->setVisible(false);
    retranslate_processing_page();
    return page;
}

void DemoWindow::retranslate_processing_page()
{
    if (!process_heading)
        return;
    process_heading->setText(
        t(QStringLiteral("process_heading"), QStringLiteral("Process the selected groups")));
    operation_heading->setText(t(QStringLiteral("operation_heading"), QStringLiteral("Operation")));
    operation_control->set_option_text(
        OPERATION_AVERAGE, t(QStringLiteral("operation_average"), QStringLiteral("Average")));
    operation_control->set_option_text(
        OPERATION_ADD, t(QStringLiteral("operation_add"), QStringLiteral("Add")));
    operation_control->set_option_text(
        OPERATION_SUBTRACT, t(QStringLiteral("operation_subtract"), QStringLiteral("Subtract")));
    operation_note->setText(t(QStringLiteral("operation_note"),
        QStringLiteral("Average and Add use two or more checked groups. Subtract adjusts any "
                       "number of checked groups against one baseline.")));
    baseline_label->setText(t(QStringLiteral("baseline_label"), QStringLiteral("Baseline group")));
    create_row_button->setText(create_row_button_label());
    processed_heading->setText(
        t(QStringLiteral("processed_heading"), QStringLiteral("Inputs for Aquagram")));
    processed_note->setText(t(QStringLiteral("processed_note"),
        QStringLiteral("Choose one or more rows. Multiple selections create multiple Aquagram® "
                       "lines; the table shows their overall mean and the exports hold each "
                       "line.")));
    // Screen readers tell the three lists apart by the heading or caption above each.
    processed_rows_list->setAccessibleName(processed_heading->text());
    prepared_rows_list->setAccessibleName(operation_heading->text());
    baseline_list->setAccessibleName(baseline_label->text());
    select_all_processed_button->setText(
        t(QStringLiteral("select_all"), QStringLiteral("Select all")));
    clear_processed_button->setText(
        t(QStringLiteral("clear_selection"), QStringLiteral("Clear selection")));
    process_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    process_generate_button->setText(
        t(QStringLiteral("generate"), QStringLiteral("Generate Classic-12 Aquagram®")));
    update_processed_counter();
    update_subtract_caption();
}

// ---- Filling the page ----

void DemoWindow::populate_processing_lists()
{
    pending_prepared_toggle_.reset();
    {
        QListWidgetItem model_entry(QString {});
        model_entry.setData(ROW_POSITION_ROLE, 0);
        model_entry.setFlags(model_entry.flags() | Qt::ItemIsUserCheckable);
        model_entry.setCheckState(Qt::Unchecked);
        static_cast<NameList *>(prepared_rows_list)
            ->refill(model_entry, static_cast<int>(processed_rows_.size()),
                [this](QListWidgetItem &entry, int position) {
                    entry.setText(processed_rows_[position].name);
                    entry.setData(ROW_POSITION_ROLE, position);
                    entry.setCheckState(Qt::Unchecked);
                });
    }
    populate_baseline_list();
    populate_processed_rows_list();
    process_source_label->setText(source_display_name());
    process_error_label->hide();
    // Every caller refreshes once the page is filled.
    show_operation();
}

void DemoWindow::populate_baseline_list()
{
    QListWidgetItem model_entry(QString {});
    model_entry.setData(ROW_POSITION_ROLE, 0);
    model_entry.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled); // a choice, not a check
    static_cast<NameList *>(baseline_list)
        ->refill(model_entry, static_cast<int>(processed_rows_.size()),
            [this](QListWidgetItem &entry, int position) {
                entry.setText(processed_rows_[position].name);
                entry.setData(ROW_POSITION_ROLE, position);
            });
}

void DemoWindow::populate_processed_rows_list()
{
    if (!processed_rows_list)
        return;
    // One glyph lookup per theme, in the stored theme, shared by every row.
    const ThemeName theme = Settings().demo_theme();
    if (!row_check_glyph_ || row_glyph_theme_ != theme) {
        const bool light = theme == ThemeName::LIGHT;
        row_check_glyph_ = std::make_unique<QIcon>(
            resource_path(light ? QStringLiteral("icons/check_mark_light.svg")
                                : QStringLiteral("icons/check_mark_dark.svg")));
        // A missing file gives an empty icon: nothing is shown and nothing reported.
        row_rename_glyph_
            = std::make_unique<QIcon>(themed_icon_path(QStringLiteral("edit_pencil"), theme));
        row_delete_glyph_
            = std::make_unique<QIcon>(themed_icon_path(QStringLiteral("close_cross"), theme));
        row_glyph_theme_ = theme;
    }
    // Built with the stored theme's glyphs: a theme change made earlier needs no second rebuild
    // when the page is next shown.
    processed_rows_stale_ = false;
    measure_processed_row_height();

    QList<int> header_rows;
    {
        BulkFill fill(processed_rows_list);
        const int prepared
            = static_cast<int>(std::min(prepared_rows_.size(), processed_rows_.size()));
        const int total = static_cast<int>(processed_rows_.size());
        const struct
        {
            const QString &key;
            const char *title_key;
            const char *title;
            int begin;
            int end;
            bool derived; // derived rows alone can be renamed and deleted
        } sections[] = {
            { SECTION_ORIGINAL, "inputs_original_header", "Original groups · SNV applied", 0,
                prepared, false },
            { SECTION_PROCESSED, "inputs_processed_header", "Processed results", prepared, total,
                true },
        };
        for (const auto &section : sections) {
            if (section.begin >= section.end)
                continue;
            header_rows.append(processed_rows_list->count());
            processed_rows_list->addItem(section_header_item(section.key,
                t(QString::fromLatin1(section.title_key), QString::fromUtf8(section.title))));
            if (collapsed_input_sections_.contains(section.key))
                continue;
            for (int position = section.begin; position < section.end; ++position)
                add_processed_row_item(position);
        }
    }
    auto *rows = static_cast<ProcessedRowsList *>(processed_rows_list);
    rows->tell_entry_sizes(processed_row_height_, header_rows);
    // Row widgets kept from the last fill are reused while the window's theme holds.
    rows->set_look(property("demoTheme").toString());
    rows->attach_row_widgets();
    update_processed_counter();
}

QListWidgetItem *DemoWindow::section_header_item(const QString &key, const QString &title)
{
    const bool collapsed = collapsed_input_sections_.contains(key);
    auto *item
        = new QListWidgetItem((collapsed ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + title);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(SECTION_ROLE, key);
    item->setToolTip(t(QStringLiteral("section_toggle_tooltip"),
        QStringLiteral("Click to expand or collapse this section")));
    item->setForeground(QColor(QStringLiteral("#7e8797")));
    item->setFont(static_cast<ProcessedRowsList *>(processed_rows_list)->section_header_font());
    return item;
}

void DemoWindow::add_processed_row_item(int position)
{
    // The entry's widget is built by row_widget_for once the entry comes near the visible part.
    // Entries are copies of one made once per height, as the operands' are (their data shared
    // until each is given its position).
    if (!row_entry_model_ || row_entry_model_->sizeHint().height() != processed_row_height_) {
        row_entry_model_ = std::make_unique<QListWidgetItem>();
        row_entry_model_->setData(ROW_POSITION_ROLE, 0);
        row_entry_model_->setFlags(Qt::ItemIsEnabled);
        row_entry_model_->setSizeHint(QSize(0, processed_row_height_));
    }
    QListWidgetItem *item = row_entry_model_->clone();
    item->setData(ROW_POSITION_ROLE, position);
    processed_rows_list->addItem(item);
}

// The rows' height as the sheet sizes their names now: the Japanese families are taller than
// the English ones, and at large text their line no longer fits the usual height.
void DemoWindow::measure_processed_row_height()
{
    // The probe's polish is what costs: measured again only when the sheet or font changed.
    const QString sheet = styleSheet();
    const QFont font = processed_rows_list->viewport()->font();
    if (row_height_measured_for_ && row_height_measured_for_->first == sheet
        && row_height_measured_for_->second == font)
        return;
    // Tall letters, a descender and a kanji: a name's text can be a pixel taller than the line.
    QLabel probe(QStringLiteral("ÅgQ群"), processed_rows_list->viewport());
    probe.setObjectName(QStringLiteral("demoProcessedRowName"));
    probe.ensurePolished();
    processed_row_height_ = std::max(ProcessedRowWidget::display_height(),
        probe.sizeHint().height() + ProcessedRowWidget::VERTICAL_MARGINS);
    row_height_measured_for_ = std::pair { sheet, font };
}

QWidget *DemoWindow::row_widget_for(QListWidgetItem *item)
{
    if (!row_check_glyph_ || !item->data(SECTION_ROLE).toString().isEmpty())
        return nullptr;
    bool ok = false;
    const int position = item->data(ROW_POSITION_ROLE).toInt(&ok);
    if (!ok || position < 0 || position >= static_cast<int>(processed_rows_.size()))
        return nullptr;
    const bool derived = position >= static_cast<int>(prepared_rows_.size());
    return build_processed_row_widget(
        processed_rows_[position], position, derived, QString::fromLatin1(line_color(position)));
}

QWidget *DemoWindow::build_processed_row_widget(
    const PreviewProcessedRow &row, int position, bool derived, const QString &color)
{
    const FormatValues name_value { { QStringLiteral("name"), row.name } };
    ProcessedRowWidget::Texts texts;
    texts.checkbox_accessible = tf(QStringLiteral("row_checkbox_accessible"),
        QStringLiteral("Select {name} for the Aquagram"), name_value);
    if (derived) {
        texts.rename_tooltip = t(QStringLiteral("rename_row"), QStringLiteral("Rename"));
        texts.rename_accessible = tf(
            QStringLiteral("rename_row_accessible"), QStringLiteral("Rename {name}"), name_value);
        texts.delete_tooltip = t(QStringLiteral("delete_row"), QStringLiteral("Delete"));
        texts.delete_accessible = tf(
            QStringLiteral("delete_row_accessible"), QStringLiteral("Delete {name}"), name_value);
    }
    const ProcessedRowWidget::Glyphs glyphs { *row_check_glyph_, *row_rename_glyph_,
        *row_delete_glyph_ };
    const bool checked = checked_processed_names_.contains(row.name);
    auto *rows = static_cast<ProcessedRowsList *>(processed_rows_list);
    if (ProcessedRowWidget *spare = rows->take_spare(derived, row.name)) {
        spare->set_row(row.name, row.formula, color, checked, texts, glyphs);
        spare->set_position(position);
        spare->setFixedHeight(processed_row_height_);
        return spare;
    }
    // Built on the viewport it is shown on, so that it is polished there once.
    auto *widget = new ProcessedRowWidget(
        row.name, row.formula, color, derived, checked, texts, glyphs, rows->viewport());
    widget->set_position(position);
    widget->setFixedHeight(processed_row_height_);
    // A widget shows one row after another: the handlers ask it for the row it shows now.
    connect(widget, &ProcessedRowWidget::checked_changed, this, [this, widget](bool on) {
        on_row_checkbox_toggled(widget->checkbox(), widget->name(), on);
    });
    if (derived) {
        // The dialog opens once the press has returned: a screen reader's press action waits
        // for its handler, and a modal dialog inside it would hold that press until closed.
        connect(widget, &ProcessedRowWidget::rename_requested, this, [this, widget] {
            QMetaObject::invokeMethod(
                this,
                [this, position = widget->position(), name = widget->name()] {
                    rename_processed_row(position, name);
                },
                Qt::QueuedConnection);
        });
        connect(widget, &ProcessedRowWidget::delete_requested, this, [this, widget] {
            const QString name = widget->name();
            delete_processed_row(widget->position(), name);
        });
    }
    return widget;
}

// ---- Choosing rows for the aquagram ----

void DemoWindow::set_row_toggle_icon(QToolButton *checkbox, bool checked)
{
    ProcessedRowWidget::set_toggle_icon(
        checkbox, checked, row_check_glyph_ ? *row_check_glyph_ : QIcon());
}

void DemoWindow::on_row_checkbox_toggled(QToolButton *checkbox, const QString &name, bool checked)
{
    set_row_toggle_icon(checkbox, checked);
    if (checked)
        checked_processed_names_.insert(name);
    else
        checked_processed_names_.remove(name);
    // Rows are chosen by name, so a shown row of the same name follows at once (rows without a
    // widget get their state from the set when they are next shown).
    for (QWidget *shown : static_cast<ProcessedRowsList *>(processed_rows_list)->row_widgets()) {
        auto *widget = qobject_cast<ProcessedRowWidget *>(shown);
        if (!widget || widget->checkbox() == checkbox || widget->name() != name
            || widget->checkbox()->isChecked() == checked)
            continue;
        const QSignalBlocker blocker(widget->checkbox());
        widget->checkbox()->setChecked(checked);
        set_row_toggle_icon(widget->checkbox(), checked);
    }
    refresh_state();
}

void DemoWindow::on_processed_item_clicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString key = item->data(SECTION_ROLE).toString();
    if (key.isEmpty())
        return;
    if (collapsed_input_sections_.contains(key))
        collapsed_input_sections_.remove(key);
    else
        collapsed_input_sections_.insert(key);
    populate_processed_rows_list();
}

void DemoWindow::select_all_processed_rows()
{
    for (const PreviewProcessedRow &row : processed_rows_)
        checked_processed_names_.insert(row.name);
    populate_processed_rows_list();
    refresh_state();
}

void DemoWindow::clear_processed_selection()
{
    checked_processed_names_.clear();
    populate_processed_rows_list();
    refresh_state();
}

void DemoWindow::update_processed_counter()
{
    if (!processed_counter_label)
        return;
    qsizetype count = 0;
    for (const PreviewProcessedRow &row : processed_rows_)
        count += checked_processed_names_.contains(row.name) ? 1 : 0;
    processed_counter_label->setText(
        tf(QStringLiteral("selected_count"), QStringLiteral("{count} selected"),
            { { QStringLiteral("count"), QString::number(count) } }));
}

std::vector<PreviewProcessedRow> DemoWindow::checked_processed_rows() const
{
    std::vector<PreviewProcessedRow> rows;
    for (const PreviewProcessedRow &row : processed_rows_) {
        if (checked_processed_names_.contains(row.name))
            rows.push_back(row);
    }
    return rows;
}

// ---- Operands, baseline and operation ----

void DemoWindow::remember_prepared_toggle(QListWidgetItem *item)
{
    pending_prepared_toggle_.press(item);
}

void DemoWindow::click_toggle_prepared_item(QListWidgetItem *item)
{
    pending_prepared_toggle_.click(item);
}

void DemoWindow::on_prepared_item_changed(QListWidgetItem *item)
{
    // Past QListWidgetItem::setSelected, which refuses in a list without user selection.
    if (item && item->listWidget()) {
        QListWidget *list = item->listWidget();
        list->selectionModel()->select(list->model()->index(list->row(item), 0),
            item->checkState() == Qt::Checked ? QItemSelectionModel::Select
                                              : QItemSelectionModel::Deselect);
    }
    // Any change of the operands asks for the baseline again. The entries stay the same rows,
    // so the choice is dropped rather than every entry rebuilt, once per check mark.
    {
        const QSignalBlocker quiet(baseline_list);
        baseline_list->selectionModel()->clear();
    }
    update_subtract_caption();
    refresh_state();
}

std::vector<PreviewProcessedRow> DemoWindow::checked_prepared_rows() const
{
    std::vector<PreviewProcessedRow> rows;
    for (int i = 0; i < prepared_rows_list->count(); ++i) {
        const QListWidgetItem *item = prepared_rows_list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (const PreviewProcessedRow *row = row_of(processed_rows_, item))
            rows.push_back(*row);
    }
    return rows;
}

int DemoWindow::checked_operand_count() const
{
    return static_cast<const NameList *>(prepared_rows_list)->checked_count();
}

std::optional<PreviewProcessedRow> DemoWindow::chosen_baseline() const
{
    const QList<QListWidgetItem *> chosen = baseline_list->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    const PreviewProcessedRow *row = row_of(processed_rows_, chosen.first());
    return row ? std::optional<PreviewProcessedRow>(*row) : std::nullopt;
}

void DemoWindow::on_baseline_selection_changed()
{
    update_subtract_caption();
    refresh_state();
}

void DemoWindow::operation_changed(const QString &)
{
    show_operation();
    refresh_state();
}

void DemoWindow::show_operation()
{
    baseline_controls->setVisible(operation_control->current() == OPERATION_SUBTRACT);
    create_row_button->setText(create_row_button_label());
    update_subtract_caption();
}

QString DemoWindow::create_row_button_label() const
{
    const QString operation = operation_control->current();
    if (operation == OPERATION_AVERAGE)
        return t(QStringLiteral("create_row_average"), QStringLiteral("Create average row"));
    if (operation == OPERATION_ADD)
        return t(QStringLiteral("create_row_add"), QStringLiteral("Create sum row"));
    if (operation == OPERATION_SUBTRACT)
        return t(QStringLiteral("create_row_subtract"), QStringLiteral("Create subtract row(s)"));
    return t(QStringLiteral("create_row"), QStringLiteral("Create row"));
}

void DemoWindow::update_subtract_caption()
{
    if (!subtract_caption_label)
        return;
    const std::optional<PreviewProcessedRow> baseline
        = operation_control->current() == OPERATION_SUBTRACT ? chosen_baseline() : std::nullopt;
    QStringList outputs;
    if (baseline) {
        for (int i = 0; i < prepared_rows_list->count(); ++i) {
            const QListWidgetItem *item = prepared_rows_list->item(i);
            if (item->checkState() == Qt::Checked)
                outputs.append(item->text() + u' ' + MINUS_SIGN + u' ' + baseline->name);
        }
    }
    if (outputs.isEmpty()) {
        subtract_caption_label->hide();
        return;
    }
    // A few results by name keep the caption short; the tooltip lists every one.
    constexpr qsizetype named = 3;
    QString shown = outputs.mid(0, named).join(QStringLiteral(", "));
    if (outputs.size() > named) {
        shown += u' '
            + tf(QStringLiteral("subtract_caption_more"), QStringLiteral("… and {count} more"),
                { { QStringLiteral("count"), QString::number(outputs.size() - named) } });
    }
    const bool one = outputs.size() == 1;
    subtract_caption_label->setText(
        tf(one ? QStringLiteral("subtract_caption_one") : QStringLiteral("subtract_caption"),
            one ? QStringLiteral("Creates {count} result: {outputs}")
                : QStringLiteral("Creates {count} results: {outputs}"),
            { { QStringLiteral("count"), QString::number(outputs.size()) },
                { QStringLiteral("outputs"), shown } }));
    subtract_caption_label->setToolTip(outputs.join(u'\n'));
    subtract_caption_label->show();
}

void DemoWindow::refresh_processing_buttons()
{
    if (!process_generate_button)
        return;
    bool chosen = false;
    for (const PreviewProcessedRow &row : processed_rows_) {
        if (checked_processed_names_.contains(row.name)) {
            chosen = true;
            break;
        }
    }
    process_generate_button->setEnabled(chosen && data_.has_value() && recipe_.has_value());
    const int operands = checked_operand_count();
    create_row_button->setEnabled(operation_control->current() == OPERATION_SUBTRACT
            ? operands >= 1 && !baseline_list->selectedItems().isEmpty()
            : operands >= 2);
}

} // namespace norvessa
