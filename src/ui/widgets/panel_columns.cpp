#include "widgets/panel_columns.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLayoutItem>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

namespace norvessa {

namespace {

// The height the panels need at a width: wrapped texts at their height for the width, the
// lists at their minimum (they share whatever room is left), so that the page scrolls only when
// that much does not fit. A box layout alone would ask for every list's preferred height.
class PanelBox : public QBoxLayout
{
public:
    PanelBox(QWidget *parent)
        : QBoxLayout(QBoxLayout::LeftToRight, parent)
    { }

    int heightForWidth(int width) const override
    {
        const bool beside = direction() == QBoxLayout::LeftToRight;
        const int panels = count();
        const int panel_width
            = beside ? (width - spacing() * (panels - 1)) / std::max(1, panels) : width;
        int height = 0;
        for (int i = 0; i < panels; ++i) {
            const int needed = panel_height(i, panel_width);
            height = beside ? std::max(height, needed) : height + needed + (i ? spacing() : 0);
        }
        return height;
    }

    // One above the other, each panel gets what it needs and an even share of the rest (the
    // box would share out by preferred heights and squeeze the taller panel's lists).
    void setGeometry(const QRect &rect) override
    {
        if (direction() == QBoxLayout::LeftToRight) {
            QBoxLayout::setGeometry(rect);
            return;
        }
        QLayout::setGeometry(rect);
        const QRect area = contentsRect();
        std::vector<int> heights;
        int total = 0;
        for (int i = 0; i < count(); ++i) {
            heights.push_back(panel_height(i, area.width()));
            total += heights.back() + (i ? spacing() : 0);
        }
        const int extra = std::max(0, area.height() - total) / std::max(1, count());
        int y = area.top();
        for (int i = 0; i < count(); ++i) {
            itemAt(i)->setGeometry(QRect(area.left(), y, area.width(), heights[i] + extra));
            y += heights[i] + extra + spacing();
        }
    }

private:
    int panel_height(int index, int width) const
    {
        QWidget *panel = itemAt(index)->widget();
        if (!panel || panel->isHidden())
            return 0;
        int needed = panel->layout()->totalHeightForWidth(width);
        for (const QAbstractItemView *list : panel->findChildren<QAbstractItemView *>()) {
            if (list->isVisibleTo(panel))
                needed -= std::max(0,
                    list->sizeHint().height()
                        - std::max(list->minimumHeight(), list->minimumSizeHint().height()));
        }
        return std::max(needed, panel->minimumSizeHint().height());
    }
};

} // namespace

PanelColumns::PanelColumns(QWidget *parent)
    : QWidget(parent)
    , box_(new PanelBox(this))
{
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(18);
}

void PanelColumns::add_panel(QWidget *panel)
{
    box_->addWidget(panel, 1);
}

void PanelColumns::set_list_width(QWidget *list, int width)
{
    list_widths_.emplace_back(list, width);
    list->setMinimumWidth(box_->direction() == QBoxLayout::LeftToRight ? width : width / 2);
}

int PanelColumns::beside_width(int index) const
{
    QWidget *panel = box_->itemAt(index)->widget();
    QLayout *layout = panel->layout();
    if (!layout)
        return panel->minimumSizeHint().width();
    // The panel's column is as wide as its widest item; only the lists' part of it changes.
    int now = 0;
    int beside = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        const int least = item->isEmpty() ? 0 : item->minimumSize().width();
        int wanted = least;
        for (const auto &[list, width] : list_widths_)
            if (item->widget() == list && !item->isEmpty())
                wanted = std::max(least, width);
        now = std::max(now, least);
        beside = std::max(beside, wanted);
    }
    return panel->minimumSizeHint().width() + beside - now;
}

void PanelColumns::set_list_minimums(bool beside)
{
    for (const auto &[list, width] : list_widths_)
        list->setMinimumWidth(beside ? width : width / 2);
}

void PanelColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The lists' fixed minimum widths may give up a little (at 100 % the smallest window is
    // a few pixels short of them); text and buttons may not.
    constexpr int list_slack = 40;
    int needed = box_->spacing() * (box_->count() - 1) - list_slack;
    for (int i = 0; i < box_->count(); ++i)
        needed += beside_width(i);
    const auto direction
        = event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != box_->direction()) {
        box_->setDirection(direction);
        set_list_minimums(direction == QBoxLayout::LeftToRight);
        updateGeometry();
    }
}

} // namespace norvessa
