#pragma once

#include "widgets/processed_row_widget.h"

#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace norvessa {

// The inputs list. Its row entries get their row widgets only while they lie within a page of
// the visible part, so that a list of a thousand rows costs as little to fill, scroll and rebuild
// as a short one: sibling widgets by the thousand make every show, move and delete of one of them
// walk all the others. What a user sees and does is the same as with a widget on every row.
class ProcessedRowsList : public QListWidget
{
    Q_OBJECT
public:
    // Builds the widget of a row entry; returns null for entries without one (section headers).
    using RowWidgetFactory = std::function<QWidget *(QListWidgetItem *)>;

    explicit ProcessedRowsList(QWidget *parent = nullptr);
    ~ProcessedRowsList() override;

    void set_row_widget_factory(RowWidgetFactory factory) { factory_ = std::move(factory); }
    // Gives the entries near the visible part their widgets and drops those of entries far away.
    void attach_row_widgets();
    // The entry's widget, built now if it has none (for a screen reader reaching a far row).
    QWidget *ensure_row_widget(QListWidgetItem *item);
    // The row widgets that exist now, in no particular order.
    QList<QWidget *> row_widgets() const;
    // A row widget of this kind that the list let go (its entry scrolled away or was removed),
    // blanked and hidden, to be given another row (the one that showed `name` last, if any);
    // null when none waits.
    ProcessedRowWidget *take_spare(bool derived, const QString &name);
    // Keeps a widget the list lets go for reuse; false when it is to be deleted instead.
    bool keep_spare(QWidget *widget);
    // Spare widgets were polished under the window's look (its theme); a new look drops them.
    void set_look(const QString &look);
    // The font of a section header: bold, one point below the entries' font, at least 8 points.
    QFont section_header_font() const;
    // Entries carrying this role's data are section headers; they follow the list's font.
    void set_section_role(int role) { section_role_ = role; }
    // Told by a fill that ends with the list as it is now: every entry but the section headers
    // at `header_rows` has the size hint (0, row_height). Layout then takes that instead of
    // asking each entry; any later change of the entries forgets it.
    void tell_entry_sizes(int row_height, QList<int> header_rows);
    // The told size of the entry at `index`; none for a header or when nothing holds.
    std::optional<QSize> told_entry_size(const QModelIndex &index) const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *make_row_widget(QListWidgetItem *item);

    RowWidgetFactory factory_;
    // The entries that were given a widget; a refill of the list invalidates them.
    QList<QPersistentModelIndex> attached_;
    // Widgets let go, by kind (prepared, derived), and the look they were polished under.
    QList<QPointer<ProcessedRowWidget>> spares_[2];
    QString look_;
    QAbstractItemDelegate *row_delegate_;
    int section_role_ = -1;
    struct ToldSizes
    {
        int entries;
        int row_height;
        QList<int> header_rows;
    };
    std::optional<ToldSizes> told_sizes_;
};

} // namespace norvessa
