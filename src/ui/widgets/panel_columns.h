#pragma once

#include <QWidget>
#include <utility>
#include <vector>

class QBoxLayout;
class QResizeEvent;

namespace norvessa {

// The two panels side by side where both fit at their smallest, else one above the other (large
// text on a small window), so that neither panel is squeezed past its lists and buttons; the
// page scrolls then. Asked for its height, it gives the panels' wrapped texts and buttons at
// their height for the width and their lists at their minimum.
class PanelColumns : public QWidget
{
public:
    explicit PanelColumns(QWidget *parent);

    void add_panel(QWidget *panel);
    // `list` (in one of the panels' own layouts) keeps at least `width` beside the other panel;
    // with the panels one above the other it takes the column's width and keeps half that, so
    // that the column may be narrower than `width` where the page has less room.
    void set_list_width(QWidget *list, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least width panel `index` takes with its lists at their widths beside each other.
    int beside_width(int index) const;
    void set_list_minimums(bool beside);

    QBoxLayout *box_;
    std::vector<std::pair<QWidget *, int>> list_widths_;
};

} // namespace norvessa
