#pragma once

#include "widgets/check_gestures.h"

#include <QFont>
#include <QHash>
#include <QListWidget>

class QAccessibleInterface;

namespace norvessa {

class GroupEntryDelegate;

// The checkable list of sample groups. Check marks alone carry the user's choice; Qt's item
// selection is never read. Besides a click, two gestures only ever add check marks: Shift and
// a press checks the run from the last pressed entry, and a box dragged across entries checks
// every entry it touches.
class GroupSelectionList : public QListWidget
{
    Q_OBJECT
public:
    // `count_role`: the item role of an entry's repeat count; its name is under Qt::UserRole.
    explicit GroupSelectionList(int count_role, QWidget *parent = nullptr);
    ~GroupSelectionList() override;

    // Paints the entries as cards (true) or as list rows.
    void set_cards(bool cards);
    // The lines of text the entry shows as it is laid out now, a name too long for it elided.
    QStringList shown_lines(QListWidgetItem *item) const;
    // Sets the grid and every entry's size from these sizes at the current text scale, each
    // made taller where the list's font needs more room for the entry's lines (two in cards,
    // one in list rows); a new font applies the same rule again. Entries added later take
    // entry_size().
    void set_entry_sizes(QSize grid, QSize entry);
    QSize entry_size() const { return entry_; }
    // Lays the entries out anew from their current size hints. Qt does not redo the layout
    // when only size hints change, so whoever changes them calls this.
    void relayout();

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
    void changeEvent(QEvent *event) override;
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
    int count_role_;
    GroupEntryDelegate *delegate_;
    bool cards_ = true;
    QSize base_grid_, base_entry_, entry_;
    QFont sized_font_;
};

} // namespace norvessa
