#pragma once

#include <QLabel>

namespace norvessa {

// A word-wrapping label that asks for one line of its text, so it stays on one line wherever
// there is room and wraps only when its row is too narrow (a plain word-wrapping QLabel asks
// for a "nice" shape and may wrap a short heading that would have fitted).
class WrappingLabel : public QLabel
{
public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace norvessa
