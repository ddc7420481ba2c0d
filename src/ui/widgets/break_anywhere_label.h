#pragma once

#include <QLabel>

class QTextLayout;

namespace norvessa {

// A plain-text label that wraps at word boundaries and, inside a token longer than its line
// (a file name, an excerpt of a file's bytes), anywhere: the whole text shows at any width,
// where a word-wrapping QLabel would clip the long token at its edge. Its text stays as given,
// so what a screen reader or a copy reads is unchanged.
class BreakAnywhereLabel : public QLabel
{
public:
    explicit BreakAnywhereLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of at most `width` pixels; returns their height.
    int lay_out(QTextLayout &layout, int width) const;
    QMargins text_margins() const;
};

} // namespace norvessa
