#pragma once

#include <QFrame>
#include <functional>

namespace norvessa {

// One step of the window's rail. A left press while enabled calls back with the step's stage
// index; every other press goes to QFrame. A disabled frame receives no presses at all. The
// keyboard (Space, Enter) and a screen reader's press action do what a click does; a disabled
// step takes no focus and offers no action.
class RailStepFrame : public QFrame
{
    Q_OBJECT
public:
    RailStepFrame(int stage_index, std::function<void(int)> callback, QWidget *parent = nullptr);

    int stage_index() const { return stage_index_; }

    // What a click does, where the step is enabled; false where it is not.
    bool activate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int stage_index_;
    std::function<void(int)> callback_;
};

} // namespace norvessa
