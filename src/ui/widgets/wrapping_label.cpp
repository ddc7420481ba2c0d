#include "widgets/wrapping_label.h"

#include <QFontMetrics>

namespace norvessa {

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The text laid out without wrapping, measured as QLabel measures it, plus frame and margins.
    const QRect text = fontMetrics().boundingRect(
        QRect(0, 0, 2000, 2000), int(alignment()) | Qt::TextExpandTabs, this->text());
    const int width = text.width() + m.left() + m.right() + 2 * (frameWidth() + margin());
    return QSize(width, heightForWidth(width));
}

} // namespace norvessa
