/*
 * Turns a list's mouse events into check marks. A press records the anchor row and the drag's
 * origin, a move beyond the drag distance opens a rubber band, and the release passes the
 * checkable rows under the band to the callback in one call. A Shift-press passes the run from the
 * anchor instead. Two helpers work apart from this: one completes clicks that left the check state
 * as it was at the press, the other copies the check marks into the selection.
 */
#include "widgets/check_gestures.h"

#include <QApplication>
#include <QItemSelection>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>
#include <utility>

namespace norvessa {

CheckGestures::CheckGestures(QListView *list, Check check)
    : list_(list)
    , check_(std::move(check))
{ }

CheckGestures::Outcome CheckGestures::press(QMouseEvent *event)
{
    // Cleared on each press, so a release that never arrived cannot make a later click's release
    // disappear.
    swallow_release_ = false;
    if (event->button() != Qt::LeftButton)
        return Outcome::Pass;
    const QModelIndex entry = list_->indexAt(event->position().toPoint());
    const int entry_row = entry.isValid() ? entry.row() : -1;
    if ((event->modifiers() & Qt::ShiftModifier) && entry_row != -1 && anchor_row_ != -1) {
        check_range(anchor_row_, entry_row);
        // The anchor moves along, so runs chain: with the anchor at 2, Shift-presses on 5 and then
        // 9 check 2 to 5 and then 5 to 9.
        anchor_row_ = entry_row;
        swallow_release_ = true;
        event->accept();
        return Outcome::Taken;
    }
    origin_ = event->position().toPoint();
    dragging_ = false;
    // A press on empty space keeps the old anchor, yet can still start a box.
    if (entry_row != -1)
        anchor_row_ = entry_row;
    return Outcome::Pass;
}

CheckGestures::Outcome CheckGestures::move(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && origin_) {
        const QPoint pos = event->position().toPoint();
        if (!dragging_ && (pos - *origin_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            // The viewport owns the band as its parent; the QPointer turns null if the band is
            // destroyed with it.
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
        // The mouse can leave the viewport while the button is held, so the band is clipped to the
        // visible part.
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

bool CheckGestures::checkable(int row) const
{
    return list_->model()->flags(list_->model()->index(row, 0, list_->rootIndex()))
        & Qt::ItemIsUserCheckable;
}

void CheckGestures::check_range(int from_row, int to_row)
{
    const int last_row = list_->model()->rowCount(list_->rootIndex()) - 1;
    const int low = std::min(from_row, to_row);
    // The anchor may be older than the model's present rows, hence the clamp: 7 to 3 in a list of
    // six rows checks 3 to 5.
    const int high = std::min(std::max(from_row, to_row), last_row);
    std::vector<int> collected;
    for (int r = std::max(low, 0); r <= high; ++r) {
        if (checkable(r))
            collected.push_back(r);
    }
    check_(collected);
}

void CheckGestures::check_within(const QRect &box)
{
    std::vector<int> collected;
    if (!box.isEmpty()) {
        QAbstractItemModel *model = list_->model();
        // The range only narrows the candidates; each row is still measured below, so it may be
        // too wide but must not leave out a touched row.
        const auto [first, last] = rows_within_
            ? rows_within_(box)
            : std::pair(0, model->rowCount(list_->rootIndex()) - 1);
        for (int r = std::max(first, 0); r <= last; ++r) {
            if (checkable(r) && !list_->isRowHidden(r)
                && list_->visualRect(model->index(r, 0, list_->rootIndex())).intersects(box))
                collected.push_back(r);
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
    // One step past the last row, which counts as unchecked and closes a run still open: rows 0, 1
    // and 3 checked out of four give 0 to 1 and, at r = 4, 3 to 3.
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

namespace {

Qt::CheckState check_state(const QModelIndex &entry)
{
    return Qt::CheckState(entry.data(Qt::CheckStateRole).toInt());
}

} // namespace

void ClickToggle::press(const QModelIndex &entry)
{
    if (!entry.isValid() || !(entry.flags() & Qt::ItemIsUserCheckable))
        pending_.reset();
    else
        pending_ = std::make_pair(QPersistentModelIndex(entry), check_state(entry));
}

void ClickToggle::click(const QModelIndex &entry)
{
    // A state that differs from the one at the press means the click was already handled on the
    // indicator, and flipping again would undo it.
    if (pending_ && entry.isValid() && pending_->first == entry
        && check_state(entry) == pending_->second) {
        const Qt::CheckState flipped
            = pending_->second == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        const_cast<QAbstractItemModel *>(entry.model())
            ->setData(entry, flipped, Qt::CheckStateRole);
    }
    pending_.reset();
}

} // namespace norvessa
