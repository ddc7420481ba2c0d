/*
 * Wraps the Fusion style and leaves out the two item-view background primitives, passing other
 * primitives on.
 */
#include "app/no_double_hover_style.h"

#include <QStyleFactory>

namespace norvessa {

NoDoubleHoverStyle::NoDoubleHoverStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void NoDoubleHoverStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    // Returning unpainted leaves row and item backgrounds to the stylesheet.
    if (element == PE_PanelItemViewRow || element == PE_PanelItemViewItem)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace norvessa
