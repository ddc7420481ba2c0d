#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

namespace norvessa {

// One line of the chart as its legend entry shows it.
struct LegendEntry
{
    QString name;
    QColor color;
    bool shown = true;
    QString formula; // how a derived row was made; empty for a prepared row
};

// Where the entries of a legend lie at one width, in the strip's own pixels.
struct LegendLayout
{
    std::vector<QRect> rects; // one per entry
    std::vector<QString> texts; // marker and name, the name shortened with "…" when too long
    std::vector<bool> elided;
    int row_height = 0;
    int height = 0; // of every row, with the margins
};

// The legend below the chart: every line's entry, a toggle drawn as a rounded button with the
// line's name in its colour, flowing into rows. One widget lays out, paints, hit-tests and
// answers the keyboard and screen readers for all entries, so a thousand lines cost what the
// visible rows cost. The exported picture paints the same layout, all rows of it.
class LegendStrip : public QWidget
{
    Q_OBJECT

public:
    explicit LegendStrip(QWidget *parent = nullptr);

    void set_entries(std::vector<LegendEntry> entries);
    const std::vector<LegendEntry> &entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    // The tool tips' last line, which says what a press does.
    void set_hints(const QString &hide, const QString &show);
    void set_hidden_icon(const QIcon &icon);
    QIcon hidden_icon() const { return hidden_icon_; }
    // The crossed-out eye of a hidden line's entry, to the right of its text.
    static QSize icon_size(); // 12 × 12 px at the display ratio

    bool is_shown(int line) const;
    // Flips a line's entry and reports it, as a click on the entry does.
    void toggle(int line);
    QString entry_text(int line) const;
    QString tool_tip(int line) const;
    QString accessible_name(int line) const;
    QRect entry_rect(int line) const;
    int current() const { return current_; }
    void set_current(int line);
    // Whether the current entry shows the focus ring: the strip has the keyboard focus and the
    // keyboard, not a click, last moved it.
    bool focus_shown() const;

    // The entries laid out at `width` in the strip's font (the window sheet's legend font).
    LegendLayout layout_at(int width) const;
    const LegendLayout &current_layout() const;
    // The height of the first `rows` rows at `width`, or of all when there are fewer.
    int rows_height(int width, int rows) const;
    // Every entry, in its current state, in rows at `width` from `origin`: the whole legend as
    // the exported picture holds it.
    void paint_all(QPainter &painter, const QPoint &origin, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void line_toggled(int line, bool shown);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int entry_at(const QPoint &pos) const;
    void paint_entries(QPainter &painter, const LegendLayout &layout, const QRect &area,
        int focused) const;
    void invalidate_layout();
    void measure() const;
    void reveal(int line);
    void announce_focus();

    std::vector<LegendEntry> entries_;
    QString hide_hint_;
    QString show_hint_;
    QIcon hidden_icon_;
    int current_ = -1;
    int pressed_ = -1;
    bool keyboard_focus_ = false;
    // Text widths per entry in the current font (shown and hidden marker), measured once.
    mutable std::vector<int> shown_widths_;
    mutable std::vector<int> hidden_widths_;
    mutable int text_height_ = 0;
    mutable LegendLayout layout_;
    mutable int layout_width_ = -1;
    int generation_ = 0; // counts set_entries, so screen readers' entries follow a refill

    friend class LegendStripAccessible;
    friend class LegendEntryAccessible;
};

} // namespace norvessa
