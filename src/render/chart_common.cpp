/*
 * Works out the size, place and scale of hover cards, along with small text and font helpers.
 * Nothing here keeps state; the scale search measures the card through the caller's callback at
 * each scale it tries.
 */
#include "render/chart_common.h"

#include <algorithm>

namespace norvessa {

QString english_chart_text(const char *, const QString &english)
{
    return english;
}

int accepted_font_scale(int percent)
{
    return percent >= 90 && percent <= 200 ? percent : 100;
}

QSizeF chart_hover_card_size(double name_advance, double detail_advance, double font_scale)
{
    const double s = font_scale / 100.0;
    // At 100 %, advances of 100 for the name and 90 for the detail give a text width of 116 and a
    // card 138 wide; the 280 cap limits the card to 302.
    const double text_width = std::min(280 * s, std::max(name_advance + 16 * s, detail_advance));
    return { text_width + 22 * s, 46 * s };
}

QRectF chart_hover_card_rect(const QPointF &anchor, const QSizeF &card_size, const QRectF &bounds)
{
    double left = anchor.x() + 12;
    double top = anchor.y() - card_size.height() - 12;
    left = std::min(std::max(left, bounds.left() + 4), bounds.right() - card_size.width() - 4);
    top = std::min(std::max(top, bounds.top() + 4), bounds.bottom() - card_size.height() - 4);
    return { QPointF(left, top), card_size };
}

double chart_hover_card_scale(
    double s, const QRectF &bounds, const std::function<QSizeF(double)> &size_at)
{
    // A scale already at or below 1 is its own floor, so the loop is skipped and it comes back
    // unchanged.
    const double least = std::min(s, 1.0);
    double fitted = s;
    // Text advances do not shrink exactly with the point size, so measure again after each step.
    for (int step = 0; step < 6 && fitted > least; ++step) {
        const QSizeF size = size_at(fitted);
        const double room = std::min(
            (bounds.width() - 8) / size.width(), (bounds.height() - 8) / size.height());
        if (!(room < 1.0))
            break;
        // Scale 2 with room 0.8 becomes 1.592, the last half percent being slack for uneven text
        // advances. Bounds under 8 px make the room negative, which counts as zero and lands on
        // the floor.
        fitted = std::max(least, fitted * (room > 0.0 ? room : 0.0) * 0.995);
    }
    return fitted;
}

QFont chart_font(const QFont &base, double point_size, bool bold)
{
    QFont font = base;
    font.setPointSizeF(point_size);
    font.setBold(bold);
    return font;
}

} // namespace norvessa
