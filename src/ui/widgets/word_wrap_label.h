#pragma once

#include <QLabel>

class QMessageBox;

#include <vector>

namespace norvessa {

// A plain-text label that wraps between words and phrases, Japanese ones included, by the rule
// of line_breaks(), and breaks inside a word only when that word alone is wider than the line
// (a long file name). The text itself is never changed, so what a screen reader reads and what
// a copy takes is exactly the text that was set. It asks for one line of its text where there
// is room and for the height of its wrapped lines at any width. Selectable like a QLabel when
// its interaction flags say so (drag, double-click a word, the Copy key and menu).
class WordWrapLabel : public QLabel
{
public:
    explicit WordWrapLabel(QWidget *parent = nullptr);
    explicit WordWrapLabel(const QString &text, QWidget *parent = nullptr);

    // Lines break only after this character (the dot between the names of a list), so no
    // item is split; the null character lifts that.
    void set_item_separator(QChar separator);

    // The text's lines at a width of text (without margins), each an unchanged piece of the
    // text: joined with the line feeds of the text they give it back.
    QStringList lines_at(int text_width) const;
    QStringList displayed_lines() const;

    QString selected_text() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Line
    {
        qsizetype start = 0; // into text()
        qsizetype length = 0;
        qreal width = 0; // without trailing spaces
        qreal top = 0;
        qreal ascent = 0;
    };
    struct Wrapped
    {
        std::vector<Line> lines;
        qreal height = 0;
        qreal widest_line = 0;
        qreal widest_word = 0;
    };

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const Wrapped &wrapped(int text_width) const;
    QMargins text_margins() const;
    QRect text_area() const;
    qreal line_left(const Line &line, int text_width) const;
    qreal text_top(const Wrapped &wrapped) const;
    bool selectable() const;
    qsizetype index_at(QPoint position) const;
    void set_selection(qsizetype anchor, qsizetype cursor);
    void copy_selection() const;

    QChar item_separator_;
    // The last few layouts, by width: a layout asks for the same widths again and again.
    struct Cached
    {
        QString text;
        QFont font;
        QChar separator;
        int width = -1;
        Wrapped wrapped;
    };
    mutable std::vector<Cached> cache_;
    QString selection_text_; // the text the selection was made in
    qsizetype anchor_ = 0, cursor_ = 0;
    bool dragging_ = false;
};

// A new wrapped label the stylesheet knows by `object_name`.
WordWrapLabel *word_wrap_label(const QString &object_name, QWidget *parent);

// Sets a message box's text, shown by a WordWrapLabel in place of the box's own label (which
// breaks Japanese between any two characters); QMessageBox::text() stays the text.
void show_message_text(QMessageBox *box, const QString &text);

} // namespace norvessa
