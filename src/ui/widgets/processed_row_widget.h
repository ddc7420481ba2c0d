#pragma once

#include <QIcon>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMouseEvent;
class QToolButton;

namespace norvessa {

// One row of the processing page's inputs list: the checkbox that chooses the row for the
// aquagram, its colour dot, its name and, for derived rows, rename and delete buttons.
// A left press on the name, the dot or empty space flips the checkbox; the buttons take their
// own presses, so one click changes the checkbox at most once.
class ProcessedRowWidget : public QWidget
{
    Q_OBJECT
public:
    // The texts a row shows, composed by the window in its current language.
    struct Texts
    {
        QString checkbox_accessible;
        QString rename_tooltip;
        QString rename_accessible;
        QString delete_tooltip;
        QString delete_accessible;
    };
    // Glyphs shared by every row of one fill (built once per fill, not once per row).
    struct Glyphs
    {
        QIcon check;
        QIcon rename;
        QIcon remove;
    };

    static constexpr int HEIGHT = 38;
    static constexpr int VERTICAL_MARGINS = 6; // above and below the name, together
    static constexpr int CHECK_GLYPH_SIZE = 11;
    static constexpr int ACTION_GLYPH_SIZE = 13;
    // HEIGHT at the display ratio.
    static int display_height();

    ProcessedRowWidget(const QString &name, const QString &formula, const QString &color,
        bool derived, bool checked, const Texts &texts, const Glyphs &glyphs,
        QWidget *parent = nullptr);

    QToolButton *checkbox() const { return checkbox_; }
    QLabel *dot_label() const { return dot_; }
    QLabel *name_label() const { return name_; }
    QToolButton *rename_button() const { return rename_; } // null on a prepared row
    QToolButton *delete_button() const { return delete_; } // null on a prepared row
    // The row's whole name; the name label shows it cut with "…" when the row is too narrow.
    QString name() const { return name_text_; }
    QString formula() const { return formula_; }
    bool derived() const { return derived_; }
    // The row's place among the window's rows, for the handlers of its signals.
    int position() const { return position_; }
    void set_position(int position) { position_ = position; }

    // Shows another row of the same kind (prepared or derived) in this widget: a widget kept
    // for reuse costs a few texts, where a new one is built and polished under the sheet.
    void set_row(const QString &name, const QString &formula, const QString &color, bool checked,
        const Texts &texts, const Glyphs &glyphs);
    // Unchecked and without glyphs while it waits to show another row.
    void blank();

    // The check glyph while checked, no icon while unchecked.
    static void set_toggle_icon(QToolButton *checkbox, bool checked, const QIcon &check_glyph);

Q_SIGNALS:
    void checked_changed(bool checked);
    void rename_requested();
    void delete_requested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit_name();

    QString name_text_;
    QString formula_;
    QString color_;
    bool derived_ = false;
    int position_ = -1;
    QToolButton *checkbox_ = nullptr;
    QLabel *dot_ = nullptr;
    QLabel *name_ = nullptr;
    QToolButton *rename_ = nullptr;
    QToolButton *delete_ = nullptr;
    QIcon check_glyph_;
};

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

// Screen readers meet the inputs list (object name demoProcessedRowsList) as a list whose
// entries are its section headers (pressed to collapse or expand) and its row widgets (checkable
// entries whose checkbox, rename and delete buttons are children). An item view exposes only
// its cells, not the widgets set on them, so without this the row checkboxes are unreachable.
// Installs the accessibility factory once; `section_role` is the item role of the section key.
void enable_processed_rows_accessibility(int section_role);

} // namespace norvessa
