#include "widgets/check_gestures.h"

#include <QApplication>
#include <QItemSelection>
#include <QListWidget>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>
#include <utility>

namespace norvessa {

CheckGestures::CheckGestures(QListWidget *list, Check check)
    : list_(list)
    , check_(std::move(check))
{ }

CheckGestures::Outcome CheckGestures::press(QMouseEvent *event)
{
    swallow_release_ = false;
    if (event->button() != Qt::LeftButton)
        return Outcome::Pass;
    QListWidgetItem *entry = list_->itemAt(event->position().toPoint());
    const int entry_row = entry ? list_->row(entry) : -1;
    if ((event->modifiers() & Qt::ShiftModifier) && entry && anchor_row_ != -1) {
        check_range(anchor_row_, entry_row);
        anchor_row_ = entry_row;
        swallow_release_ = true;
        event->accept();
        return Outcome::Taken;
    }
    origin_ = event->position().toPoint();
    dragging_ = false;
    if (entry)
        anchor_row_ = entry_row;
    return Outcome::Pass;
}

CheckGestures::Outcome CheckGestures::move(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && origin_) {
        const QPoint pos = event->position().toPoint();
        if (!dragging_ && (pos - *origin_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            if (!band_)
                band_ = new QRubberBand(QRubberBand::Rectangle, list_->viewport());
            band_->setGeometry(QRect(*origin_, QSize()));
            band_->show();
        }
        if (dragging_) {
            band_->setGeometry(QRect(*origin_, pos).normalized());
            event->accept();
            return Outcome::Taken;
        }
    }
    return Outcome::Pass;
}

CheckGestures::Outcome CheckGestures::release(QMouseEvent *event)
{
    if (dragging_ && band_) {
        const QRect box = band_->geometry().intersected(list_->viewport()->rect());
        band_->hide();
        dragging_ = false;
        origin_.reset();
        check_within(box);
        event->accept();
        return Outcome::DragEnded;
    }
    dragging_ = false;
    origin_.reset();
    if (swallow_release_) {
        swallow_release_ = false;
        event->accept();
        return Outcome::Taken;
    }
    return Outcome::Pass;
}

void CheckGestures::check_range(int from_row, int to_row)
{
    const int last_row = list_->count() - 1;
    const int low = std::min(from_row, to_row);
    const int high = std::min(std::max(from_row, to_row), last_row);
    QList<QListWidgetItem *> collected;
    for (int r = std::max(low, 0); r <= high; ++r) {
        QListWidgetItem *entry = list_->item(r);
        if (entry->flags() & Qt::ItemIsUserCheckable)
            collected << entry;
    }
    check_(collected);
}

void CheckGestures::check_within(const QRect &box)
{
    QList<QListWidgetItem *> collected;
    if (!box.isEmpty()) {
        for (int r = 0; r < list_->count(); ++r) {
            QListWidgetItem *entry = list_->item(r);
            if ((entry->flags() & Qt::ItemIsUserCheckable) && !entry->isHidden()
                && list_->visualItemRect(entry).intersects(box))
                collected << entry;
        }
    }
    check_(collected);
}

void mirror_checks_into_selection(QListWidget *list)
{
    QItemSelectionModel *selection_model = list->selectionModel();
    if (!selection_model)
        return;
    // One selection of runs of checked rows, applied in one step.
    QItemSelection selection;
    int run_start = -1;
    const int count = list->count();
    for (int r = 0; r <= count; ++r) {
        const bool checked = r < count && list->item(r)->checkState() == Qt::Checked;
        if (checked && run_start < 0) {
            run_start = r;
        } else if (!checked && run_start >= 0) {
            selection.select(list->model()->index(run_start, 0), list->model()->index(r - 1, 0));
            run_start = -1;
        }
    }
    selection_model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ClickToggle::press(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
        pending_.reset();
    else
        pending_ = std::make_pair(item, item->checkState());
}

void ClickToggle::click(QListWidgetItem *item)
{
    if (pending_ && pending_->first == item && item->checkState() == pending_->second)
        item->setCheckState(pending_->second == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    pending_.reset();
}

} // namespace norvessa
