#include "widgets/name_list.h"

#include "app/display_ratio.h"
#include "widgets/check_gestures.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>

namespace norvessa {

// Sizes the entries of a plain name list. Measuring a name means shaping its text, which for
// thousands of names costs more than the rest of a fill. An entry whose name is drawn from the
// list's own font alone, in scripts that shape one character after another (Latin, Greek,
// Cyrillic and the common signs, such as the minus of a difference's name), is one line of that
// font's height, and its width matters only when it could be wider than the list can ever be;
// such entries share the size measured once. Every other entry (other scripts, fallback fonts,
// long names) is measured as usual.
class NameListDelegate : public QStyledItemDelegate
{
public:
    NameListDelegate(const QWidget *narrowest, QObject *parent)
        : QStyledItemDelegate(parent)
        , narrowest_(narrowest)
    { }

    // A new font or sheet makes every measurement stale.
    void forget()
    {
        for (Sample &sample : samples_)
            sample.valid = false;
        scroll_bar_extent_ = -1;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // No entry is wider than the view: a long name is cut with "…" where it would run out.
        QSize size = shared_or_measured(option, index);
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            size.setWidth(std::min(size.width(), view->viewport()->width()));
        return size;
    }

    QSize shared_or_measured(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool checkable = index.data(Qt::CheckStateRole).isValid();
        const bool plain = index.data(Qt::FontRole).isNull()
            && index.data(Qt::DecorationRole).isNull() && option.widget
            && option.font == option.widget->font();
        if (!plain)
            return QStyledItemDelegate::sizeHint(option, index);
        Sample &sample = samples_[checkable ? 1 : 0];
        if (!sample.valid || sample.font != option.font) {
            sample = Sample {};
            sample.metrics = QFontMetrics(option.font);
            for (char16_t c = 0x20; c < 0x7f; ++c)
                sample.advance[c - 0x20] = advance_of(*sample.metrics, QChar(c));
            if (!text_width(sample, text, sample.extra))
                return QStyledItemDelegate::sizeHint(option, index);
            sample.size = QStyledItemDelegate::sizeHint(option, index);
            sample.extra = sample.size.width() - sample.extra;
            sample.font = option.font;
            sample.valid = true;
            return sample.size;
        }
        int width = 0;
        if (!text_width(sample, text, width) || width + sample.extra > widest_fitting())
            return QStyledItemDelegate::sizeHint(option, index);
        return sample.size;
    }

    // True when every entry of `list` would be given the one shared size: laying the entries
    // out from one size then puts each exactly where measuring them one by one would.
    bool every_entry_shares_size(const QStyleOptionViewItem &option, const QListWidget &list) const
    {
        if (list.count() == 0 || !option.widget || option.font != option.widget->font())
            return false;
        const bool checkable = list.item(0)->data(Qt::CheckStateRole).isValid();
        Sample &sample = samples_[checkable ? 1 : 0];
        if (!sample.valid || sample.font != option.font)
            sizeHint(option, list.model()->index(0, 0));
        if (!sample.valid)
            return false;
        // The lists' fills give every entry the same roles, none of them a font or an icon:
        // the first entry stands for all in that.
        const QListWidgetItem *first = list.item(0);
        if (!first->data(Qt::FontRole).isNull() || !first->data(Qt::DecorationRole).isNull())
            return false;
        const int widest = widest_fitting() - sample.extra;
        for (int row = 0; row < list.count(); ++row) {
            int width = 0;
            if (!text_width(sample, list.item(row)->text(), width) || width > widest)
                return false;
        }
        return true;
    }

private:
    struct Sample
    {
        bool valid = false;
        QFont font;
        QSize size;
        int extra = 0; // the entry's width beyond its text: padding, check indicator
        std::optional<QFontMetrics> metrics;
        int advance[0x7f - 0x20] {}; // printable ASCII
        QHash<char16_t, int> other_advances; // every other character met so far
    };

    // A character's advance in the font, or -1 when a name holding it is to be measured: not in
    // the font itself, or of a script or kind whose shaping joins, reorders or stacks glyphs.
    static int advance_of(const QFontMetrics &metrics, QChar c)
    {
        if (c.isSurrogate() || c.isNonCharacter())
            return -1;
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return -1;
        }
        switch (c.direction()) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return -1;
        }
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return -1;
        default:
            break;
        }
        return metrics.inFont(c) ? metrics.horizontalAdvance(c) : -1;
    }

    // An upper bound of the text's width (a pixel per character for kerning and rounding);
    // false when a character asks for the name to be measured.
    static bool text_width(Sample &sample, const QString &text, int &width)
    {
        width = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            int advance = -1;
            if (code >= 0x20 && code < 0x7f) {
                advance = sample.advance[code - 0x20];
            } else if (code >= 0x7f) {
                auto found = sample.other_advances.constFind(code);
                if (found == sample.other_advances.constEnd())
                    found = sample.other_advances.insert(code, advance_of(*sample.metrics, c));
                advance = *found;
            }
            if (advance < 0)
                return false;
            width += advance + 1;
        }
        return true;
    }

    // The narrowest the entries' viewport can become: the list's minimum width, less its
    // frame and a vertical scroll bar, with room to spare. The scroll bar's extent is asked of
    // the style once per sheet, not once per entry (a sheet's style looks up its rules for it).
    int widest_fitting() const
    {
        const auto *list = qobject_cast<const QAbstractScrollArea *>(narrowest_);
        if (!list)
            return -1;
        if (scroll_bar_extent_ < 0)
            scroll_bar_extent_
                = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        return list->minimumWidth() - 2 * list->frameWidth() - scroll_bar_extent_ - 16;
    }

    const QWidget *narrowest_;
    mutable Sample samples_[2];
    mutable int scroll_bar_extent_ = -1;
};

NameList::NameList(const QWidget *narrowest, QWidget *parent)
    : QListWidget(parent)
    , delegate_(new NameListDelegate(narrowest ? narrowest : this, this))
{
    setItemDelegate(delegate_);
    // Names never scroll sideways: the entries take the view's width and are laid out again
    // when it changes, each long name shortened to it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setTextElideMode(Qt::ElideRight);
}

// QListWidget empties its model in its own destructor, after this part is gone: the anchor's
// handler must not hear of it.
NameList::~NameList()
{
    model()->disconnect(this);
}

void NameList::enable_check_gestures()
{
    if (gestures_)
        return;
    gestures_ = std::make_unique<CheckGestures>(this, [this](const std::vector<int> &rows) {
        QList<QListWidgetItem *> items;
        for (const int row : rows)
            items << item(row);
        check_items(items);
    });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { gestures_->set_anchor_row(-1); });
}

void NameList::check_items(const QList<QListWidgetItem *> &items)
{
    int changed = 0;
    {
        // One refresh for the whole gesture, not one per entry.
        const QSignalBlocker blocker(this);
        for (QListWidgetItem *entry : items) {
            if (entry->checkState() != Qt::Checked) {
                entry->setCheckState(Qt::Checked);
                ++changed;
            }
        }
    }
    if (changed == 0)
        return;
    mirror_checks_into_selection(this);
    Q_EMIT checks_added();
}

void NameList::mousePressEvent(QMouseEvent *event)
{
    if (!gestures_ || gestures_->press(event) == CheckGestures::Outcome::Pass)
        QListWidget::mousePressEvent(event);
}

void NameList::mouseMoveEvent(QMouseEvent *event)
{
    if (!gestures_ || gestures_->move(event) == CheckGestures::Outcome::Pass)
        QListWidget::mouseMoveEvent(event);
}

void NameList::mouseReleaseEvent(QMouseEvent *event)
{
    switch (gestures_ ? gestures_->release(event) : CheckGestures::Outcome::Pass) {
    case CheckGestures::Outcome::Pass:
        QListWidget::mouseReleaseEvent(event);
        break;
    case CheckGestures::Outcome::DragEnded:
        setState(NoState);
        stopAutoScroll();
        break;
    case CheckGestures::Outcome::Taken:
        break;
    }
}

// Counted on every call: a kept count would be cleared by a model signal, and QListWidget's own
// itemChanged relay hears that signal first, so its listeners would read the old count.
int NameList::checked_count() const
{
    int checked = 0;
    for (int i = 0; i < count(); ++i)
        checked += item(i)->checkState() == Qt::Checked ? 1 : 0;
    return checked;
}

void NameList::refill(const QListWidgetItem &model_entry, int count,
    const std::function<void(QListWidgetItem &, int)> &fill)
{
    const bool updates = updatesEnabled();
    const bool list_signals = blockSignals(true);
    setUpdatesEnabled(false);
    if (gestures_)
        gestures_->set_anchor_row(-1);
    QAbstractItemModel *entries = model();
    const bool model_signals = entries->blockSignals(true);
    const int kept = std::min(count, this->count());
    if (this->count() > kept)
        entries->removeRows(kept, this->count() - kept);
    for (int row = 0; row < kept; ++row)
        fill(*item(row), row);
    for (int row = kept; row < count; ++row) {
        QListWidgetItem *entry = model_entry.clone();
        fill(*entry, row);
        addItem(entry);
    }
    entries->blockSignals(model_signals);
    reset();
    blockSignals(list_signals);
    setUpdatesEnabled(updates);
    settle_entry_sizes();
}

void NameList::settle_entry_sizes()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    setUniformItemSizes(delegate_->every_entry_shares_size(option, *this));
}

void NameList::changeEvent(QEvent *event)
{
    // A new font or sheet makes every measurement stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        delegate_->forget();
        // Measured again at the next layout, one by one, until the next fill settles them.
        setUniformItemSizes(false);
        keep_rows_in_view();
    }
    QListWidget::changeEvent(event);
}

void NameList::set_rows_in_view(int rows, int least_height)
{
    rows_in_view_ = rows;
    least_height_ = least_height;
    keep_rows_in_view();
}

void NameList::keep_rows_in_view()
{
    if (rows_in_view_ <= 0)
        return;
    // An entry's text line (or its check box) with the padding, margin and border the sheet
    // gives an entry, and the list's own frame and padding.
    const int entry = std::max(fontMetrics().height(), display_px(16)) + display_px(10);
    // A quarter entry spare, so rounding never shows one entry short.
    setMinimumHeight(
        std::max(least_height_, rows_in_view_ * entry + entry / 4 + display_px(10)));
}

} // namespace norvessa
