#pragma once

#include "config/theme.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace norvessa {

// Paints the group list's entries, as cards or as list rows, with the theme's colours. Painting
// through the window sheet costs a rule lookup and a styled frame per entry and state, which
// with hundreds of cards on screen makes every repaint slow; this paints the same look with a
// few plain shapes. The geometry (margins, indicator, text area) still comes from the style, so
// the check indicator is drawn exactly where a click toggles it.
//
// A name too long for its entry ends with "…", and the entry's tool tip then gives the whole
// name. Cards show the name on one line and "(n=…)" on the next.
class GroupEntryDelegate : public QStyledItemDelegate
{
public:
    // `count_role`: the item role of an entry's repeat count (the name is under Qt::UserRole).
    GroupEntryDelegate(int count_role, QObject *parent);

    void set_cards(bool cards);
    // Every entry's size; the list lays its entries out from this one size.
    void set_entry_size(QSize size) { entry_size_ = size; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A new sheet or font makes the measured geometry and the fitted names stale.
    void forget();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // The lines the entry shows in this option (its rectangle and font), as painted.
    QStringList shown_lines(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The height of one line of text in this font, names in other scripts included.
    static int line_height(const QFont &font);

private:
    struct Geometry
    {
        QRect indicator; // relative to the entry's top left
        QRect text;
    };
    struct Colours
    {
        QColor text, row_hover, row_checked, row_checked_text, card, card_border, card_hover,
            card_checked, card_checked_border, card_checked_text, box, box_border, box_checked,
            box_checked_border;
        QIcon glyph;
    };

    const Geometry &geometry(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    const Colours &colours(const QWidget *widget) const;
    // The entry's background, border and indicator for its size and state, drawn once.
    QPixmap frame(const QStyleOptionViewItem &option, const Geometry &geometry, bool checked,
        bool hover, qreal ratio) const;
    const QStaticText &static_text(const QString &text, const QFont &font) const;
    // The name as it fits in `width`, elided with "…" when it does not.
    QString fitted(const QString &name, const QFont &font, int width) const;

    int count_role_;
    bool cards_ = true;
    QSize entry_size_;

    mutable QString theme_;
    mutable Colours colours_;
    mutable bool have_colours_ = false;

    mutable QSize geometry_size_;
    mutable QFont geometry_font_;
    mutable bool geometry_cards_ = true;
    mutable Qt::LayoutDirection geometry_direction_ = Qt::LeftToRight;
    mutable Geometry geometry_;

    mutable QHash<quint64, QPixmap> frames_;
    mutable QFont static_font_;
    mutable QHash<QString, QStaticText> static_texts_;

    // Fitted names for one font and width; a new font or width starts afresh.
    mutable QFont fit_font_;
    mutable int fit_width_ = -1;
    mutable QHash<QString, QString> fitted_;
};

} // namespace norvessa
