#pragma once

// Layout faults as the layout tests look for them: texts cut by their widget, neighbours that
// overlap, widgets that reach past their parent's edge.
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>
#include <vector>

namespace norvessa::layout_faults {

inline QString describe(const QWidget *widget)
{
    const QString text = qobject_cast<const QLabel *>(widget)
        ? qobject_cast<const QLabel *>(widget)->text()
        : qobject_cast<const QAbstractButton *>(widget)
        ? qobject_cast<const QAbstractButton *>(widget)->text()
        : QString();
    return QStringLiteral("%1#%2 \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text.left(40));
}

// Labels and buttons shown smaller than their text needs.
inline QStringList clipped(const QWidget *root)
{
    QStringList found;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const bool fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height()
                : label->sizeHint().width() <= label->width()
                    && label->sizeHint().height() <= label->height();
            if (!fits)
                found << describe(label);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // Fixed-size buttons (info, language) carry one or two letters that fit by design.
            if (button->minimumWidth() == button->maximumWidth() || button->text().isEmpty())
                continue;
            if (button->sizeHint().width() > button->width()
                || button->fontMetrics().height() > button->height())
                found << describe(button);
        }
    }
    return found;
}

// Pairs of visible widgets of one layout whose rectangles intersect, and widgets of a layout
// that reach past their parent's edge (which hides what lies beyond it).
inline QStringList overlapping(const QWidget *root)
{
    QStringList found;
    for (const QWidget *parent : root->findChildren<QWidget *>()) {
        if (!parent->isVisibleTo(root) || !parent->layout())
            continue;
        std::vector<const QWidget *> members;
        const QLayout *layout = parent->layout();
        for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(root) && layout->indexOf(const_cast<QWidget *>(child)) >= 0)
                members.push_back(child);
        }
        for (size_t i = 0; i < members.size(); ++i) {
            if (!parent->rect().contains(members[i]->geometry()))
                found << describe(members[i]) + QStringLiteral(" past the edge of ")
                        + describe(parent);
            for (size_t j = i + 1; j < members.size(); ++j) {
                if (members[i]->geometry().intersects(members[j]->geometry()))
                    found << describe(members[i]) + QStringLiteral(" × ") + describe(members[j]);
            }
        }
    }
    return found;
}

} // namespace norvessa::layout_faults
