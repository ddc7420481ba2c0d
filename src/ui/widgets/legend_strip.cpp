/*
 * Lays out, paints and handles input for a wrapping strip of toggle entries inside one widget, so
 * an entry is an index into entries_ and not a widget of its own. set_entries() fills the strip,
 * layout_at() turns the entries into rectangles and display texts for a width, and
 * current_layout() caches that result for the widget's own width. Painting, hit testing, tool tips
 * and the accessible objects read this cached layout, so a change that affects sizes has to go
 * through invalidate_layout(). Mouse, keyboard and screen-reader actions end in toggle() and
 * set_current(), which also tell assistive tools what changed. Accessible entries remember the
 * fill they were made for through generation_ and become invalid after the next set_entries().
 */
#include "widgets/legend_strip.h"

#include "app/display_ratio.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

namespace norvessa {

namespace {

// The look of a legend entry on the chart panel, which is light in every theme: a rounded
// button 1 px bordered, its text in the line's colour, a hidden line's entry dashed and white
// with the crossed-out eye to the right of its text.
const QColor ENTRY_FILL(0xf3, 0xf5, 0xf8);
const QColor HIDDEN_FILL(0xff, 0xff, 0xff);
const QColor ENTRY_BORDER(0xd7, 0xd9, 0xde);
// Qt's sheets draw a 1 px dashed border as dots of half strength, one pixel in three.
const QColor DASHED_BORDER(0xd7, 0xd9, 0xde, 128);
const QColor FOCUS_BORDER(0x00, 0x70, 0xc0);
// Its lengths follow the display ratio, so that at 200 % they keep their proportion to the text.
int RADIUS() { return display_px(7); }
int PADDING_X() { return display_px(10); }
int PADDING_Y() { return display_px(4); }
int BORDER() { return display_px(1); }
int MIN_TEXT_HEIGHT() { return display_px(25); }
int ICON_GAP() { return display_px(4); }
int SPACING() { return display_px(6); }
QMargins MARGINS() { return QMargins(display_px(2), display_px(10), display_px(2), 0); }
// A name longer than this many font sizes ends with "…" (the whole name is in the tool tip).
constexpr int MAX_TEXT_EMS = 25;

// The mark is part of the measured and painted text. The two marks may differ in width, which is
// why shown and hidden widths are cached separately.
const QString SHOWN_MARK = QStringLiteral("\u25cf ");
const QString HIDDEN_MARK = QStringLiteral("\u25cb ");

// Everything in an entry's width that is not text. With unscaled lengths a shown entry adds 2 *
// (10 + 1) = 22 and a hidden one 22 + 12 + 4 = 38. paint_entries() takes the same amounts off
// again, so the two must change together.
int chrome_width(bool shown)
{
    return 2 * (PADDING_X() + BORDER()) + (shown ? 0 : LegendStrip::icon_size().width() + ICON_GAP());
}

} // namespace

// Screen readers meet each entry as the toggle button it looks like: role, name and check
// state as a checkable push button has them, Toggle doing what a click does.
class LegendEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LegendEntryAccessible(LegendStrip *strip, int line)
        : strip_(strip)
        , line_(line)
        , generation_(strip->generation_)
    { }

    int line() const { return line_; }
    // Checked before line_ is used to read an entry: the strip may be gone, may have been refilled
    // since this object was made, or may have fewer entries.
    bool isValid() const override
    {
        return strip_ && strip_->generation_ == generation_ && line_ < strip_->count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return strip_ && strip_->window() ? strip_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return strip_ ? QAccessible::queryAccessibleInterface(strip_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name)
            return strip_->accessible_name(line_);
        if (t == QAccessible::Description)
            return strip_->tool_tip(line_);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    // Layout rectangles are in the strip's coordinates, while accessibility expects screen
    // coordinates.
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = strip_->entry_rect(line_);
        return QRect(strip_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid() || !strip_->isVisible()) {
            state.invisible = true;
            return state;
        }
        state.focusable = true;
        state.focused = strip_->hasFocus() && strip_->current() == line_;
        state.checkable = true;
        state.checked = strip_->is_shown(line_);
        // visibleRegion() is clipped by the parents, so an entry scrolled out of view counts as
        // offscreen but not as invisible.
        state.offscreen = !strip_->visibleRegion().intersects(strip_->entry_rect(line_));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result travels as void *: the action interface is the
        // second base, and a plain `this` would point at the wrong part of the object.
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() ? QStringList { toggleAction(), setFocusAction() } : QStringList();
    }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        if (action == toggleAction()) {
            strip_->toggle(line_);
        } else if (action == setFocusAction()) {
            // The entry is made current before the focus arrives, because focusInEvent() keeps the
            // current entry for this focus reason and reveals and announces it.
            strip_->set_current(line_);
            strip_->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<LegendStrip> strip_;
    int line_;
    int generation_;
};

// The strip as a group whose children are made on demand. Qt holds the child objects under the ids
// kept in entries_, and this class has to delete them, on a refill or at its own end.
class LegendStripAccessible : public QAccessibleWidget
{
public:
    explicit LegendStripAccessible(LegendStrip *strip)
        : QAccessibleWidget(strip, QAccessible::Grouping)
    { }
    ~LegendStripAccessible() override
    {
        for (QAccessible::Id id : std::as_const(entries_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return strip()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= strip()->count())
            return nullptr;
        // A cached child is reused as long as it is valid, so that a screen reader keeps meeting
        // the same object for the same line.
        if (auto found = entries_.find(index); found != entries_.end()) {
            QAccessibleInterface *cached = QAccessible::accessibleInterface(*found);
            if (cached && cached->isValid())
                return cached;
            // A refill replaced the entries it stood for.
            QAccessible::deleteAccessibleInterface(*found);
            entries_.erase(found);
        }
        auto *entry = new LegendEntryAccessible(strip(), index);
        entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }
    // Searches only the children created so far. One left over from an earlier fill is still found
    // by pointer but gives -1, since its line number no longer means anything.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return child->isValid() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A point in the gaps between entries belongs to no child.
        const int line = strip()->entry_at(strip()->mapFromGlobal(QPoint(x, y)));
        return line >= 0 ? child(line) : nullptr;
    }

private:
    LegendStrip *strip() const { return static_cast<LegendStrip *>(widget()); }
    // Line number to accessible id; mutable because the const child() fills it and drops stale
    // objects.
    mutable QHash<int, QAccessible::Id> entries_;
};

namespace {

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface *legend_strip_factory(const QString &, QObject *object)
{
    if (auto *strip = qobject_cast<LegendStrip *>(object))
        return new LegendStripAccessible(strip);
    return nullptr;
}

} // namespace

QSize LegendStrip::icon_size()
{
    return QSize(display_px(12), display_px(12));
}

LegendStrip::LegendStrip(QWidget *parent)
    : QWidget(parent)
{
    // The static initialiser runs once per process, so further strips do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(legend_strip_factory);
        return true;
    }();
    Q_UNUSED(installed);
    // The window sheet's legend rule gives the strip its font (and scales it with the text).
    setObjectName(QStringLiteral("demoLegendButton"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes parent layouts ask heightForWidth(), as the number of rows depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The width caches must be cleared here, because measure() compares only sizes and would keep the
// old names' widths after a refill with the same number of entries. generation_ goes up before the
// reorder event, so that a client reacting to it already finds the old accessible entries invalid.
void LegendStrip::set_entries(std::vector<LegendEntry> entries)
{
    entries_ = std::move(entries);
    ++generation_;
    current_ = entries_.empty() ? -1 : 0;
    pressed_ = -1;
    shown_widths_.clear();
    hidden_widths_.clear();
    invalidate_layout();
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

// The hints are read when a tool tip is asked for, so neither layout nor painting is affected.
void LegendStrip::set_hints(const QString &hide, const QString &show)
{
    hide_hint_ = hide;
    show_hint_ = show;
}

void LegendStrip::set_hidden_icon(const QIcon &icon)
{
    // A repaint is enough: the space for the icon comes from icon_size(), not from the icon
    // itself.
    hidden_icon_ = icon;
    update();
}

bool LegendStrip::is_shown(int line) const
{
    return line >= 0 && line < count() && entries_[size_t(line)].shown;
}

// Flipping an entry changes its mark and adds or removes the icon's space, so later entries may
// move to other rows and the whole layout is dropped. The signal comes last, when the new state is
// already in place for its receivers.
void LegendStrip::toggle(int line)
{
    if (line < 0 || line >= count())
        return;
    LegendEntry &entry = entries_[size_t(line)];
    entry.shown = !entry.shown;
    invalidate_layout();
    // Asking for the child would create accessible objects, so this is skipped when no assistive
    // tool is in use.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(
            QAccessible::queryAccessibleInterface(this)->child(line), changed);
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT line_toggled(line, entry.shown);
}

QString LegendStrip::entry_text(int line) const
{
    const LegendLayout &layout = current_layout();
    return line >= 0 && line < count() ? layout.texts[size_t(line)] : QString();
}

// A name shown in full needs only the hint. For an elided one the tip has the full name, the
// formula if there is one, and the hint, each starting on a new line.
QString LegendStrip::tool_tip(int line) const
{
    if (line < 0 || line >= count())
        return QString();
    const LegendEntry &entry = entries_[size_t(line)];
    const QString &hint = entry.shown ? hide_hint_ : show_hint_;
    if (!current_layout().elided[size_t(line)])
        return hint;
    QString tip = entry.name;
    if (!entry.formula.isEmpty())
        tip += u'\n' + entry.formula;
    return hint.isEmpty() ? tip : tip + u'\n' + hint;
}

QString LegendStrip::accessible_name(int line) const
{
    if (line < 0 || line >= count())
        return QString();
    // The same in both languages, as the walk-throughs and screen-reader users know it.
    return QStringLiteral("Show or hide Aquagram line: ") + entries_[size_t(line)].name;
}

// Gives an empty rectangle for a line out of range, so callers may pass a current_ of -1 and the
// update() that follows does nothing.
QRect LegendStrip::entry_rect(int line) const
{
    const LegendLayout &layout = current_layout();
    return line >= 0 && line < count() ? layout.rects[size_t(line)] : QRect();
}

// Out-of-range lines and the line that is already current are ignored, so key handling can pass
// clamped values without checking for an empty strip.
void LegendStrip::set_current(int line)
{
    if (line < 0 || line >= count() || line == current_)
        return;
    const int before = current_;
    current_ = line;
    update(entry_rect(before));
    update(entry_rect(line));
    reveal(line);
    if (hasFocus())
        announce_focus();
}

// Prepares the caches but measures no names: -1 marks a width that layout_at() fills in when it
// first needs it. Clearing the vectors or setting text_height_ to 0 makes the next call start
// afresh.
void LegendStrip::measure() const
{
    if (shown_widths_.size() == entries_.size() && text_height_ > 0)
        return;
    const QFontMetrics metrics(font());
    text_height_ = metrics.size(0, SHOWN_MARK).height();
    shown_widths_.assign(entries_.size(), -1);
    hidden_widths_.assign(entries_.size(), -1);
}

// Places entries from left to right and wraps when the next one does not fit. With unscaled
// lengths, a width of 200 and text no taller than 25, the area runs from 2 to 198 and rows are 35
// high. Three shown entries with 60 px of text are 82 wide: the first two start at x 2 and 90, the
// third would end at 178 + 82 = 260 and so moves to x 2, y 10 + 35 + 6 = 51. The widget's own
// width is not used, so any width can be tried.
LegendLayout LegendStrip::layout_at(int width) const
{
    measure();
    const QFontMetrics metrics(font());
    const int area_left = MARGINS().left();
    // Keeps the area at least 1 px wide, even for a widget narrower than its margins.
    const int area_right = std::max(area_left + 1, width - MARGINS().right());
    const int area_width = area_right - area_left;
    const int row_height = std::max(MIN_TEXT_HEIGHT(), text_height_) + 2 * (PADDING_Y() + BORDER());
    const int longest = MAX_TEXT_EMS * QFontInfo(font()).pixelSize();

    LegendLayout layout;
    layout.row_height = row_height;
    layout.rects.reserve(entries_.size());
    layout.texts.reserve(entries_.size());
    layout.elided.reserve(entries_.size());
    int x = area_left;
    int y = MARGINS().top();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const LegendEntry &entry = entries_[i];
        const QString &mark = entry.shown ? SHOWN_MARK : HIDDEN_MARK;
        std::vector<int> &widths = entry.shown ? shown_widths_ : hidden_widths_;
        QString text = mark + entry.name;
        // The cached width is that of the whole text before any eliding, so it stays good for
        // every strip width.
        if (widths[i] < 0)
            widths[i] = metrics.size(0, text).width();
        int text_width = widths[i];
        const int chrome = chrome_width(entry.shown);
        const int room = std::max(1, std::min(longest, area_width - chrome));
        const bool elided = text_width > room;
        if (elided) {
            // Only the name is shortened; the mark stays whole and its width is taken off the room
            // first. The result is measured again because eliding usually ends a little short of
            // the room.
            text = mark
                + metrics.elidedText(entry.name, Qt::ElideRight,
                    std::max(0, room - metrics.horizontalAdvance(mark)));
            text_width = metrics.size(0, text).width();
        }
        const int w = std::min(area_width, text_width + chrome);
        // An entry at the start of a row is never wrapped, so no row is left empty.
        if (x > area_left && x + w > area_right) {
            x = area_left;
            y += row_height + SPACING();
        }
        layout.rects.emplace_back(x, y, w, row_height);
        layout.texts.push_back(text);
        layout.elided.push_back(elided);
        x += w + SPACING();
    }
    layout.height = y + (entries_.empty() ? 0 : row_height) + MARGINS().bottom();
    return layout;
}

// Recomputes only when the width differs from the cached one. The returned reference is to the
// member itself, so its contents change with the next recomputation.
const LegendLayout &LegendStrip::current_layout() const
{
    if (layout_width_ != width()) {
        layout_ = layout_at(width());
        layout_width_ = width();
    }
    return layout_;
}

void LegendStrip::invalidate_layout()
{
    // No widget is -1 wide, so the next current_layout() has to compute again. updateGeometry() is
    // needed as well, because the number of rows, and with it the wanted height, may have changed.
    layout_width_ = -1;
    updateGeometry();
    update();
}

// The height of at most `rows` rows, or of the content if that is less. With unscaled lengths and
// 35 px rows, two rows give 10 + 2 * 35 + 6 = 86, while entries that fit in one row give 45.
int LegendStrip::rows_height(int width, int rows) const
{
    const LegendLayout layout = width == this->width() ? current_layout() : layout_at(width);
    const int cap = MARGINS().top() + rows * layout.row_height + (rows - 1) * SPACING()
        + MARGINS().bottom();
    return std::min(layout.height, cap);
}

int LegendStrip::heightForWidth(int width) const
{
    return width == this->width() ? current_layout().height : layout_at(width).height;
}

QSize LegendStrip::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

QSize LegendStrip::minimumSizeHint() const
{
    // Room for one row. The width of 0 lets a parent make the strip as narrow as it likes, since
    // entries wrap and elide.
    return QSize(0, current_layout().row_height + MARGINS().top() + MARGINS().bottom());
}

// The bisection relies on bottoms that never decrease from entry to entry, which holds because all
// rows have the same height. For rows covering y 10 to 44 and 51 to 85, y 47 finds the second row,
// whose top lies below the point, so the loop ends at once and the result is -1.
int LegendStrip::entry_at(const QPoint &pos) const
{
    const LegendLayout &layout = current_layout();
    // Rows go down in order, so only the entries of the row at `pos` are looked at.
    const auto first = std::lower_bound(layout.rects.begin(), layout.rects.end(), pos.y(),
        [](const QRect &r, int y) { return r.bottom() < y; });
    for (auto it = first; it != layout.rects.end() && it->top() <= pos.y(); ++it) {
        if (it->contains(pos))
            return int(it - layout.rects.begin());
    }
    return -1;
}

// Shared by the widget and paint_all(). `layout` must have been made from the present entries, as
// its indices are used on entries_. A `focused` of -1 draws no focus border.
void LegendStrip::paint_entries(
    QPainter &painter, const LegendLayout &layout, const QRect &area, int focused) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font());
    QPen dashed(DASHED_BORDER, BORDER(), Qt::CustomDashLine);
    // Dash lengths count in pen widths, so the dots grow with the border.
    dashed.setDashPattern({ 1, 2 });
    const auto first = std::lower_bound(layout.rects.begin(), layout.rects.end(), area.top(),
        [](const QRect &r, int y) { return r.bottom() < y; });
    for (auto it = first; it != layout.rects.end() && it->top() <= area.bottom(); ++it) {
        const QRect &r = *it;
        if (!r.intersects(area))
            continue;
        const size_t i = size_t(it - layout.rects.begin());
        const LegendEntry &entry = entries_[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.shown ? ENTRY_FILL : HIDDEN_FILL);
        painter.drawRoundedRect(QRectF(r), RADIUS(), RADIUS());
        painter.setBrush(Qt::NoBrush);
        QPen border = entry.shown ? QPen(ENTRY_BORDER, BORDER()) : dashed;
        if (int(i) == focused)
            border.setColor(FOCUS_BORDER);
        painter.setPen(border);
        // A pen is centred on its path, so the path moves in by half the border to keep the stroke
        // inside the entry. A 1 px border gives an inset of 0.5 and, with a radius of 7, a path
        // radius of 6.5.
        const double half = BORDER() / 2.0;
        painter.drawRoundedRect(
            QRectF(r).adjusted(half, half, -half, -half), RADIUS() - half, RADIUS() - half);

        const QRect contents = r.adjusted(PADDING_X() + BORDER(), PADDING_Y() + BORDER(),
            -(PADDING_X() + BORDER()), -(PADDING_Y() + BORDER()));
        QRect label = contents;
        if (!entry.shown) {
            label.setRight(label.right() - LegendStrip::icon_size().width() - ICON_GAP());
            // QRect::right() is the last pixel inside, hence the + 1 to make the icon end exactly
            // at the contents' edge.
            const QRect icon(contents.right() - LegendStrip::icon_size().width() + 1,
                contents.center().y() - LegendStrip::icon_size().width() / 2, LegendStrip::icon_size().width(), LegendStrip::icon_size().width());
            hidden_icon_.paint(&painter, icon);
        }
        painter.setPen(entry.color);
        painter.drawText(label, Qt::AlignCenter, layout.texts[i]);
    }
}

// Draws every entry at `origin` for a width of the caller's choice, without a focus border. The
// layout is made for this call only, so the widget's cached one is untouched, and the painter gets
// its state back.
void LegendStrip::paint_all(QPainter &painter, const QPoint &origin, int width) const
{
    const LegendLayout layout = layout_at(width);
    painter.save();
    painter.translate(origin);
    paint_entries(painter, layout, QRect(0, 0, width, layout.height), -1);
    painter.restore();
}

void LegendStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paint_entries(painter, current_layout(), event->rect(), focus_shown() ? current_ : -1);
}

void LegendStrip::resizeEvent(QResizeEvent *event)
{
    // Only marks the layout as stale. invalidate_layout() would also call updateGeometry() and so
    // ask the parent for another layout pass in the middle of a resize.
    layout_width_ = -1;
    QWidget::resizeEvent(event);
}

// Widths and text height both depend on the font, so all of them are dropped before the layout is
// invalidated.
void LegendStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        shown_widths_.clear();
        hidden_widths_.clear();
        text_height_ = 0;
        invalidate_layout();
    }
    QWidget::changeEvent(event);
}

bool LegendStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int line = entry_at(help->pos());
        if (line < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // With the entry's rectangle passed along, Qt hides the tip once the pointer leaves
            // that entry.
            QToolTip::showText(help->globalPos(), tool_tip(line), this, entry_rect(line));
        }
        return true;
    }
    return QWidget::event(event);
}

void LegendStrip::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button sets pressed_ to -1, so it also cancels a left click still in
    // progress.
    pressed_ = event->button() == Qt::LeftButton ? entry_at(event->position().toPoint()) : -1;
    if (pressed_ >= 0) {
        keyboard_focus_ = false;
        set_current(pressed_);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LegendStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is used up before anything else happens, so it can toggle at most once.
    const int pressed = std::exchange(pressed_, -1);
    // As a button: the release must land on the entry that the press began on.
    if (event->button() == Qt::LeftButton && pressed >= 0
        && entry_at(event->position().toPoint()) == pressed) {
        toggle(pressed);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Any key press brings the focus border back after a click had hidden it. The arrows move by one
// entry in order, not by rows, and stop at both ends. In an empty strip they ask for 0 or -1,
// which set_current() refuses.
void LegendStrip::keyPressEvent(QKeyEvent *event)
{
    if (!keyboard_focus_) {
        keyboard_focus_ = true;
        update(entry_rect(current_));
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        if (current_ >= 0)
            toggle(current_);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        set_current(std::max(0, current_ - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        set_current(std::min(count() - 1, current_ + 1));
        break;
    case Qt::Key_Home:
        set_current(0);
        break;
    case Qt::Key_End:
        set_current(count() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LegendStrip::focusInEvent(QFocusEvent *event)
{
    // The ring shows where the keyboard acts, as buttons show it; a click needs none.
    keyboard_focus_ = event->reason() != Qt::MouseFocusReason;
    // Tab walks the entries one by one, as it did the buttons they replace.
    if (event->reason() == Qt::TabFocusReason)
        set_current(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        set_current(count() - 1);
    // set_current() returns early when the line stays the same, and other focus reasons do not
    // call it, so the entry is revealed, repainted and announced here too.
    reveal(current_);
    update(entry_rect(current_));
    announce_focus();
    QWidget::focusInEvent(event);
}

void LegendStrip::focusOutEvent(QFocusEvent *event)
{
    // The widget no longer has the focus by the time this repaint runs, so the entry is drawn
    // without its focus border.
    update(entry_rect(current_));
    QWidget::focusOutEvent(event);
}

bool LegendStrip::focus_shown() const
{
    return hasFocus() && keyboard_focus_;
}

// Returning true tells Qt that the focus move is done, which keeps Tab inside the strip. With
// three entries, Tab goes from 0 to 1 to 2, and the next one leaves through the base class;
// Shift+Tab leaves from entry 0.
bool LegendStrip::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        keyboard_focus_ = true;
        if (next && current_ + 1 < count()) {
            set_current(current_ + 1);
            return true;
        }
        if (!next && current_ > 0) {
            set_current(current_ - 1);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// A scroll area's content sits in its viewport, so the area is the grandparent; without one there
// is nothing to scroll. Passing the entry's centre with half its size as margins brings the whole
// entry into view, not just one point.
void LegendStrip::reveal(int line)
{
    if (line < 0 || !parentWidget())
        return;
    // Inside the strip's scroll area: bring the entry into the visible rows.
    if (auto *area = qobject_cast<QScrollArea *>(parentWidget()->parentWidget())) {
        const QRect r = entry_rect(line);
        area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2);
    }
}

// The event names the entry's own accessible object and not the strip, as the strip is the only
// widget with real focus and a reader would otherwise not learn which entry is current.
void LegendStrip::announce_focus()
{
    if (current_ < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent event(QAccessible::queryAccessibleInterface(this)->child(current_),
        QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace norvessa
