#pragma once

#include <QProxyStyle>

namespace norvessa {

// Fusion paints item-view hover and selection backgrounds itself before the stylesheet's
// ::item rules run, which gives two overlapping highlights. This proxy drops those two
// primitives so the stylesheet is the only source of item backgrounds.
class NoDoubleHoverStyle : public QProxyStyle
{
    Q_OBJECT
public:
    NoDoubleHoverStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};

} // namespace norvessa
