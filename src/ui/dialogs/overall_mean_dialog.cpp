#include "dialogs/overall_mean_dialog.h"

#include "app/display_ratio.h"
#include "model/wamacs.h"
#include "util/number_format.h"
#include "widgets/word_wrap_label.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace norvessa {

namespace {

// The cell-filling methods write columns 0 to 3 by number, so a change here has to be matched
// there and in the headers given to set_texts().
constexpr int COLUMNS = 4;
// Stands for a missing value, and is copied to the clipboard like any other cell text.
const QString EM_DASH = QStringLiteral("\u2014");

} // namespace

// Without a selection, gives the header line and every row; with one, only the selected cells and
// no header. Cells are joined by tabs and rows by newlines, with no newline at the end.
QString overall_mean_table_tsv(const QTableWidget &table)
{
    // A cell that was never filled has no item and counts as empty text.
    auto cell_text = [&](int row, int column) {
        const QTableWidgetItem *item = table.item(row, column);
        return item ? item->text() : QString();
    };
    QStringList lines;
    const QModelIndexList selected = table.selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        QStringList header;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.horizontalHeaderItem(column);
            header << (item ? item->text() : QString());
        }
        lines << header.join(u'\t');
        for (int row = 0; row < table.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table.columnCount(); ++column)
                cells << cell_text(row, column);
            lines << cells.join(u'\t');
        }
        return lines.join(u'\n');
    }
    // Ordered sets put rows and columns in table order, whatever order the cells were selected in,
    // and drop repeats.
    std::set<int> rows, columns;
    std::set<std::pair<int, int>> chosen;
    for (const QModelIndex &index : selected) {
        rows.insert(index.row());
        columns.insert(index.column());
        chosen.insert({ index.row(), index.column() });
    }
    // Covers the selected rows crossed with the selected columns, leaving unselected cells blank
    // so that the columns stay aligned. With cells (0, 0) and (2, 3) selected, the output is two
    // lines of two cells: the first cell and a blank, then a blank and the second cell. Row 1 and
    // columns 1 and 2 do not appear.
    for (int row : rows) {
        QStringList cells;
        for (int column : columns)
            cells << (chosen.count({ row, column }) ? cell_text(row, column) : QString());
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void OverallMeanDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fit_to_text();
}

void OverallMeanDialog::fit_to_text()
{
    // Columns and rows measured under the font the dialog shows now (the text scale may have
    // changed since the table was filled).
    fit_columns();
    const int frame = 2 * table->frameWidth();
    const QSize whole_table(contents_width_ + frame,
        table->horizontalHeader()->height() + table->verticalHeader()->length() + frame);
    const QSize around = layout()->sizeHint() - table->sizeHint();
    const QSize wanted(std::max(layout()->sizeHint().width(), around.width() + whole_table.width()),
        around.height() + whole_table.height());
    resize(size().expandedTo(wanted).boundedTo(available_screen_size(this)));
}

OverallMeanDialog::OverallMeanDialog(QToolButton *info_button, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("demoOverallMeanDialog"));
    // Never larger than the screen, where the display ratio makes the usual sizes too tall for
    // it: the table scrolls there, and Copy and Close stay in view.
    const QSize screen = available_screen_size(this);
    setMinimumSize(QSize(display_px(700), display_px(520)).boundedTo(screen));
    resize(QSize(display_px(720), display_px(600)).boundedTo(screen)); // all twelve rows at the usual text size
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 18);

    auto *heading_row = new QHBoxLayout;
    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("demoWorkflowTitle"));
    heading_row->addWidget(heading);
    if (info_button) {
        info_button->setParent(this);
        heading_row->addWidget(info_button);
    }
    heading_row->addStretch();
    layout->addLayout(heading_row);

    note = word_wrap_label(QStringLiteral("demoMuted"), this);
    layout->addWidget(note);

    table = new QTableWidget(int(CLASSIC_12.size()), COLUMNS, this);
    table->setObjectName(QStringLiteral("demoResultsTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setCornerButtonEnabled(true);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    row_height_ = table->verticalHeader()->defaultSectionSize();
    table->horizontalHeader()->setStretchLastSection(true);
    // The same padding in every cell. The sheet style pads only cells whose rule paints
    // something (the theme colours alternate and selected rows), so the plain rows get a
    // transparent fill; otherwise their text sits at the edge and the columns are ragged.
    table->setStyleSheet(display_sheet(
        QStringLiteral("QTableView::item { padding: 5px; } "
                       "QTableView::item:!alternate:!selected { background: transparent; }")));
    layout->addWidget(table, 1);

    auto *buttons = new QDialogButtonBox(this);
    close_button = buttons->addButton(QDialogButtonBox::Close);
    // As the help dialog's: the style's dark cross is lost on the dark themes.
    close_button->setIcon(QIcon());
    copy_button = buttons->addButton(copy_text_, QDialogButtonBox::ActionRole);
    copy_button->setObjectName(QStringLiteral("demoSecondaryButton"));
    copy_button->setAccessibleName(QStringLiteral("Copy the overall mean table to the clipboard"));
    copy_button->setAutoDefault(false);
    close_button->setAutoDefault(false);
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    connect(copy_button, &QPushButton::clicked, this, [this] { copy_table(); });
    layout->addWidget(buttons);

    // The platform's Copy key copies the whole table rule, wherever the focus is in the dialog
    // (the table's own handling would copy only its current cell).
    auto *shortcut = new QShortcut(QKeySequence::Copy, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { copy_table(); });

    copy_feedback_timer = new QTimer(this);
    copy_feedback_timer->setObjectName(QStringLiteral("copyFeedbackTimer"));
    copy_feedback_timer->setSingleShot(true);
    // To the millisecond: a coarse timer may end up to 5 % early or late.
    copy_feedback_timer->setTimerType(Qt::PreciseTimer);
    copy_feedback_timer->setInterval(COPY_FEEDBACK_MS);
    connect(copy_feedback_timer, &QTimer::timeout, this, [this] { restore_copy_button_text(); });

    show_empty();
    fit_columns();
    // A new text scale or language reaches the table and its header as a new font; the columns
    // are fitted to it again, so no header or cell is cut.
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    table->horizontalHeader()->installEventFilter(this);
}

void OverallMeanDialog::fit_columns()
{
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    // Rows as tall as a line of the cells' font and their padding, never below the opening
    // height (the hidden row header keeps the size it had for the application font).
    const int row = QFontMetrics(table->font()).height() + 2 * display_px(5) + 2;
    table->verticalHeader()->setDefaultSectionSize(std::max(row_height_, row));
    contents_width_ = 0;
    for (int column = 0; column < table->columnCount(); ++column)
        contents_width_ += header->sectionSize(column);
    fit_last_column();
}

void OverallMeanDialog::fit_last_column()
{
    // The last column takes the room left over, but never less than its own cells and header:
    // where the room is short, the table scrolls sideways with every column whole.
    table->horizontalHeader()->setStretchLastSection(
        contents_width_ <= table->viewport()->width());
}

bool OverallMeanDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table->viewport() && event->type() == QEvent::Resize)
        fit_last_column();
    if (event->type() == QEvent::FontChange && !refit_pending_) {
        refit_pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refit_pending_ = false;
                fit_columns();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Creates the item on first use, and the table owns it from then on. Later calls change only its
// text, so a refill keeps the selection.
void OverallMeanDialog::set_cell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        // Leaves out the editable flag, so the cell stays read-only whatever the table's edit
        // triggers are.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
    item->setText(text);
}

void OverallMeanDialog::fill_fixed_columns()
{
    for (int row = 0; row < int(CLASSIC_12.size()); ++row) {
        set_cell(row, 0, assignment_text(CLASSIC_12[size_t(row)]));
        set_cell(row, 1, QString::number(CLASSIC_12[size_t(row)].target_nm));
    }
}

void OverallMeanDialog::show_empty()
{
    fill_fixed_columns();
    for (int row = 0; row < int(CLASSIC_12.size()); ++row) {
        set_cell(row, 2, EM_DASH);
        set_cell(row, 3, EM_DASH);
    }
}

void OverallMeanDialog::show_analysis(const DemoAnalysis &analysis)
{
    fill_fixed_columns();
    const Eigen::Index lines = analysis.data.rows();
    for (int row = 0; row < int(CLASSIC_12.size()); ++row) {
        const bool measured = row < analysis.coordinates_nm.size();
        set_cell(
            row, 2, measured ? QString::number(analysis.coordinates_nm[row], 'f', 2) : EM_DASH);
        const bool has_mean = lines > 0 && row < analysis.data.cols();
        set_cell(row, 3, has_mean ? format_general(analysis.data.col(row).mean(), 6) : EM_DASH);
    }
    fit_columns();
}

void OverallMeanDialog::show_intervals(const LineInterval *overall, const QString &lower_header,
    const QString &upper_header, const QString &missing)
{
    if (!overall) {
        interval_headers_.clear();
        table->setColumnCount(4);
        return;
    }
    interval_headers_ = { lower_header, upper_header };
    table->setColumnCount(6);
    table->setHorizontalHeaderItem(4, new QTableWidgetItem(lower_header));
    table->setHorizontalHeaderItem(5, new QTableWidgetItem(upper_header));
    for (int row = 0; row < int(CLASSIC_12.size()); ++row) {
        const bool known = overall->available && row < overall->lower.size();
        set_cell(row, 4, known ? format_general(overall->lower[row], 6) : missing);
        set_cell(row, 5, known ? format_general(overall->upper[row], 6) : missing);
    }
    fit_columns();
}

void OverallMeanDialog::set_texts(const QString &title, const QString &note_text,
    const QStringList &headers, const QString &copy_text, const QString &copied_text,
    const QString &close_text)
{
    setWindowTitle(title);
    heading->setText(title);
    table->setAccessibleName(title); // a screen reader names the table by its heading
    note->setText(note_text);
    table->setHorizontalHeaderLabels(headers + interval_headers_);
    fit_columns();
    copy_text_ = copy_text;
    copied_text_ = copied_text;
    remembered_copy_text_.reset();
    copy_button->setText(copy_text_);
    close_button->setText(close_text);
}

// Copies the selection or the whole table, then shows the copied label until the timer runs out.
// Text of nothing but tabs, newlines and spaces leaves both clipboard and button untouched.
void OverallMeanDialog::copy_table()
{
    const QString text = overall_mean_table_tsv(*table);
    if (text.trimmed().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    // A second press while "Copied" shows keeps the first press's text and its deadline.
    if (!remembered_copy_text_) {
        remembered_copy_text_ = copy_button->text();
        copy_feedback_timer->start();
    }
    copy_button->setText(copied_text_);
}

// Runs on the timeout. Clearing the remembered text lets the next press store the label and start
// the timer afresh.
void OverallMeanDialog::restore_copy_button_text()
{
    copy_button->setText(remembered_copy_text_.value_or(copy_text_));
    remembered_copy_text_.reset();
}

} // namespace norvessa
