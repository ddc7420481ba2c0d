#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace norvessa {

// While a modal dialog blocks a window, Qt drops the window's input events, but a screen
// reader's actions (press, toggle) reach its controls directly. The shield disables the blocked
// window's contents until the dialog closes, which every control's action obeys, and keeps the
// window from being painted disabled meanwhile: it looks as it did behind the dialog.
class ModalShield : public QObject
{
public:
    explicit ModalShield(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shielded
    {
        QPointer<QWidget> window;
        std::vector<QPointer<QWidget>> disabled; // the direct children the shield disabled
        QPointer<QWidget> focus;
    };
    void shield(QWidget *window);
    void release(QWidget *window);
    std::vector<Shielded> shielded_;
};

} // namespace norvessa
