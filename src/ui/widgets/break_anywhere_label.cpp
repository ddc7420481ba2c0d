#include "widgets/break_anywhere_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

// The text as a layout takes it: a line feed ends a line, as it does in a plain QLabel.
QString layout_text(QString text)
{
    return text.replace(u'\n', QChar::LineSeparator);
}

} // namespace

BreakAnywhereLabel::BreakAnywhereLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // a name holding "<b>" is shown as written
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QMargins BreakAnywhereLabel::text_margins() const
{
    const int frame = frameWidth() + margin();
    return contentsMargins() + QMargins(frame, frame, frame, frame);
}

int BreakAnywhereLabel::lay_out(QTextLayout &layout, int width) const
{
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

int BreakAnywhereLabel::heightForWidth(int width) const
{
    const QMargins m = text_margins();
    QTextLayout layout(layout_text(text()));
    return lay_out(layout, width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize BreakAnywhereLabel::sizeHint() const
{
    // One line of the text where there is room; the layout narrows it and asks for the height.
    const QMargins m = text_margins();
    int natural = 1;
    for (const QString &line : text().split(u'\n'))
        natural = std::max(natural, fontMetrics().horizontalAdvance(line) + 1);
    const int width = natural + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize BreakAnywhereLabel::minimumSizeHint() const
{
    const QMargins m = text_margins();
    const int width = 4 * fontMetrics().averageCharWidth() + m.left() + m.right();
    return QSize(width, fontMetrics().height() + m.top() + m.bottom());
}

void BreakAnywhereLabel::paintEvent(QPaintEvent *event)
{
    // The frame and the stylesheet's background as QLabel draws them, then the text.
    QFrame::paintEvent(event);
    const QMargins m = text_margins();
    const QRect area = rect().marginsRemoved(m);
    QTextLayout layout(layout_text(text()));
    const int height = lay_out(layout, area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2.0;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace norvessa
