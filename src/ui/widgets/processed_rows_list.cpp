#include "widgets/processed_rows_list.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWindow>
#include <algorithm>

namespace norvessa {

namespace {

// The view lets go of an entry's widget through its delegate (when the entry is removed, the
// list refilled or the widget closed); the inputs list keeps row widgets for the next rows.
class RowWidgetDelegate : public QStyledItemDelegate
{
public:
    explicit RowWidgetDelegate(ProcessedRowsList *list)
        : QStyledItemDelegate(list)
        , list_(list)
    { }

    // QListWidget empties its model in its own destructor, after the inputs list's part is
    // gone: from then on widgets are deleted as usual.
    void forget_list() { list_ = nullptr; }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (!list_ || !list_->keep_spare(editor))
            QStyledItemDelegate::destroyEditor(editor, index);
    }

    // A row entry is covered by its widget and, in every look, draws a transparent frame on a
    // transparent ground with no text or mark: nothing shows unless it is hovered, selected or
    // holds the focus, so painting it is skipped then.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const QStyle::State shown
            = QStyle::State_MouseOver | QStyle::State_Selected | QStyle::State_HasFocus;
        if (!(option.state & shown) && index.data(Qt::DisplayRole).toString().isEmpty()
            && !index.data(Qt::CheckStateRole).isValid() && index.data(Qt::DecorationRole).isNull())
            return;
        QStyledItemDelegate::paint(painter, option, index);
    }

    // Laying out thousands of entries asks each for its size; the fill has said them already.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (list_) {
            if (const std::optional<QSize> size = list_->told_entry_size(index))
                return *size;
        }
        return QStyledItemDelegate::sizeHint(option, index);
    }

private:
    ProcessedRowsList *list_;
};

// More spares than rows ever shown at once would only sit there (a screen reader walking every
// entry gives each a widget).
constexpr qsizetype MAX_SPARES = 128;

} // namespace

ProcessedRowsList::ProcessedRowsList(QWidget *parent)
    : QListWidget(parent)
    , row_delegate_(new RowWidgetDelegate(this))
{
    setItemDelegate(row_delegate_);
    // Any change of the entries that the fill did not announce makes its sizes unknown.
    QAbstractItemModel *entries = model();
    const auto forget = [this] { told_sizes_.reset(); };
    connect(entries, &QAbstractItemModel::rowsInserted, this, forget);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(entries, &QAbstractItemModel::rowsMoved, this, forget);
    connect(entries, &QAbstractItemModel::modelReset, this, forget);
    connect(entries, &QAbstractItemModel::layoutChanged, this, forget);
    connect(entries, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
            if (roles.isEmpty() || roles.contains(Qt::SizeHintRole))
                told_sizes_.reset();
        });
}

void ProcessedRowsList::tell_entry_sizes(int row_height, QList<int> header_rows)
{
    told_sizes_ = ToldSizes { count(), row_height, std::move(header_rows) };
}

std::optional<QSize> ProcessedRowsList::told_entry_size(const QModelIndex &index) const
{
    if (!told_sizes_ || index.model() != model() || told_sizes_->entries != count()
        || told_sizes_->header_rows.contains(index.row()))
        return std::nullopt;
    return QSize(0, told_sizes_->row_height);
}

ProcessedRowsList::~ProcessedRowsList()
{
    static_cast<RowWidgetDelegate *>(row_delegate_)->forget_list();
}

bool ProcessedRowsList::keep_spare(QWidget *widget)
{
    auto *row = qobject_cast<ProcessedRowWidget *>(widget);
    if (!row || row->parentWidget() != viewport()
        || row->height() != ProcessedRowWidget::display_height())
        return false;
    QList<QPointer<ProcessedRowWidget>> &spares = spares_[row->derived() ? 1 : 0];
    if (spares.size() >= MAX_SPARES)
        return false;
    row->hide();
    row->blank();
    spares.append(row);
    return true;
}

ProcessedRowWidget *ProcessedRowsList::take_spare(bool derived, const QString &name)
{
    QList<QPointer<ProcessedRowWidget>> &spares = spares_[derived ? 1 : 0];
    // The widget that showed this row last has its texts already (a refill of the same rows).
    for (qsizetype i = spares.size() - 1; i >= 0; --i) {
        if (spares[i] && spares[i]->name() == name)
            return spares.takeAt(i);
    }
    while (!spares.isEmpty()) {
        if (ProcessedRowWidget *row = spares.takeLast())
            return row;
    }
    return nullptr;
}

void ProcessedRowsList::set_look(const QString &look)
{
    if (look == look_)
        return;
    look_ = look;
    for (QList<QPointer<ProcessedRowWidget>> &spares : spares_) {
        for (const QPointer<ProcessedRowWidget> &row : std::as_const(spares)) {
            if (row)
                row->deleteLater();
        }
        spares.clear();
    }
}

void ProcessedRowsList::attach_row_widgets()
{
    if (!factory_ || !isVisible() || count() == 0)
        return;
    // A quarter page above and below the visible part keeps a short scroll free of new widgets;
    // each widget is polished under the window's sheet, so every extra one costs.
    const QRect shown = viewport()->rect();
    const int margin = shown.height() / 4;
    const QRect window = shown.adjusted(0, -margin, 0, margin);

    // Entries run top to bottom, so the near ones are one run of rows, found by bisection.
    // Every position is taken before any widget is set: setting one marks the layout stale,
    // and a position asked after that would lay out every entry again.
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (visualItemRect(item(middle)).bottom() < window.top())
            low = middle + 1;
        else
            high = middle;
    }
    const int first = low;
    int last = first - 1;
    while (last + 1 < count() && visualItemRect(item(last + 1)).top() <= window.bottom())
        ++last;

    QList<QPersistentModelIndex> kept;
    for (const QPersistentModelIndex &index : std::as_const(attached_)) {
        if (!index.isValid())
            continue;
        if (index.row() >= first && index.row() <= last)
            kept.append(index);
        else if (QListWidgetItem *entry = item(index.row()); entry && itemWidget(entry))
            closePersistentEditor(entry); // the widget waits for the next row, if kept
    }
    attached_ = std::move(kept);
    for (int row = first; row <= last; ++row) {
        QListWidgetItem *entry = item(row);
        if (!itemWidget(entry))
            make_row_widget(entry);
    }
    // Tab walks the rows' buttons where they stand: after the list, before what follows it.
    QWidget *previous = this;
    for (int row = first; row <= last; ++row) {
        QWidget *widget = itemWidget(item(row));
        if (!widget)
            continue;
        for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(previous, child);
                previous = child;
            }
        }
    }
}

QWidget *ProcessedRowsList::ensure_row_widget(QListWidgetItem *entry)
{
    if (QWidget *widget = itemWidget(entry))
        return widget;
    return make_row_widget(entry);
}

QWidget *ProcessedRowsList::make_row_widget(QListWidgetItem *entry)
{
    QWidget *made = factory_ ? factory_(entry) : nullptr;
    if (made) {
        setItemWidget(entry, made);
        attached_.append(QPersistentModelIndex(indexFromItem(entry)));
    }
    return made;
}

QList<QWidget *> ProcessedRowsList::row_widgets() const
{
    QList<QWidget *> widgets;
    for (const QPersistentModelIndex &index : attached_) {
        if (!index.isValid())
            continue;
        if (QWidget *widget = itemWidget(item(index.row())))
            widgets.append(widget);
    }
    return widgets;
}

void ProcessedRowsList::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    attach_row_widgets();
}

void ProcessedRowsList::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    attach_row_widgets();
}

QFont ProcessedRowsList::section_header_font() const
{
    // One step (a point) below the entries' names as the sheet sizes them now, which is not the
    // list's own size: a name label of the entries' kind is asked.
    QLabel probe(viewport());
    probe.setObjectName(QStringLiteral("demoProcessedRowName"));
    probe.ensurePolished();
    const QFontInfo name(probe.font());
    QFont header = font();
    header.setBold(true);
    if (name.pointSizeF() > 0)
        header.setPointSizeF(std::max(7.0, name.pointSizeF() - 1.0));
    // Rounded to whole pixels it must still draw smaller.
    if (QFontInfo(header).pixelSize() >= name.pixelSize() && name.pixelSize() > 1)
        header.setPixelSize(name.pixelSize() - 1);
    return header;
}

void ProcessedRowsList::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange || section_role_ < 0)
        return;
    const QFont header = section_header_font();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *entry = item(i);
        if (!entry->data(section_role_).toString().isEmpty() && entry->font() != header)
            entry->setFont(header);
    }
}

void ProcessedRowsList::showEvent(QShowEvent *event)
{
    QListWidget::showEvent(event);
    attach_row_widgets();
}

} // namespace norvessa
