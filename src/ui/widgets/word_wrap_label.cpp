/*
 * Breaks, measures and paints a label's plain text itself, and lets the user select and copy it.
 * wrap_text() turns text, font, width and separator into positioned lines; wrapped() caches the
 * results, and the size hints, painting and hit testing read from them, so they agree on where
 * lines fall. Lines and the selection are held as indexes into the whole text. The selection also
 * remembers the text it was made in and counts as empty once the label's text differs. A free
 * function puts such a label into a message box.
 */
#include "widgets/word_wrap_label.h"

#include "widgets/line_breaks.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace norvessa {

namespace {

// One paragraph shaped once on a single line: the x of every character boundary measures any
// piece of it.
class ShapedParagraph
{
public:
    // The text is held by reference and must outlive this object; in wrap_text() the list of split
    // paragraphs lives for the whole loop.
    ShapedParagraph(const QString &text, const QFont &font)
        : text_(text)
        , layout_(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        line_.setLineWidth(1e6);
        layout_.endLayout();
    }

    // From `start` to `end`, without the spaces that end the piece (they hang past the line).
    qreal width(qsizetype start, qsizetype end) const
    {
        // In "ab cd" the piece from 0 to 3 measures as "ab" alone, so a space at the break cannot
        // make a fitting word seem too wide.
        while (end > start && text_[end - 1].isSpace())
            --end;
        return line_.cursorToX(int(end)) - line_.cursorToX(int(start));
    }
    qreal height() const { return line_.height(); }
    qreal leading() const { return std::max<qreal>(0, std::ceil(line_.leading())); }
    qreal ascent() const { return line_.ascent(); }

private:
    const QString &text_;
    QTextLayout layout_;
    QTextLine line_;
};

// A piece of the text on one line, as a line of the label is drawn.
std::unique_ptr<QTextLayout> one_line(const QString &text, const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->beginLayout();
    layout->createLine().setLineWidth(1e6);
    layout->endLayout();
    return layout;
}

// The last of `candidates` after `start` whose piece fits, or -1.
qsizetype last_fitting(const std::vector<qsizetype> &candidates, const ShapedParagraph &shaped,
    qsizetype start, qreal width)
{
    // `candidates` must ascend, and a piece must not get narrower as its end moves on, for the
    // binary search to hold. With candidates 4, 9 and 15 and `start` 4, the search begins at 9; if
    // 4 to 9 fits and 4 to 15 does not, the result is 9.
    auto first = std::upper_bound(candidates.begin(), candidates.end(), start);
    const auto fits = std::partition_point(
        first, candidates.end(), [&](qsizetype end) { return shaped.width(start, end) <= width; });
    return fits == first ? -1 : *(fits - 1);
}

// Fills lines greedily: the rest of the paragraph if it fits, else the last fitting break from
// `words`, then `lines`, then `graphemes`. Each pass over a paragraph with text left moves `start`
// forward, which is what ends the loop.
WordWrapLabel::Wrapped wrap_text(
    const QString &text, const QFont &font, qreal width, QChar separator)
{
    WordWrapLabel::Wrapped wrapped;
    qsizetype offset = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        const ShapedParagraph shaped(paragraph, font);
        const LineBreaks breaks = line_breaks(paragraph, separator);
        qsizetype word_start = 0;
        for (const qsizetype end : breaks.words) {
            wrapped.widest_word = std::max(wrapped.widest_word, shaped.width(word_start, end));
            word_start = end;
        }
        // The stretch after the last break counts as well; without any breaks this is the whole
        // paragraph.
        wrapped.widest_word
            = std::max(wrapped.widest_word, shaped.width(word_start, paragraph.size()));
        qsizetype start = 0;
        // The body runs before the test so that an empty paragraph still yields a line of length
        // zero, and a blank line in the text keeps its height.
        do {
            qsizetype end = paragraph.size();
            if (shaped.width(start, end) > width) {
                end = last_fitting(breaks.words, shaped, start, width);
                if (end < 0) // a phrase wider than the line, then a single token
                    end = last_fitting(breaks.lines, shaped, start, width);
                if (end < 0)
                    end = last_fitting(breaks.graphemes, shaped, start, width);
                if (end < 0) { // not even one character fits: it takes the line alone
                    const auto next
                        = std::upper_bound(breaks.graphemes.begin(), breaks.graphemes.end(), start);
                    end = next == breaks.graphemes.end() ? paragraph.size() : *next;
                }
            }
            while (end < paragraph.size() && paragraph[end].isSpace())
                ++end; // spaces hang at the end of the line, never start the next
            const qreal line_width = shaped.width(start, end);
            // The font's leading between lines, none below the last, as QPainter spaces them.
            if (!wrapped.lines.empty())
                wrapped.height += shaped.leading();
            // The top is recorded before the line's own height is added: with a height of 16 and a
            // leading of 2, two lines get tops 0 and 18, and the total is 34.
            wrapped.lines.push_back(
                { offset + start, end - start, line_width, wrapped.height, shaped.ascent() });
            wrapped.height += shaped.height();
            wrapped.widest_line = std::max(wrapped.widest_line, line_width);
            start = end;
        } while (start < paragraph.size());
        // Moves on to the next paragraph's place in the whole text, the extra one being the
        // newline: in "ab\ncd" the second paragraph starts at 3.
        offset += paragraph.size() + 1;
    }
    return wrapped;
}

} // namespace

WordWrapLabel::WordWrapLabel(QWidget *parent)
    : WordWrapLabel(QString(), parent)
{ }

WordWrapLabel::WordWrapLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText); // a name holding "<b>" is shown as written
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only of a widget whose policy announces it; without this the
    // label would not grow taller as it gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WordWrapLabel *word_wrap_label(const QString &object_name, QWidget *parent)
{
    auto *label = new WordWrapLabel(parent);
    label->setObjectName(object_name);
    return label;
}

// Finds Qt's own label by its object name, puts a WordWrapLabel in the same grid cell and hides
// the original. A later call finds the label added by the first and only changes its text. When
// the grid or Qt's label is not found, the box shows the text in its usual way.
void show_message_text(QMessageBox *box, const QString &text)
{
    auto *shown = box->findChild<WordWrapLabel *>(QStringLiteral("demoMessageText"));
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    auto *own = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!shown && grid && own && grid->indexOf(own) >= 0) {
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(grid->indexOf(own), &row, &column, &rows, &columns);
        shown = word_wrap_label(QStringLiteral("demoMessageText"), box);
        shown->setAlignment(own->alignment());
        shown->setTextInteractionFlags(own->textInteractionFlags());
        shown->setContentsMargins(own->contentsMargins());
        grid->addWidget(shown, row, column, rows, columns);
        own->hide();
    }
    if (shown) {
        // The box takes its label's minimum width: the text on one line up to half the screen,
        // as wide as the box grows for its own label.
        shown->setText(text);
        const QScreen *screen = box->screen();
        // An available width of 1920 gives min(960, 500) = 500 and one of 800 gives 400; a text
        // that needs only 320 gets 320.
        const int room = screen ? std::min(screen->availableGeometry().width() / 2, 500) : 500;
        shown->setMinimumWidth(std::min(shown->sizeHint().width(), room));
    }
    // The box is given the text too, so that its text() still answers with what is shown.
    box->setText(text);
}

void WordWrapLabel::set_item_separator(QChar separator)
{
    item_separator_ = separator;
    // Different breaks change the size hints, so the layout has to ask again. The cache needs no
    // clearing, since the separator is part of its key.
    updateGeometry();
    update();
}

// Entries are matched by the text and font themselves, so a changed text or font needs no hook to
// clear the cache. At four entries the oldest makes way. The returned reference points into the
// cache and may not survive a later call for another width; finish with it first.
const WordWrapLabel::Wrapped &WordWrapLabel::wrapped(int text_width) const
{
    const QString current = text();
    const QFont current_font = font();
    for (const Cached &entry : cache_)
        if (entry.width == text_width && entry.separator == item_separator_ && entry.text == current
            && entry.font == current_font)
            return entry.wrapped;
    if (cache_.size() >= 4)
        cache_.erase(cache_.begin());
    cache_.push_back({ current, current_font, item_separator_, text_width,
        wrap_text(current, current_font, std::max(1, text_width), item_separator_) });
    return cache_.back().wrapped;
}

QStringList WordWrapLabel::lines_at(int text_width) const
{
    QStringList lines;
    const QString current = text();
    // Each piece keeps the spaces that hang at its end, but not the newline between paragraphs.
    for (const Line &line : wrapped(text_width).lines)
        lines.append(current.mid(line.start, line.length));
    return lines;
}

QStringList WordWrapLabel::displayed_lines() const
{
    return lines_at(text_area().width());
}

// Measuring and painting both take their margins from here; if they differed, the height promised
// to the layout would belong to other line breaks than those drawn. A frame of 1 and a margin of 4
// add 5 to each side's contents margin.
QMargins WordWrapLabel::text_margins() const
{
    const int frame = frameWidth() + std::max(0, margin());
    return contentsMargins() + QMargins(frame, frame, frame, frame);
}

QRect WordWrapLabel::text_area() const
{
    return rect().marginsRemoved(text_margins());
}

int WordWrapLabel::heightForWidth(int width) const
{
    const QMargins m = text_margins();
    return int(std::ceil(wrapped(width - m.left() - m.right()).height)) + m.top() + m.bottom();
}

QSize WordWrapLabel::sizeHint() const
{
    // One line of the text where there is room; the layout narrows it and asks for the height.
    const QMargins m = text_margins();
    // Rounded up with a pixel to spare, so wrapping again at this width keeps each paragraph on
    // one line. A widest line of 120.4 with margins of 5 gives 121 + 1 + 10 = 132.
    const int width
        = int(std::ceil(wrapped(QWIDGETSIZE_MAX).widest_line)) + 1 + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize WordWrapLabel::minimumSizeHint() const
{
    // As narrow as the widest word, so a squeezed layout does not split words; a very long
    // token (a path) may still break, within a bounded width.
    const QMargins m = text_margins();
    // With a font height of 16 the cap is 128: a widest word of 80.3 asks for 82 pixels, while a
    // path of 300 is held to 128 and breaks inside.
    const int cap = 8 * fontMetrics().height();
    const Wrapped &unbounded = wrapped(QWIDGETSIZE_MAX);
    const int word = int(std::ceil(unbounded.widest_word)) + 1;
    // Never lower than its paragraphs on one line each, as they are drawn.
    return QSize(std::min(word, cap) + m.left() + m.right(),
        int(std::ceil(unbounded.height)) + m.top() + m.bottom());
}

qreal WordWrapLabel::line_left(const Line &line, int text_width) const
{
    // Resolves the alignment for the layout direction, so that a label aligned to the left by
    // default starts its lines at the right in a right-to-left language.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
    if (horizontal & Qt::AlignHCenter)
        return (text_width - line.width) / 2;
    if (horizontal & Qt::AlignRight)
        return text_width - line.width;
    return 0;
}

// With an area starting at 5 and 40 high, and text 34 high, centred text starts at 8 and
// bottom-aligned text at 11. index_at() uses the same value, so clicks land on the lines as
// painted.
qreal WordWrapLabel::text_top(const Wrapped &wrapped) const
{
    const QRect area = text_area();
    if (alignment() & Qt::AlignVCenter)
        return area.top() + (area.height() - wrapped.height) / 2;
    if (alignment() & Qt::AlignBottom)
        return area.top() + area.height() - wrapped.height;
    return area.top();
}

// Goes past QLabel's own painting, which would draw the text a second time with Qt's line breaks.
void WordWrapLabel::paintEvent(QPaintEvent *event)
{
    // The frame and the stylesheet's background as QLabel draws them, then the lines.
    QFrame::paintEvent(event);
    const QRect area = text_area();
    const Wrapped &lines = wrapped(area.width());
    const QString current = text();
    // Indexes made for an earlier text mean nothing in this one, so the selection collapses before
    // anything is highlighted.
    if (selection_text_ != current)
        anchor_ = cursor_ = 0;
    const qsizetype from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const qreal top = text_top(lines);
    for (const Line &line : lines.lines) {
        const auto layout = one_line(current.mid(line.start, line.length), font());
        QList<QTextLayout::FormatRange> ranges;
        // Cuts the selection down to this line and makes it relative to the line's start: for a
        // line at 10 of length 8 and a selection from 14 to 30, the range starts at 4 and is 4
        // long.
        const qsizetype a = std::max(from, line.start), b = std::min(to, line.start + line.length);
        if (b > a)
            ranges.append({ int(a - line.start), int(b - a), selected });
        // Every line of a paragraph on the paragraph's baseline spacing.
        const QPointF at(area.left() + line_left(line, area.width()),
            top + line.top + line.ascent - layout->lineAt(0).ascent());
        layout->draw(&painter, at, ranges);
    }
}

bool WordWrapLabel::selectable() const
{
    return textInteractionFlags() & Qt::TextSelectableByMouse;
}

qsizetype WordWrapLabel::index_at(QPoint position) const
{
    const QRect area = text_area();
    const Wrapped &lines = wrapped(area.width());
    if (lines.lines.empty())
        return 0;
    const qreal y = position.y() - text_top(lines);
    // Finds the first line whose top lies below the pointer and steps back one. With tops 0, 18
    // and 36, a `y` of 20 stops at 36 and so hits the line at 18; a pointer below the text hits
    // the last line.
    const auto line = std::upper_bound(lines.lines.begin(), lines.lines.end(), y,
        [](qreal value, const Line &l) { return value < l.top; });
    const Line &hit = line == lines.lines.begin() ? *line : *(line - 1);
    if (y < 0)
        return hit.start;
    // Shaped just as paintEvent() shapes the line, so that x positions match the drawn characters.
    const auto layout = one_line(text().mid(hit.start, hit.length), font());
    const qreal x = position.x() - area.left() - line_left(hit, area.width());
    return hit.start + std::min<qsizetype>(layout->lineAt(0).xToCursor(x), hit.length);
}

void WordWrapLabel::set_selection(qsizetype anchor, qsizetype cursor)
{
    // The text is stored along with the indexes because selected_text() and paintEvent() compare
    // it with the current one to tell whether they still apply.
    selection_text_ = text();
    anchor_ = anchor;
    cursor_ = cursor;
    update();
}

QString WordWrapLabel::selected_text() const
{
    if (selection_text_ != text())
        return {};
    const qsizetype from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    return selection_text_.mid(from, to - from);
}

void WordWrapLabel::copy_selection() const
{
    const QString selected = selected_text();
    // With nothing selected, the clipboard keeps what it held.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

void WordWrapLabel::mousePressEvent(QMouseEvent *event)
{
    if (!selectable())
        return QLabel::mousePressEvent(event);
    // Other buttons leave the selection as it is, so a right press does not lose what the context
    // menu's Copy would take.
    if (event->button() == Qt::LeftButton) {
        const qsizetype at = index_at(event->position().toPoint());
        set_selection(at, at);
        dragging_ = true;
    }
    event->accept();
}

void WordWrapLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!selectable())
        return QLabel::mouseMoveEvent(event);
    // The anchor stays where the press put it and only the cursor follows, so dragging back past
    // the anchor works; readers sort the two ends.
    if (dragging_)
        set_selection(anchor_, index_at(event->position().toPoint()));
    event->accept();
}

void WordWrapLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!selectable())
        return QLabel::mouseReleaseEvent(event);
    dragging_ = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms with a separate mouse selection, such as X11, get the text there for a
    // middle-click paste; the ordinary clipboard is left to an explicit copy.
    if (clipboard->supportsSelection() && !selected_text().isEmpty())
        clipboard->setText(selected_text(), QClipboard::Selection);
    event->accept();
}

void WordWrapLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!selectable())
        return QLabel::mouseDoubleClickEvent(event);
    // The word under the pointer, as the boundary finder sees words.
    const QString current = text();
    const qsizetype at = index_at(event->position().toPoint());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, current);
    finder.setPosition(at);
    // In "open file" a click at 6 goes back to 5 and on to 9, selecting "file". At a boundary the
    // word starts right there, and when no boundary follows, the selection runs to the end of the
    // text.
    const qsizetype start
        = finder.isAtBoundary() ? at : std::max<qsizetype>(0, finder.toPreviousBoundary());
    finder.setPosition(start);
    const qsizetype end = finder.toNextBoundary();
    set_selection(start, end < 0 ? current.size() : end);
    event->accept();
}

void WordWrapLabel::keyPressEvent(QKeyEvent *event)
{
    if (selectable() && event->matches(QKeySequence::Copy)) {
        copy_selection();
        return event->accept();
    }
    if (selectable() && event->matches(QKeySequence::SelectAll)) {
        set_selection(0, text().size());
        return event->accept();
    }
    QLabel::keyPressEvent(event);
}

void WordWrapLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!selectable())
        return QLabel::contextMenuEvent(event);
    // Qt's own words for a label's menu, in the language Qt's translations are loaded for.
    QMenu menu(this);
    QAction *copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copy->setEnabled(!selected_text().isEmpty());
    connect(copy, &QAction::triggered, this, [this] { copy_selection(); });
    QAction *all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    connect(all, &QAction::triggered, this, [this] { set_selection(0, text().size()); });
    // Blocks until the menu closes, so the menu can live on the stack; a chosen action has run by
    // the time this returns.
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace norvessa
