/*
 * Makes a step pressable by mouse, keyboard and screen reader, with the three routes meeting in
 * activate(), which tests that the frame is enabled and then calls back with its stage index. A
 * press or key that activate() refuses goes on to QFrame. The accessible interface comes from a
 * factory that Qt consults, registered when the first frame is constructed. Painting adds a dotted
 * ring while the frame has focus.
 */
#include "widgets/rail_step_frame.h"

#include "app/display_ratio.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace norvessa {

namespace {

// The step as a screen reader meets it: its frame and labels as before, with the press action
// a click has while the step is enabled.
class RailStepAccessible : public QAccessibleWidget
{
public:
    explicit RailStepAccessible(RailStepFrame *frame)
        : QAccessibleWidget(frame, QAccessible::Button)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = widget()->isEnabled();
        return state;
    }

    // Replaces the base class's list, so a screen reader is offered nothing but the press;
    // doAction() ignores other names to match.
    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList { pressAction() } : QStringList {};
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() ? widget()->accessibleDescription() : QString();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<RailStepFrame *>(widget())->activate();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *rail_step_factory(const QString &class_name, QObject *object)
{
    // Qt asks its factories about objects of other classes too, so those must get null. The class
    // name, with its namespace, is what makes the cast below valid.
    if (class_name == QLatin1String("norvessa::RailStepFrame") && object && object->isWidgetType())
        return new RailStepAccessible(static_cast<RailStepFrame *>(object));
    return nullptr;
}

} // namespace

// `stage_index` counts from zero while the accessible name counts from one: index 0 is announced
// as step 1.
RailStepFrame::RailStepFrame(int stage_index, std::function<void(int)> callback, QWidget *parent)
    : QFrame(parent)
    , stage_index_(stage_index)
    , callback_(std::move(callback))
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(rail_step_factory);
        return true;
    }();
    Q_UNUSED(factory_installed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Not translated: the same accessible name in every language.
    setAccessibleName(QStringLiteral("Go to workflow step %1").arg(stage_index + 1));
}

bool RailStepFrame::activate()
{
    if (!isEnabled())
        return false;
    // An empty callback still counts as a press: the result is true and the event goes no further.
    if (callback_)
        callback_(stage_index_);
    return true;
}

void RailStepFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && activate()) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void RailStepFrame::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && activate()) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void RailStepFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard's place, in the colour the theme gives a selection.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), display_px(1));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so the ring is drawn a little inside the edge, where the
    // widget's bounds do not clip it.
    const qreal inset = display_px(1);
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(inset, inset, -inset, -inset), display_px(6), display_px(6));
}

} // namespace norvessa
