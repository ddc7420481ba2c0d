#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <Qt>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QListView;
class QListWidget;
class QMouseEvent;
class QRubberBand;

namespace norvessa {

// The two gestures of a check list that only ever add check marks: Shift and a press checks the
// run from the last pressed entry, and a box dragged across entries checks every entry it
// touches. The list hands its mouse events over and lets its own handling run only when told.
class CheckGestures
{
public:
    // `check` gets the rows of every entry a gesture collected, before the first one changes,
    // so that the list can check them all at once and refresh once for the gesture.
    using Check = std::function<void(const std::vector<int> &rows)>;
    CheckGestures(QListView *list, Check check);
    // The rows a box within the viewport can touch, first to last; without it every row is
    // measured, which a very long list cannot afford.
    using RowsWithin = std::function<std::pair<int, int>(const QRect &box)>;
    void set_rows_within(RowsWithin rows_within) { rows_within_ = std::move(rows_within); }

    enum class Outcome {
        Pass, // the list's own handling of the event runs
        Taken, // the event was the gesture's
        DragEnded, // a box drag ended: the list leaves its drag state and stops scrolling
    };
    Outcome press(QMouseEvent *event);
    Outcome move(QMouseEvent *event);
    Outcome release(QMouseEvent *event);

    // The entry a Shift-press counts from (-1: none).
    int anchor_row() const { return anchor_row_; }
    void set_anchor_row(int row) { anchor_row_ = row; }

private:
    void check_range(int from_row, int to_row);
    void check_within(const QRect &box);

    bool checkable(int row) const;

    QListView *list_;
    Check check_;
    RowsWithin rows_within_;
    QPointer<QRubberBand> band_;
    std::optional<QPoint> origin_;
    bool dragging_ = false;
    // The release that ends a Shift-press: the gesture already did its work, so the list must
    // not toggle the entry under it.
    bool swallow_release_ = false;
    int anchor_row_ = -1;
};

// Click-to-toggle of a checkable entry. Qt flips the state itself only for a click on the
// indicator; the state seen at the press tells a click elsewhere on the entry, which is completed
// here, so every click toggles exactly once.
class ClickToggle
{
public:
    void press(const QModelIndex &entry);
    void click(const QModelIndex &entry);
    void reset() { pending_.reset(); }

private:
    std::optional<std::pair<QPersistentModelIndex, Qt::CheckState>> pending_;
};

// Makes the list's item selection equal to its checked entries, in one step. A sheet can key
// the checked look to the selection but not to the check state.
void mirror_checks_into_selection(QListWidget *list);

} // namespace norvessa
