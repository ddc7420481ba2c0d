#include "widgets/panel_columns.h"

#include <QAbstractItemView>
#include <QBoxLayout>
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

void PanelColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The lists' fixed minimum widths may give up a little (at 100 % the smallest window is
    // a few pixels short of them); text and buttons may not.
    constexpr int list_slack = 40;
    int needed = box_->spacing() * (box_->count() - 1) - list_slack;
    for (int i = 0; i < box_->count(); ++i)
        needed += box_->itemAt(i)->widget()->minimumSizeHint().width();
    const auto direction
        = event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != box_->direction()) {
        box_->setDirection(direction);
        updateGeometry();
    }
}

} // namespace norvessa
