#pragma once

#include "widgets/check_gestures.h"

#include <QHash>
#include <QListWidget>

class QAccessibleInterface;

namespace norvessa {

// The checkable list of sample groups. Check marks alone carry the user's choice; Qt's item
// selection is never read. Besides a click, two gestures only ever add check marks: Shift and
// a press checks the run from the last pressed entry, and a box dragged across entries checks
// every entry it touches.
class GroupSelectionList : public QListWidget
{
    Q_OBJECT
public:
    explicit GroupSelectionList(QWidget *parent = nullptr);
    ~GroupSelectionList() override;

    // Removes every entry and forgets the Shift anchor.
    void clear();

    int anchor_row() const { return gestures_.anchor_row(); }

    // Sets the entries' check states without an itemChanged per entry; returns how many
    // entries changed. The caller refreshes once for the whole batch.
    int set_check_states(const QList<QListWidgetItem *> &items, Qt::CheckState state);

    // The item selection is never read; it only mirrors the check marks, because the
    // stylesheet can key the checked look to the selection but not to the check state. Entries
    // added with their check marks already set are mirrored by this call.
    void mirror_checks_into_selection();

    // What a click does to an entry, for the entry's accessible action: it becomes the anchor
    // and its check mark flips.
    void toggle_entry(QListWidgetItem *item);

    // The accessible object of an entry, created on first use and kept until the entry goes.
    QAccessibleInterface *entry_interface(QListWidgetItem *item);

Q_SIGNALS:
    // A gesture checked one or more entries at once (itemChanged was not emitted for them).
    void checks_added();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void check_items(const QList<QListWidgetItem *> &items);
    void forget_entry_interfaces();
    void announce_check_change(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void mirror_check_change(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    CheckGestures gestures_;
    // Set while a batch of check changes is applied; the batch mirrors the selection once.
    bool batch_ = false;
    QHash<QListWidgetItem *, unsigned> entry_ids_;
};

} // namespace norvessa
