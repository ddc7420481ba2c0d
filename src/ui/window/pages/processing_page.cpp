// The processing page: derived rows and the choice of rows for the aquagram.
#include "window/pages/processing_page.h"

#include "app/display_ratio.h"
#include "app/themed_icons.h"
#include "config/settings.h"
#include "report/palette.h"
#include "resources.h"
#include "widgets/bulk_fill.h"
#include "widgets/checkable_list_accessibility.h"
#include "widgets/flow_layout.h"
#include "widgets/name_list.h"
#include "widgets/panel_columns.h"
#include "widgets/processed_row_widget.h"
#include "widgets/processed_rows_accessibility.h"
#include "widgets/processed_rows_list.h"
#include "widgets/segmented_control.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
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
// Item-data role of an entry's position among the rows shown.
constexpr int ROW_POSITION_ROLE = Qt::UserRole + 3;

QFrame *panel(const QString &object_name, QVBoxLayout *&layout)
{
    auto *frame = new QFrame;
    frame->setObjectName(object_name);
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 18);
    return frame;
}

const std::vector<PreviewProcessedRow> NO_ROWS;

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

} // namespace

ProcessingPage::ProcessingPage(PageHost &host, QWidget *parent)
    : Page(host, parent)
{
    build();
}

ProcessingPage::~ProcessingPage() = default;

void ProcessingPage::build()
{
    const HeadingRow top = lay_out_with_heading(QStringLiteral("recipe"));
    QVBoxLayout *layout = top.column;
    ui_.process_heading = top.heading;
    QToolButton *recipe_info = top.info;
    ui_.process_source_label = page_label(QStringLiteral("demoSubheading"), this);
    layout->addWidget(ui_.process_source_label);
    layout->addSpacing(16);

    auto *columns = new PanelColumns(this);
    layout->addWidget(columns, 1);

    // Left: every row with its aquagram checkbox, in two collapsible sections.
    QVBoxLayout *left = nullptr;
    ui_.processed_panel = panel(QStringLiteral("demoResultPanel"), left);
    auto *left_header = new QHBoxLayout;
    ui_.processed_heading = page_label(QStringLiteral("demoWorkflowTitle"), ui_.processed_panel);
    ui_.processed_counter_label = page_label(QStringLiteral("demoCounter"), ui_.processed_panel);
    left_header->addWidget(ui_.processed_heading);
    left_header->addStretch();
    left_header->addWidget(ui_.processed_counter_label);
    left->addLayout(left_header);
    ui_.processed_note = page_label(QStringLiteral("demoMuted"), ui_.processed_panel, true);
    left->addWidget(ui_.processed_note);
    enable_processed_rows_accessibility(SECTION_ROLE);
    ui_.processed_rows_list = new ProcessedRowsList(ui_.processed_panel);
    ui_.processed_rows_list->set_section_role(SECTION_ROLE);
    ui_.processed_rows_list->set_row_widget_factory(
        [this](QListWidgetItem *item) { return row_widget_for(item); });
    ui_.processed_rows_list->setObjectName(QStringLiteral("demoProcessedRowsList"));
    ui_.processed_rows_list->setSelectionMode(QAbstractItemView::NoSelection);
    left->addWidget(ui_.processed_rows_list, 1);
    ui_.process_error_label = page_label(QStringLiteral("demoWarning"), ui_.processed_panel, true);
    ui_.process_error_label->hide();
    left->addWidget(ui_.process_error_label);
    ui_.process_back_button
        = page_button(QStringLiteral("demoSecondaryButton"), ui_.processed_panel);
    ui_.process_generate_button
        = page_button(QStringLiteral("demoPrimaryButton"), ui_.processed_panel);
    ui_.select_all_processed_button
        = page_button(QStringLiteral("demoSecondaryButton"), ui_.processed_panel);
    ui_.clear_processed_button
        = page_button(QStringLiteral("demoSecondaryButton"), ui_.processed_panel);
    // One row where it fits; else Select all and Clear selection, then Generate, wrap below,
    // so that no button's text is cut.
    auto *actions = new FlowLayout;
    actions->setSpacing(12);
    actions->addWidget(ui_.process_back_button);
    actions->addWidget(ui_.process_generate_button);
    actions->add_stretch();
    actions->add_group({ ui_.select_all_processed_button, ui_.clear_processed_button }, 12);
    left->addLayout(actions);
    columns->add_panel(ui_.processed_panel);

    // Right: the operation, its operands and the baseline of a subtraction.
    QVBoxLayout *right = nullptr;
    ui_.operation_panel = panel(QStringLiteral("demoWorkflowCard"), right);
    ui_.operation_heading = page_label(QStringLiteral("demoWorkflowTitle"), ui_.operation_panel);
    right->addWidget(ui_.operation_heading);
    ui_.operation_control = new SegmentedControl(
        {
            { OPERATION_AVERAGE, QStringLiteral("Average") },
            { OPERATION_ADD, QStringLiteral("Add") },
            { OPERATION_SUBTRACT, QStringLiteral("Subtract") },
        },
        ui_.operation_panel);
    ui_.operation_heading->setBuddy(ui_.operation_control); // names the choice for a screen reader
    right->addWidget(ui_.operation_control, 0, Qt::AlignLeft);
    ui_.operation_note = page_label(QStringLiteral("demoMuted"), ui_.operation_panel, true);
    right->addWidget(ui_.operation_note);
    enable_checkable_list_accessibility(QStringLiteral("demoPreparedRowsList"));
    ui_.prepared_rows_list = new NameList(nullptr, ui_.operation_panel);
    ui_.prepared_rows_list->setObjectName(QStringLiteral("demoPreparedRowsList"));
    ui_.prepared_rows_list->set_rows_in_view(5, display_px(120));
    // The sheet draws checked operands through the selection (a sheet cannot see check states),
    // so a click never selects and the selection follows the check marks alone.
    ui_.prepared_rows_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Shift ranges and box drags add operands as they add groups, one refresh per gesture.
    ui_.prepared_rows_list->enable_check_gestures();
    right->addWidget(ui_.prepared_rows_list, 2);
    ui_.baseline_controls = new QWidget(ui_.operation_panel);
    auto *baseline_layout = new QVBoxLayout(ui_.baseline_controls);
    baseline_layout->setContentsMargins(0, 4, 0, 0);
    baseline_layout->setSpacing(6);
    ui_.baseline_label = page_label(QStringLiteral("demoMuted"), ui_.baseline_controls);
    // As wide as the operands list above it.
    ui_.baseline_list = new NameList(ui_.prepared_rows_list, ui_.baseline_controls);
    ui_.baseline_list->setObjectName(QStringLiteral("demoBaselineList"));
    ui_.baseline_list->set_rows_in_view(4);
    ui_.baseline_list->setSelectionMode(QAbstractItemView::SingleSelection);
    baseline_layout->addWidget(ui_.baseline_label);
    baseline_layout->addWidget(ui_.baseline_list, 1);
    right->addWidget(ui_.baseline_controls, 1);
    ui_.subtract_caption_label = page_label(QStringLiteral("demoMuted"), ui_.operation_panel, true);
    ui_.subtract_caption_label->hide();
    right->addWidget(ui_.subtract_caption_label);
    ui_.create_row_button = page_button(QStringLiteral("demoSecondaryButton"), ui_.operation_panel);
    right->addWidget(ui_.create_row_button);
    columns->add_panel(ui_.operation_panel);
    // Narrow enough that both panels stand side by side in the smallest window at 100 %; one
    // above the other they take the page's width, which at a display ratio of 2 is less.
    columns->set_list_width(ui_.processed_rows_list, display_px(240));
    columns->set_list_width(ui_.prepared_rows_list, display_px(290));

    connect_controls();

    // Tab walks the page as it reads: the left panel top to bottom, then the right one (the row
    // buttons join in after the inputs list as the rows get their widgets).
    std::vector<QWidget *> order { recipe_info, ui_.processed_rows_list, ui_.process_back_button,
        ui_.process_generate_button, ui_.select_all_processed_button, ui_.clear_processed_button };
    for (const QString &value : ui_.operation_control->values())
        order.push_back(ui_.operation_control->button(value));
    for (QWidget *widget :
        { static_cast<QWidget *>(ui_.prepared_rows_list), static_cast<QWidget *>(ui_.baseline_list),
            static_cast<QWidget *>(ui_.create_row_button) })
        order.push_back(widget);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    ui_.baseline_controls->setVisible(false);
    retranslate();
}

void ProcessingPage::connect_controls()
{
    connect(ui_.processed_rows_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { on_processed_item_clicked(item); });
    connect(ui_.prepared_rows_list, &QListWidget::itemChanged, this,
        [this](QListWidgetItem *item) { on_prepared_item_changed(item); });
    connect(ui_.prepared_rows_list, &NameList::checks_added, this,
        [this] { on_prepared_item_changed(nullptr); });
    connect(ui_.prepared_rows_list, &QAbstractItemView::pressed, this,
        [this](const QModelIndex &entry) { pending_prepared_toggle_.press(entry); });
    connect(ui_.prepared_rows_list, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &entry) { pending_prepared_toggle_.click(entry); });
    connect(ui_.baseline_list, &QListWidget::itemSelectionChanged, this, [this] {
        update_subtract_caption();
        Q_EMIT operation_inputs_changed();
    });
    connect(ui_.operation_control, &SegmentedControl::changed, this, [this] {
        show_operation();
        Q_EMIT operation_inputs_changed();
    });
    connect(ui_.process_back_button, &QPushButton::clicked, this, &ProcessingPage::back_requested);
    connect(ui_.process_generate_button, &QPushButton::clicked, this,
        &ProcessingPage::generate_requested);
    connect(ui_.select_all_processed_button, &QPushButton::clicked, this,
        &ProcessingPage::select_all_requested);
    connect(ui_.clear_processed_button, &QPushButton::clicked, this,
        &ProcessingPage::clear_selection_requested);
    connect(ui_.create_row_button, &QPushButton::clicked, this,
        [this] { Q_EMIT create_requested(ui_.operation_control->current()); });
}

void ProcessingPage::retranslate()
{
    ui_.process_heading->setText(
        t(QStringLiteral("process_heading"), QStringLiteral("Process the selected groups")));
    ui_.operation_heading->setText(
        t(QStringLiteral("operation_heading"), QStringLiteral("Operation")));
    ui_.operation_control->set_option_text(
        OPERATION_AVERAGE, t(QStringLiteral("operation_average"), QStringLiteral("Average")));
    ui_.operation_control->set_option_text(
        OPERATION_ADD, t(QStringLiteral("operation_add"), QStringLiteral("Add")));
    ui_.operation_control->set_option_text(
        OPERATION_SUBTRACT, t(QStringLiteral("operation_subtract"), QStringLiteral("Subtract")));
    ui_.operation_note->setText(t(QStringLiteral("operation_note"),
        QStringLiteral("Average and Add use two or more checked groups. Subtract adjusts any "
                       "number of checked groups against one baseline.")));
    ui_.baseline_label->setText(
        t(QStringLiteral("baseline_label"), QStringLiteral("Baseline group")));
    ui_.create_row_button->setText(create_row_button_label());
    ui_.processed_heading->setText(
        t(QStringLiteral("processed_heading"), QStringLiteral("Inputs for Aquagram")));
    ui_.processed_note->setText(t(QStringLiteral("processed_note"),
        QStringLiteral("Choose one or more rows. Multiple selections create multiple Aquagram® "
                       "lines; the table shows their overall mean and the exports hold each "
                       "line.")));
    // Screen readers tell the three lists apart by the heading or caption above each.
    ui_.processed_rows_list->setAccessibleName(ui_.processed_heading->text());
    ui_.prepared_rows_list->setAccessibleName(ui_.operation_heading->text());
    ui_.baseline_list->setAccessibleName(ui_.baseline_label->text());
    ui_.select_all_processed_button->setText(
        t(QStringLiteral("select_all"), QStringLiteral("Select all")));
    ui_.clear_processed_button->setText(
        t(QStringLiteral("clear_selection"), QStringLiteral("Clear selection")));
    ui_.process_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    ui_.process_generate_button->setText(
        t(QStringLiteral("generate"), QStringLiteral("Generate Classic-12 Aquagram®")));
    update_processed_counter();
    update_subtract_caption();
    // A failure whose inputs are gone is cleared rather than left in the old language.
    ui_.process_error_label->setText(compose_error_ ? compose_error_() : QString());
}

const std::vector<PreviewProcessedRow> &ProcessingPage::rows() const
{
    return rows_ ? *rows_ : NO_ROWS;
}

bool ProcessingPage::chosen(const QString &name) const
{
    return chosen_ && chosen_->contains(name);
}

// ---- Filling the page ----

void ProcessingPage::show_rows(const std::vector<PreviewProcessedRow> &rows, int prepared,
    const QSet<QString> &chosen, const QString &source_name)
{
    rows_ = &rows;
    prepared_ = prepared;
    chosen_ = &chosen;
    pending_prepared_toggle_.reset();
    {
        QListWidgetItem model_entry(QString {});
        model_entry.setData(ROW_POSITION_ROLE, 0);
        model_entry.setFlags(model_entry.flags() | Qt::ItemIsUserCheckable);
        model_entry.setCheckState(Qt::Unchecked);
        ui_.prepared_rows_list->refill(model_entry, static_cast<int>(rows.size()),
            [&rows](QListWidgetItem &entry, int position) {
                entry.setText(rows[position].name);
                entry.setData(ROW_POSITION_ROLE, position);
                entry.setCheckState(Qt::Unchecked);
            });
    }
    populate_baseline_list();
    show_choice();
    ui_.process_source_label->setText(source_name);
    ui_.process_error_label->hide();
    // Every caller refreshes once the page is filled.
    show_operation();
}

void ProcessingPage::populate_baseline_list()
{
    QListWidgetItem model_entry(QString {});
    model_entry.setData(ROW_POSITION_ROLE, 0);
    model_entry.setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled); // a choice, not a check
    ui_.baseline_list->refill(
        model_entry, static_cast<int>(rows().size()), [this](QListWidgetItem &entry, int position) {
            entry.setText(rows()[position].name);
            entry.setData(ROW_POSITION_ROLE, position);
        });
}

void ProcessingPage::show_choice()
{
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
    rows_stale_ = false;
    measure_processed_row_height();

    QList<int> header_rows;
    {
        BulkFill fill(ui_.processed_rows_list);
        const int total = static_cast<int>(rows().size());
        const int prepared = std::min(prepared_, total);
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
            header_rows.append(ui_.processed_rows_list->count());
            ui_.processed_rows_list->addItem(section_header_item(section.key,
                t(QString::fromLatin1(section.title_key), QString::fromUtf8(section.title))));
            if (collapsed_input_sections_.contains(section.key))
                continue;
            for (int position = section.begin; position < section.end; ++position)
                add_processed_row_item(position);
        }
    }
    ProcessedRowsList *rows_list = ui_.processed_rows_list;
    rows_list->tell_entry_sizes(processed_row_height_, header_rows);
    // Row widgets kept from the last fill are reused while the window's theme holds.
    rows_list->set_look(look_);
    rows_list->attach_row_widgets();
    update_processed_counter();
}

QListWidgetItem *ProcessingPage::section_header_item(const QString &key, const QString &title)
{
    const bool collapsed = collapsed_input_sections_.contains(key);
    auto *item
        = new QListWidgetItem((collapsed ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + title);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(SECTION_ROLE, key);
    item->setToolTip(t(QStringLiteral("section_toggle_tooltip"),
        QStringLiteral("Click to expand or collapse this section")));
    item->setForeground(QColor(QStringLiteral("#7e8797")));
    item->setFont(ui_.processed_rows_list->section_header_font());
    return item;
}

void ProcessingPage::add_processed_row_item(int position)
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
    ui_.processed_rows_list->addItem(item);
}

// The rows' height as the sheet sizes their names now: the Japanese families are taller than
// the English ones, and at large text their line no longer fits the usual height.
void ProcessingPage::measure_processed_row_height()
{
    // The probe's polish is what costs: measured again only when the sheet or font changed.
    const QString sheet = window()->styleSheet();
    const QFont font = ui_.processed_rows_list->viewport()->font();
    if (row_height_measured_for_ && row_height_measured_for_->first == sheet
        && row_height_measured_for_->second == font)
        return;
    // Tall letters, a descender and a kanji: a name's text can be a pixel taller than the line.
    QLabel probe(QStringLiteral("ÅgQ群"), ui_.processed_rows_list->viewport());
    probe.setObjectName(QStringLiteral("demoProcessedRowName"));
    probe.ensurePolished();
    processed_row_height_ = std::max(ProcessedRowWidget::display_height(),
        probe.sizeHint().height() + ProcessedRowWidget::VERTICAL_MARGINS);
    row_height_measured_for_ = std::pair { sheet, font };
    keep_rows_in_view();
}

// However large the text, the inputs list keeps five entries in view: the page scrolls rather
// than squeeze it to a row or two.
void ProcessingPage::keep_rows_in_view()
{
    // (The name lists keep theirs themselves, as their font changes.) The list's frame and
    // padding as the sheet gives them.
    ui_.processed_rows_list->setMinimumHeight(
        5 * processed_row_height_ + processed_row_height_ / 4 + display_px(10));
}

QWidget *ProcessingPage::row_widget_for(QListWidgetItem *item)
{
    if (!row_check_glyph_ || !item->data(SECTION_ROLE).toString().isEmpty())
        return nullptr;
    bool ok = false;
    const int position = item->data(ROW_POSITION_ROLE).toInt(&ok);
    if (!ok || position < 0 || position >= static_cast<int>(rows().size()))
        return nullptr;
    const bool derived = position >= prepared_;
    return build_processed_row_widget(
        rows()[position], position, derived, QString::fromLatin1(line_color(position)));
}

QWidget *ProcessingPage::build_processed_row_widget(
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
    const bool checked = chosen(row.name);
    ProcessedRowsList *rows_list = ui_.processed_rows_list;
    if (ProcessedRowWidget *spare = rows_list->take_spare(derived, row.name)) {
        spare->set_row(row.name, row.formula(), color, checked, texts, glyphs);
        spare->set_position(position);
        spare->setFixedHeight(processed_row_height_);
        return spare;
    }
    // Built on the viewport it is shown on, so that it is polished there once.
    auto *widget = new ProcessedRowWidget(
        row.name, row.formula(), color, derived, checked, texts, glyphs, rows_list->viewport());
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
                    Q_EMIT rename_requested(position, name);
                },
                Qt::QueuedConnection);
        });
        connect(widget, &ProcessedRowWidget::delete_requested, this, [this, widget] {
            const QString name = widget->name();
            Q_EMIT delete_requested(widget->position(), name);
        });
    }
    return widget;
}

// ---- Choosing rows for the aquagram ----

void ProcessingPage::set_row_toggle_icon(QToolButton *checkbox, bool checked)
{
    ProcessedRowWidget::set_toggle_icon(
        checkbox, checked, row_check_glyph_ ? *row_check_glyph_ : QIcon());
}

void ProcessingPage::on_row_checkbox_toggled(
    QToolButton *checkbox, const QString &name, bool checked)
{
    set_row_toggle_icon(checkbox, checked);
    // Rows are chosen by name, so a shown row of the same name follows at once (rows without a
    // widget get their state from the choice when they are next shown).
    for (QWidget *shown : ui_.processed_rows_list->row_widgets()) {
        auto *widget = qobject_cast<ProcessedRowWidget *>(shown);
        if (!widget || widget->checkbox() == checkbox || widget->name() != name
            || widget->checkbox()->isChecked() == checked)
            continue;
        const QSignalBlocker blocker(widget->checkbox());
        widget->checkbox()->setChecked(checked);
        set_row_toggle_icon(widget->checkbox(), checked);
    }
    Q_EMIT row_chosen(name, checked);
}

void ProcessingPage::on_processed_item_clicked(QListWidgetItem *item)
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
    show_choice();
}

void ProcessingPage::update_processed_counter()
{
    qsizetype count = 0;
    for (const PreviewProcessedRow &row : rows())
        count += chosen(row.name) ? 1 : 0;
    ui_.processed_counter_label->setText(
        tf(QStringLiteral("selected_count"), QStringLiteral("{count} selected"),
            { { QStringLiteral("count"), QString::number(count) } }));
}

void ProcessingPage::scroll_to_last_row()
{
    // The newest rows stand last; with their section collapsed its header stands for them.
    QListWidget *list = ui_.processed_rows_list;
    if (list->count() > 0)
        list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::PositionAtBottom);
}

void ProcessingPage::show_error(std::function<QString()> compose)
{
    compose_error_ = std::move(compose);
    ui_.process_error_label->setText(compose_error_());
    ui_.process_error_label->show();
}

void ProcessingPage::clear_error()
{
    ui_.process_error_label->hide();
    compose_error_ = nullptr;
}

// ---- Operands, baseline and operation ----

void ProcessingPage::on_prepared_item_changed(QListWidgetItem *item)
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
        const QSignalBlocker quiet(ui_.baseline_list);
        ui_.baseline_list->selectionModel()->clear();
    }
    update_subtract_caption();
    Q_EMIT operation_inputs_changed();
}

QString ProcessingPage::operation() const
{
    return ui_.operation_control->current();
}

std::vector<int> ProcessingPage::checked_operands() const
{
    std::vector<int> positions;
    for (int i = 0; i < ui_.prepared_rows_list->count(); ++i) {
        const QListWidgetItem *item = ui_.prepared_rows_list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (const PreviewProcessedRow *row = row_of(rows(), item))
            positions.push_back(static_cast<int>(row - rows().data()));
    }
    return positions;
}

std::optional<int> ProcessingPage::chosen_baseline() const
{
    const QList<QListWidgetItem *> chosen = ui_.baseline_list->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    const PreviewProcessedRow *row = row_of(rows(), chosen.first());
    return row ? std::optional<int>(static_cast<int>(row - rows().data())) : std::nullopt;
}

void ProcessingPage::show_operation()
{
    ui_.baseline_controls->setVisible(ui_.operation_control->current() == OPERATION_SUBTRACT);
    ui_.create_row_button->setText(create_row_button_label());
    update_subtract_caption();
}

QString ProcessingPage::create_row_button_label() const
{
    const QString operation = ui_.operation_control->current();
    if (operation == OPERATION_AVERAGE)
        return t(QStringLiteral("create_row_average"), QStringLiteral("Create average row"));
    if (operation == OPERATION_ADD)
        return t(QStringLiteral("create_row_add"), QStringLiteral("Create sum row"));
    if (operation == OPERATION_SUBTRACT)
        return t(QStringLiteral("create_row_subtract"), QStringLiteral("Create subtract row(s)"));
    return t(QStringLiteral("create_row"), QStringLiteral("Create row"));
}

void ProcessingPage::update_subtract_caption()
{
    const std::optional<int> baseline
        = ui_.operation_control->current() == OPERATION_SUBTRACT ? chosen_baseline() : std::nullopt;
    QStringList outputs;
    if (baseline) {
        const QString &baseline_name = rows()[*baseline].name;
        for (int i = 0; i < ui_.prepared_rows_list->count(); ++i) {
            const QListWidgetItem *item = ui_.prepared_rows_list->item(i);
            if (item->checkState() == Qt::Checked)
                outputs.append(item->text() + u' ' + MINUS_SIGN + u' ' + baseline_name);
        }
    }
    if (outputs.isEmpty()) {
        ui_.subtract_caption_label->hide();
        return;
    }
    // A few results by name keep the caption short; the tooltip lists every one.
    constexpr qsizetype named = 3;
    QString shown = outputs.mid(0, named).join(host().composition().list);
    if (outputs.size() > named) {
        shown += u' '
            + tf(QStringLiteral("subtract_caption_more"), QStringLiteral("… and {count} more"),
                { { QStringLiteral("count"), QString::number(outputs.size() - named) } });
    }
    const bool one = outputs.size() == 1;
    ui_.subtract_caption_label->setText(
        tf(one ? QStringLiteral("subtract_caption_one") : QStringLiteral("subtract_caption"),
            one ? QStringLiteral("Creates {count} result: {outputs}")
                : QStringLiteral("Creates {count} results: {outputs}"),
            { { QStringLiteral("count"), QString::number(outputs.size()) },
                { QStringLiteral("outputs"), shown } }));
    ui_.subtract_caption_label->setToolTip(outputs.join(u'\n'));
    ui_.subtract_caption_label->show();
}

void ProcessingPage::refresh(bool can_generate)
{
    bool any_chosen = false;
    for (const PreviewProcessedRow &row : rows()) {
        if (chosen(row.name)) {
            any_chosen = true;
            break;
        }
    }
    ui_.process_generate_button->setEnabled(any_chosen && can_generate);
    const int operands = ui_.prepared_rows_list->checked_count();
    ui_.create_row_button->setEnabled(ui_.operation_control->current() == OPERATION_SUBTRACT
            ? operands >= 1 && !ui_.baseline_list->selectedItems().isEmpty()
            : operands >= 2);
    update_processed_counter();
}

// ---- Theme and language ----

void ProcessingPage::restyle(ThemeName theme, int)
{
    look_ = value_text(theme);
}

QSet<const QWidget *> ProcessingPage::rebuild_rows(bool shown)
{
    // The row widgets the rebuild makes are polished as they are shown, under the new theme
    // already, and the ones it replaces are on their way out.
    QSet<const QWidget *> settled;
    if (!shown) {
        rows_stale_ = true;
        return settled;
    }
    for (QWidget *row : ui_.processed_rows_list->row_widgets())
        settled.insert(row);
    show_choice(); // keeps check states and collapsed sections
    for (QWidget *row : ui_.processed_rows_list->row_widgets())
        settled.insert(row);
    return settled;
}

void ProcessingPage::show_stale_rows()
{
    if (rows_stale_)
        show_choice();
}

} // namespace norvessa
