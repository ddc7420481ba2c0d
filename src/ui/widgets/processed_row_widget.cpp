#include "widgets/processed_row_widget.h"

#include "app/display_ratio.h"
#include "widgets/list_entry_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace norvessa {

namespace {

QToolButton *action_button(const QString &object_name, const QIcon &glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(object_name);
    button->setFixedSize(display_px(22), display_px(22));
    button->setIcon(glyph);
    const int glyph_size = display_px(ProcessedRowWidget::ACTION_GLYPH_SIZE);
    button->setIconSize(QSize(glyph_size, glyph_size));
    return button;
}

// Setting an equal text or icon again would still post a layout request or an update.
void set_texts(QAbstractButton *button, const QString &tooltip, const QString &accessible)
{
    if (button->toolTip() != tooltip)
        button->setToolTip(tooltip);
    if (button->accessibleName() != accessible)
        button->setAccessibleName(accessible);
}

void set_glyph(QAbstractButton *button, const QIcon &glyph)
{
    if (button->icon().cacheKey() != glyph.cacheKey())
        button->setIcon(glyph);
}

} // namespace

ProcessedRowWidget::ProcessedRowWidget(const QString &name, const QString &formula,
    const QString &color, bool derived, bool checked, const Texts &texts, const Glyphs &glyphs,
    QWidget *parent)
    : QWidget(parent)
    , derived_(derived)
{
    setObjectName(QStringLiteral("demoProcessedRowWidget"));
    setFixedHeight(display_height());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, VERTICAL_MARGINS / 2, 6, VERTICAL_MARGINS / 2);
    layout->setSpacing(8);

    checkbox_ = new QToolButton(this);
    checkbox_->setObjectName(QStringLiteral("demoRowCheckbox"));
    checkbox_->setCheckable(true);
    checkbox_->setFixedSize(display_px(16), display_px(16));
    checkbox_->setIconSize(QSize(display_px(CHECK_GLYPH_SIZE), display_px(CHECK_GLYPH_SIZE)));
    connect(checkbox_, &QToolButton::toggled, this, [this](bool on) {
        set_toggle_icon(checkbox_, on, check_glyph_);
        if (QAccessible::isActive()) {
            // The row reports the checkbox's state as its own.
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        Q_EMIT checked_changed(on);
    });
    layout->addWidget(checkbox_);

    dot_ = new QLabel(QStringLiteral("●"), this);
    layout->addWidget(dot_);

    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("demoProcessedRowName"));
    // The label takes the width the buttons leave and shows as much of the name as fits.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->installEventFilter(this);
    layout->addWidget(name_, 1);

    if (derived) {
        rename_ = action_button(QStringLiteral("demoRowActionButton"), glyphs.rename, this);
        delete_ = action_button(QStringLiteral("demoRowDeleteButton"), glyphs.remove, this);
        connect(rename_, &QToolButton::clicked, this, &ProcessedRowWidget::rename_requested);
        connect(delete_, &QToolButton::clicked, this, &ProcessedRowWidget::delete_requested);
        layout->addWidget(rename_);
        layout->addWidget(delete_);
    }
    set_row(name, formula, color, checked, texts, glyphs);
}

void ProcessedRowWidget::set_row(const QString &name, const QString &formula,
    const QString &color, bool checked, const Texts &texts, const Glyphs &glyphs)
{
    const bool renamed = !name_text_.isEmpty() && name != name_text_;
    const bool same_texts = name == name_text_ && formula == formula_;
    name_text_ = name;
    formula_ = formula;
    check_glyph_ = glyphs.check;
    if (checkbox_->accessibleName() != texts.checkbox_accessible)
        checkbox_->setAccessibleName(texts.checkbox_accessible);
    {
        const QSignalBlocker quiet(checkbox_);
        checkbox_->setChecked(checked);
    }
    if (checkbox_->icon().cacheKey() != (checked ? check_glyph_ : QIcon()).cacheKey())
        set_toggle_icon(checkbox_, checked, check_glyph_);
    if (color != color_) {
        color_ = color;
        dot_->setStyleSheet(
            display_sheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;"))
                .arg(color));
    }
    if (name_->text().isEmpty() && name_->toolTip().isEmpty()) {
        // Not laid out yet: the first resize cuts the name to the room it gets.
        name_->setText(name);
        name_->setToolTip(formula);
    } else if (!same_texts) {
        fit_name(); // a new width refits it as it comes
    }
    if (rename_) {
        set_texts(rename_, texts.rename_tooltip, texts.rename_accessible);
        set_glyph(rename_, glyphs.rename);
    }
    if (delete_) {
        set_texts(delete_, texts.delete_tooltip, texts.delete_accessible);
        set_glyph(delete_, glyphs.remove);
    }
    if (renamed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ProcessedRowWidget::blank()
{
    const QSignalBlocker quiet(checkbox_);
    checkbox_->setChecked(false);
    checkbox_->setIcon(QIcon());
}

int ProcessedRowWidget::display_height()
{
    return display_px(HEIGHT);
}

void ProcessedRowWidget::set_toggle_icon(
    QToolButton *checkbox, bool checked, const QIcon &check_glyph)
{
    checkbox->setIcon(checked ? check_glyph : QIcon());
}

bool ProcessedRowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == name_
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fit_name();
    return QWidget::eventFilter(watched, event);
}

void ProcessedRowWidget::fit_name()
{
    const QString shown = name_->fontMetrics().elidedText(
        name_text_, Qt::ElideRight, name_->contentsRect().width());
    if (shown != name_->text())
        name_->setText(shown);
    // A cut name is told whole in the tooltip; a derived row's formula follows it.
    const bool cut = shown != name_text_;
    const QString tip = !cut              ? formula_
        : derived_ && !formula_.isEmpty() ? name_text_ + u'\n' + formula_
                                          : name_text_;
    if (tip != name_->toolTip())
        name_->setToolTip(tip);
}

void ProcessedRowWidget::mousePressEvent(QMouseEvent *event)
{
    // Presses on the checkbox and the buttons never arrive here; the labels pass theirs on.
    if (event->button() == Qt::LeftButton) {
        checkbox_->toggle();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace norvessa

// ---- The inputs list ----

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
            && !index.data(Qt::CheckStateRole).isValid()
            && index.data(Qt::DecorationRole).isNull())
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
    QFont header = font();
    header.setBold(true);
    // A sheet gives the list its size in pixels (no point size), so the points are measured.
    const double points = QFontInfo(font()).pointSizeF();
    if (points > 0)
        header.setPointSizeF(std::max(8.0, points - 1.0));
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

// ---- Accessibility of the inputs list ----

namespace norvessa {

namespace {

int section_role_ = Qt::UserRole + 1;

QListWidget *rows_list_of(QWidget *widget)
{
    // A row widget lives on the list's viewport.
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *list = qobject_cast<QListWidget *>(up))
            return list;
    }
    return nullptr;
}

// A row: a checkable list entry named after its row, described by its formula.
class ProcessedRowAccessible : public QAccessibleWidget
{
public:
    explicit ProcessedRowAccessible(ProcessedRowWidget *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->name();
        if (t == QAccessible::Description)
            return row()->formula();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = row()->checkbox()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { toggleAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == toggleAction() || action == pressAction())
            row()->checkbox()->toggle();
        else
            QAccessibleWidget::doAction(action);
    }

    QAccessibleInterface *parent() const override
    {
        if (QListWidget *list = rows_list_of(row()))
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }

private:
    ProcessedRowWidget *row() const { return static_cast<ProcessedRowWidget *>(widget()); }
};

// A section header: an entry that a press collapses or expands, found again by its key
// after every refill of the list.
class SectionHeaderAccessible : public ListEntryAccessible
{
public:
    SectionHeaderAccessible(QListWidget *list, const QString &key)
        : ListEntryAccessible(list)
        , key_(key)
    { }

    bool isValid() const override { return item() != nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem *header = item();
        if (!header || !list_->isVisible()) {
            state.invisible = true;
            return state;
        }
        state.expandable = true;
        state.expanded = header->text().startsWith(u'▾');
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &action) override
    {
        // The same path as a click on the header.
        if (QListWidgetItem *header = item(); header && action == pressAction())
            Q_EMIT list_->itemClicked(header);
    }

private:
    QListWidgetItem *item() const override
    {
        if (!list_)
            return nullptr;
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem *candidate = list_->item(i);
            if (candidate->data(section_role_).toString() == key_)
                return candidate;
        }
        return nullptr;
    }

    QString key_;
};

// The inputs list: its children are its entries in order, headers and row widgets.
class ProcessedRowsListAccessible : public QAccessibleWidget
{
public:
    explicit ProcessedRowsListAccessible(ProcessedRowsList *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }
    ~ProcessedRowsListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(headers_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        QListWidgetItem *item = list()->item(index);
        if (!item)
            return nullptr;
        const QString key = item->data(section_role_).toString();
        if (key.isEmpty()) {
            QWidget *row = list()->ensure_row_widget(item);
            return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
        }
        auto found = headers_.constFind(key);
        if (found == headers_.constEnd()) {
            auto *header = new SectionHeaderAccessible(list(), key);
            found = headers_.insert(key, QAccessible::registerAccessibleInterface(header));
        }
        return QAccessible::accessibleInterface(*found);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *entry = child(i);
            if (entry && entry->rect().contains(x, y))
                return entry;
        }
        return nullptr;
    }

private:
    ProcessedRowsList *list() const { return static_cast<ProcessedRowsList *>(widget()); }
    mutable QHash<QString, QAccessible::Id> headers_;
};

QAccessibleInterface *processed_rows_factory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<ProcessedRowWidget *>(object))
        return new ProcessedRowAccessible(row);
    if (auto *list = qobject_cast<ProcessedRowsList *>(object))
        return new ProcessedRowsListAccessible(list);
    return nullptr;
}

} // namespace

void enable_processed_rows_accessibility(int section_role)
{
    static bool installed = false;
    section_role_ = section_role;
    if (!installed) {
        QAccessible::installFactory(processed_rows_factory);
        installed = true;
    }
}

} // namespace norvessa
