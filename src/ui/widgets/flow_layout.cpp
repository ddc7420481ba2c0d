#include "widgets/flow_layout.h"

#include <QSpacerItem>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace norvessa {

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{ }

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::add_stretch()
{
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FlowLayout::add_group(std::initializer_list<QWidget *> widgets, int spacing)
{
    // A flow of its own: side by side while the row has room, and where one row cannot hold the
    // group (large text on a narrow page) its members wrap rather than squeeze their texts.
    auto *group = new FlowLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(spacing);
    addChildLayout(group);
    for (QWidget *widget : widgets)
        group->addWidget(widget);
    addItem(group);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem *item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything; the height for the real width comes from heightForWidth.
    int width = 0, height = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        width += (width ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply, int *rows) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int gap = std::max(0, spacing());
    // One row given more height than it needs is centred in it, as a QHBoxLayout centres its
    // items (a group's row beside a taller neighbour).
    int lift = 0;
    if (apply) {
        int dry_rows = 0;
        const int needed = arrange(rect, false, &dry_rows);
        if (dry_rows == 1 && rect.height() > needed)
            lift = (rect.height() - needed) / 2;
    }

    struct Placed
    {
        QLayoutItem *item;
        QSize size;
        int x;
    };
    std::vector<Placed> row;
    int stretch_at = -1; // index in `row` of the first item after a stretch
    int x = area.x(), y = area.y() + lift, row_height = 0, count = 0;
    auto finish_row = [&] {
        const int spare = row.empty() ? 0 : area.x() + area.width() - (row.back().x + row.back().size.width());
        for (int i = 0; apply && i < int(row.size()); ++i) {
            const Placed &p = row[size_t(i)];
            const int shift = stretch_at >= 0 && i >= stretch_at ? std::max(0, spare) : 0;
            // The row's full height, as a QHBoxLayout gives it: an item that cannot grow keeps
            // its own height, centred, and a label centres its text on the row.
            p.item->setGeometry(QRect(p.x + shift, y, p.size.width(), row_height));
        }
        count += row.empty() ? 0 : 1;
        row.clear();
        stretch_at = -1;
    };
    for (QLayoutItem *item : items_) {
        if (item->spacerItem()) {
            stretch_at = int(row.size());
            continue;
        }
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), INT_MAX));
        // An item that wraps itself (a narrowed group of buttons) grows to the height it needs.
        if (item->hasHeightForWidth() && hint.width() < item->sizeHint().width())
            hint.setHeight(std::max(hint.height(), item->heightForWidth(hint.width())));
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            // A stretch just before the break belongs to neither row.
            if (stretch_at == int(row.size()))
                stretch_at = -1;
            finish_row();
            x = area.x();
            y += row_height + gap;
            row_height = 0;
        }
        row.push_back({ item, hint, x });
        x += hint.width() + gap;
        row_height = std::max(row_height, hint.height());
    }
    if (stretch_at == int(row.size()))
        stretch_at = -1;
    finish_row();
    if (rows)
        *rows = count;
    return y - lift + row_height - rect.y() + m.bottom();
}

} // namespace norvessa
