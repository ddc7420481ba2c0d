#pragma once

#include "widgets/check_gestures.h"

#include <QFont>
#include <QHash>
#include <QListView>

class QAccessibleInterface;

namespace norvessa {

class GroupEntryDelegate;
class GroupListModel;

// The checkable list of sample groups, a view over a GroupListModel. Check marks alone carry the
// user's choice; Qt's item selection is never used. Besides a click, two gestures only ever add
// check marks: Shift and a press checks the run from the last pressed entry, and a box dragged
// across entries checks every entry it touches. Every entry has the same size, so that laying
// out, painting and finding entries cost the same for a million groups as for ten.
class GroupSelectionList : public QListView
{
    Q_OBJECT
public:
    explicit GroupSelectionList(QWidget *parent = nullptr);
    ~GroupSelectionList() override;

    GroupListModel *groups() const { return groups_; }

    // By row, in display order.
    int count() const;
    QModelIndex entry(int row) const;
    QRect entry_rect(int row) const;
    QString text(int row) const;
    QString name(int row) const;
    bool is_checked(int row) const;
    // Checks or clears one entry, as the model would through a click on its indicator.
    void set_checked(int row, bool checked);

    // Lays the entries out as cards (rows of a grid, two lines each) or as list rows (columns,
    // one line each).
    void set_cards(bool cards);
    bool cards() const { return cards_; }
    // The lines of text the entry shows as it is laid out now, a name too long for it elided.
    QStringList shown_lines(int row) const;
    // Sets the grid and the entries' size from these sizes at the current text scale and
    // display ratio, made taller where the list's font needs more room for the entry's lines
    // (two in cards, one in list rows); a new font applies the same rule again.
    void set_entry_sizes(QSize grid, QSize entry);
    QSize entry_size() const { return entry_; }

    int anchor_row() const { return gestures_.anchor_row(); }

    // What a click does to an entry, for the entry's accessible action: it becomes the anchor
    // and its check mark flips.
    void toggle_entry(int row);

    // The accessible object of an entry, created on first use and kept until the next fill.
    QAccessibleInterface *entry_interface(int row);

Q_SIGNALS:
    // Check marks changed, once for a single toggle, a gesture or a whole batch.
    void checks_changed();

protected:
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
        const QList<int> &roles = QList<int>()) override;

private:
    void forget_entry_interfaces();
    void announce_check_change(int first, int last);
    // The rows a box within the viewport can touch: the entries run along rows of cards (or
    // columns of list rows), so the first and last are found by bisection.
    std::pair<int, int> rows_within(const QRect &box) const;

    GroupListModel *groups_;
    GroupEntryDelegate *delegate_;
    CheckGestures gestures_;
    QHash<int, unsigned> entry_ids_;
    bool cards_ = true;
    ScrollMode list_scroll_mode_;
    QSize base_grid_, base_entry_, entry_;
    QFont sized_font_;
};

} // namespace norvessa
