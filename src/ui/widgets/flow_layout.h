#pragma once

#include <QLayout>
#include <QList>
#include <initializer_list>

class QLayoutItem;

namespace norvessa {

// Lays its items out left to right and starts a new row when the next one does not fit, so a
// row of many buttons never widens the window. Items of one row share its height, as in
// a QHBoxLayout. A stretch (add_stretch) takes the room a row leaves over, so a row that fits looks like
// a QHBoxLayout with a stretch in it, and items after the stretch wrap as a left-aligned row.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void add_stretch();
    // Widgets that stay side by side on one row, as one item, while a row can hold them all.
    void add_group(std::initializer_list<QWidget *> widgets, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items (when `apply`) and returns the height they take at the rectangle's width,
    // and in `rows` how many rows that is.
    int arrange(const QRect &rect, bool apply, int *rows = nullptr) const;

    QList<QLayoutItem *> items_;
};

} // namespace norvessa
