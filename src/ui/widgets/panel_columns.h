#pragma once

#include <QWidget>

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *box_;
};

} // namespace norvessa
