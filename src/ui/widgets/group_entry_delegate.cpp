#include "widgets/group_entry_delegate.h"

#include "app/display_ratio.h"
#include "resources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace norvessa {

namespace {

// The window sheet's shapes at 100 %: cards inset by 3 px with a 1.5 px border and a 10 px
// radius, list rows inset by 2 × 1 px with a 6 px radius, indicators with a 1.5 px border and a
// 4 px radius. The sheet grows them with the display ratio, and so does the painting here.
constexpr int CARD_MARGIN = 3;
constexpr qreal CARD_RADIUS = 10.0;
constexpr QMargins ROW_MARGINS(2, 1, 2, 1);
constexpr qreal ROW_RADIUS = 6.0;
constexpr qreal BORDER = 1.5;
constexpr qreal BOX_RADIUS = 4.0;

qreal scaled(qreal length)
{
    return length * display_ratio();
}

QColor colour(uint32_t argb)
{
    // fromRgba() keeps the alpha of the top byte, which a plain QColor built from the number would
    // drop; rounded() relies on it to detect a transparent border.
    return QColor::fromRgba(argb);
}

// A rounded rectangle filled and outlined, its border drawn inside `rect` as the sheet does.
void rounded(
    QPainter *painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border)
{
    if (border.alpha() == 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, radius, radius);
        return;
    }
    const qreal half = scaled(BORDER) / 2;
    painter->setPen(QPen(border, scaled(BORDER)));
    painter->setBrush(fill);
    painter->drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
}

QString count_text(const QModelIndex &index, int count_role)
{
    // A count of 12 gives "(n=12)"; a value that is no number counts as 0.
    return QStringLiteral("(n=") + QString::number(index.data(count_role).toInt()) + u')';
}

} // namespace

GroupEntryDelegate::GroupEntryDelegate(int count_role, QObject *parent)
    : QStyledItemDelegate(parent)
    , count_role_(count_role)
{ }

void GroupEntryDelegate::set_cards(bool cards)
{
    // Only the flag changes here; geometry() compares it on its next call and then rebuilds the
    // rectangles and drops the pictures.
    cards_ = cards;
}

QSize GroupEntryDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return entry_size_.isValid() ? entry_size_ : QStyledItemDelegate::sizeHint(option, index);
}

void GroupEntryDelegate::forget()
{
    // Needed after changes that no cache compares, such as another widget style. An invalid size
    // matches no real entry, so the next geometry() call starts afresh. The heights in
    // line_height() are kept, as they depend on the font alone.
    geometry_size_ = QSize();
    fit_width_ = -1;
    fitted_.clear();
    have_colours_ = false;
    frames_.clear();
    static_texts_.clear();
}

int GroupEntryDelegate::line_height(const QFont &font)
{
    // Names in Japanese are drawn in a fallback font whose lines are taller than the list
    // font's own.
    static QHash<QString, int> heights;
    const QString key = font.key();
    if (const auto found = heights.constFind(key); found != heights.constEnd())
        return *found;
    // The sample mixes Latin and Japanese characters so that the layout brings in the fallback
    // font and the line takes the taller of the heights. Fractions round up, 17.2 to 18, so that
    // no line is cut.
    QTextLayout layout(QStringLiteral("Ag試料水"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const int height = std::max(
        QFontMetrics(font).lineSpacing(), int(std::ceil(line.isValid() ? line.height() : 0)));
    heights.insert(key, height);
    return height;
}

const GroupEntryDelegate::Geometry &GroupEntryDelegate::geometry(
    const QStyleOptionViewItem &view_option, const QModelIndex &index) const
{
    if (geometry_size_ != view_option.rect.size() || geometry_cards_ != cards_
        || geometry_font_ != view_option.font || geometry_direction_ != view_option.direction) {
        // Measured once per size and font, with the entry's whole option as the style sees it.
        QStyleOptionViewItem option = view_option;
        initStyleOption(&option, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QPoint origin = option.rect.topLeft();
        geometry_.indicator
            = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget)
                  .translated(-origin);
        // The style sizes the text area to the unbroken text; the names get all the room from
        // the indicator to the entry's inner edge (margin, border and padding on the right).
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget)
                         .translated(-origin);
        const int right
            = option.rect.width() - 1 - display_px(cards_ ? CARD_MARGIN + 2 + 8 : 2 + 1 + 6);
        // The style's own text painting keeps a 3 px text margin; cards keep their padding
        // between the indicator and the name.
        const int inset = display_px(CARD_MARGIN + 2 + 4);
        if (cards_)
            text = QRect(QPoint(geometry_.indicator.right() + 1 + display_px(8), inset),
                QPoint(right, option.rect.height() - 1 - inset));
        else
            text = QRect(
                QPoint(text.left() + display_px(3), text.top()), QPoint(right, text.bottom()));
        geometry_.text = text;
        geometry_size_ = option.rect.size();
        frames_.clear();
        geometry_cards_ = cards_;
        geometry_font_ = option.font;
        geometry_direction_ = option.direction;
    }
    return geometry_;
}

const GroupEntryDelegate::Colours &GroupEntryDelegate::colours(const QWidget *widget) const
{
    const QWidget *window = widget ? widget->window() : nullptr;
    const QString theme = window ? window->property("demoTheme").toString() : QString();
    // The theme is compared on each call, so a switch shows at the next paint. The flag forces a
    // load the first time and after forget(), when the name alone may show no change.
    if (!have_colours_ || theme != theme_) {
        // A window without the property, or with a name that is not recognised, gets the dark
        // look.
        const GroupEntryLook look
            = group_entry_look(theme_name_from_text(theme).value_or(ThemeName::DARK));
        // The values are matched to the fields of Colours by position, so the order here must
        // follow the order there.
        colours_ = Colours { colour(look.text), colour(look.row_hover_fill),
            colour(look.row_checked_fill), colour(look.row_checked_text), colour(look.card_fill),
            colour(look.card_border), colour(look.card_hover_border),
            colour(look.card_checked_fill), colour(look.card_checked_border),
            colour(look.card_checked_text), colour(look.indicator_fill),
            colour(look.indicator_border), colour(look.indicator_checked_fill),
            colour(look.indicator_checked_border),
            QIcon(resource_path(QStringLiteral("icons/") + QLatin1String(look.check_glyph))) };
        theme_ = theme;
        have_colours_ = true;
        // The pictures have the old colours painted in.
        frames_.clear();
    }
    return colours_;
}

QString GroupEntryDelegate::fitted(const QString &name, const QFont &font, int width) const
{
    // The cache holds names for one width and font at a time; the text alone is the key, so a
    // change of either empties it.
    if (width != fit_width_ || font != fit_font_) {
        fitted_.clear();
        fit_width_ = width;
        fit_font_ = font;
    }
    if (const auto found = fitted_.constFind(name); found != fitted_.constEnd())
        return *found;
    // In a row the room can be negative when the count is wider than the text area: 40 px less a
    // tail of 52 gives -12, which is treated as 0.
    const QString text = QFontMetrics(font).elidedText(name, Qt::ElideRight, std::max(width, 0));
    fitted_.insert(name, text);
    return text;
}

QStringList GroupEntryDelegate::shown_lines(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Geometry &g = geometry(option, index);
    const QString name = index.data(Qt::UserRole).toString();
    const QString count = count_text(index, count_role_);
    if (cards_)
        return { fitted(name, option.font, g.text.width()), count };
    const QString tail = QStringLiteral("  ") + count;
    const int room = g.text.width() - QFontMetrics(option.font).horizontalAdvance(tail);
    return { fitted(name, option.font, room) + tail };
}

QPixmap GroupEntryDelegate::frame(const QStyleOptionViewItem &option, const Geometry &g,
    bool checked, bool hover, qreal ratio) const
{
    const Colours &c = colours(option.widget);
    const quint64 key = quint64(option.rect.width()) << 40 | quint64(option.rect.height()) << 16
        | quint64(qRound(ratio * 100)) << 2 | (checked ? 2u : 0u) | (hover ? 1u : 0u);
    if (const auto found = frames_.constFind(key); found != frames_.constEnd())
        return *found;

    QPixmap pixmap(option.rect.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect rect(QPoint(0, 0), option.rect.size());
    if (cards_) {
        const int margin = display_px(CARD_MARGIN);
        const QRectF card = QRectF(rect).adjusted(margin, margin, -margin, -margin);
        rounded(&painter, card, scaled(CARD_RADIUS), checked ? c.card_checked : c.card,
            checked     ? c.card_checked_border
                : hover ? c.card_hover
                        : c.card_border);
    } else if (checked || hover) {
        const QMargins margins(display_px(ROW_MARGINS.left()), display_px(ROW_MARGINS.top()),
            display_px(ROW_MARGINS.right()), display_px(ROW_MARGINS.bottom()));
        rounded(&painter, QRectF(rect.marginsRemoved(margins)), scaled(ROW_RADIUS),
            checked ? c.row_checked : c.row_hover, Qt::transparent);
    }
    const QRectF box = QRectF(g.indicator);
    rounded(&painter, box, scaled(BOX_RADIUS), checked ? c.box_checked : c.box,
        checked ? c.box_checked_border : c.box_border);
    const qreal border = scaled(BORDER);
    if (checked)
        c.glyph.paint(&painter, box.adjusted(border, border, -border, -border).toAlignedRect());
    painter.end();
    frames_.insert(key, pixmap);
    return pixmap;
}

void GroupEntryDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(Qt::UserRole).isValid() || !index.data(count_role_).isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The view's option holds all an entry needs besides its check mark and text; the style's
    // whole option is only built when the geometry is measured.
    const QStyleOptionViewItem &opt = option;
    const Colours &c = colours(opt.widget);
    const Geometry &g = geometry(opt, index);
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const bool hover = opt.state & QStyle::State_MouseOver;
    const QPoint origin = opt.rect.topLeft();

    // Every entry of one size and state looks the same apart from its text: the shapes are
    // drawn once and copied.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(origin, frame(opt, g, checked, hover, ratio));

    QColor text = c.text;
    if (checked)
        text = cards_ ? c.card_checked_text : c.row_checked_text;
    painter->save();
    painter->setPen(text);
    painter->setFont(opt.font);
    const QRect area = g.text.translated(origin);
    const QStringList lines = shown_lines(option, index);
    // The lines stacked at their own heights (a Japanese name's is taller), centred as a block.
    const QFontMetrics metrics(opt.font);
    std::array<const QStaticText *, 2> prepared {};
    std::array<int, 2> heights {};
    std::array<qreal, 2> tops {};
    int total = 0;
    const int shown = std::min<int>(int(lines.size()), 2);
    for (int i = 0; i < shown; ++i) {
        prepared[i] = &static_text(lines[i], opt.font);
        bool own_font = true;
        for (const char32_t c : lines[i].toUcs4())
            own_font = own_font && metrics.inFontUcs4(c);
        heights[i] = own_font ? metrics.lineSpacing() : line_height(opt.font);
        // A text drawn in the font's own glyphs sits at the font's height, as the style puts it.
        tops[i] = (heights[i] - (own_font ? metrics.height() : prepared[i]->size().height())) / 2;
        total += heights[i];
    }
    int y = area.top() + (area.height() - total) / 2;
    for (int i = 0; i < shown; ++i) {
        const QSizeF size = prepared[i]->size();
        const qreal x = cards_ ? area.left() + (area.width() - size.width()) / 2 : area.left();
        painter->drawStaticText(QPointF(std::round(x), y + std::round(tops[i])), *prepared[i]);
        y += heights[i];
    }
    painter->restore();
}

const QStaticText &GroupEntryDelegate::static_text(const QString &text, const QFont &font) const
{
    // Shaping a text costs more than drawing it; the entries' texts repeat from paint to paint.
    if (font != static_font_) {
        // The key is the text alone, so layouts made for another font must go.
        static_texts_.clear();
        static_font_ = font;
    }
    auto found = static_texts_.find(text);
    if (found == static_texts_.end()) {
        if (static_texts_.size() > 8192)
            static_texts_.clear();
        QStaticText prepared(text);
        // Without this a name that looks like markup, such as "<b>x</b>", would be taken as rich
        // text and lose its tags.
        prepared.setTextFormat(Qt::PlainText);
        prepared.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared with the font that paint() sets on the painter; a different one there would
        // make Qt lay the text out again.
        prepared.prepare(QTransform(), font);
        found = static_texts_.insert(text, prepared);
    }
    return *found;
}

bool GroupEntryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.data(Qt::UserRole).isValid()
        && index.data(count_role_).isValid()) {
        const QString name = index.data(Qt::UserRole).toString();
        const QString first = shown_lines(option, index).value(0);
        // An uncut name stands whole at the start of the first line, in a card as in a row.
        // "Sample A  (n=3)" starts with "Sample A", whereas a shortened "Sampl…" does not and
        // brings up the full name.
        if (!first.startsWith(name)) {
            QToolTip::showText(event->globalPos(), name, view->viewport(), option.rect);
            return true;
        }
        // Nothing was cut, so a tip left from another entry is closed. Returning true keeps the
        // base class from showing a tip of its own.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace norvessa
