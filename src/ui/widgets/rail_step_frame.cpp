/*
 * Turns a left press into a call of the stored callback, which the rail uses to navigate.
 */
#include "widgets/rail_step_frame.h"

#include <QMouseEvent>

namespace norvessa {

// Indexes start at 0 but the accessible name counts from 1: index 0 reads as step 1.
RailStepFrame::RailStepFrame(int stage_index, std::function<void(int)> callback, QWidget *parent)
    : QFrame(parent)
    , stage_index_(stage_index)
    , callback_(std::move(callback))
{
    setCursor(Qt::PointingHandCursor);
    // Not translated: the same accessible name in every language.
    setAccessibleName(QStringLiteral("Go to workflow step %1").arg(stage_index + 1));
}

void RailStepFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Calling an empty std::function would throw.
        if (callback_)
            callback_(stage_index_);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

} // namespace norvessa
