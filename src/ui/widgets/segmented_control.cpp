#include "widgets/segmented_control.h"

#include "widgets/exclusive_options.h"
#include "widgets/flow_layout.h"

#include <QStringList>
#include <QToolButton>

namespace norvessa {

SegmentedControl::SegmentedControl(const std::vector<Option> &options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("demoSegmented"));
    // A plain QWidget paints no sheet background unless asked to.
    setAttribute(Qt::WA_StyledBackground, true);
    mark_option_group(this);
    // The options wrap onto a second line when large text leaves no room for them in one.
    auto *layout = new FlowLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    for (const auto &[value, label] : options) {
        auto *button = new QToolButton(this);
        mark_exclusive_option(button);
        button->setObjectName(QStringLiteral("demoSegmentButton"));
        button->setText(label);
        button->setCheckable(true);
        button->setAutoRaise(false);
        // The button's own toggling is overruled: the control alone decides which is checked,
        // so a click on the current option leaves it checked. The check state is followed
        // rather than the click, because a screen reader toggles a checkable button without
        // clicking it.
        connect(button, &QToolButton::toggled, this, [this, value = value](bool checked) {
            if (checked && value != current_)
                set_current(value);
            else if (!checked && value == current_)
                buttons_[value]->setChecked(true);
        });
        layout->addWidget(button);
        buttons_[value] = button;
        order_.push_back(value);
    }
    if (!order_.empty()) {
        current_ = order_.front();
        buttons_[current_]->setChecked(true);
    }
}

void SegmentedControl::set_current(const QString &value, bool emit)
{
    if (!buttons_.count(value))
        return;
    const QString previous = current_;
    current_ = value;
    for (const auto &[option, button] : buttons_)
        button->setChecked(option == value);
    if (emit && value != previous)
        Q_EMIT changed(value);
}

void SegmentedControl::set_option_text(const QString &value, const QString &text)
{
    if (QToolButton *b = button(value))
        b->setText(text);
}

QToolButton *SegmentedControl::button(const QString &value) const
{
    const auto found = buttons_.find(value);
    return found == buttons_.end() ? nullptr : found->second;
}

QStringList SegmentedControl::values() const
{
    return QStringList(order_.begin(), order_.end());
}

} // namespace norvessa
