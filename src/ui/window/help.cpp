// Help topics: the pages' "i" buttons, the info dialog and the settings dialog's opening.
#include "window/demo_window.h"

#include <QToolButton>

namespace norvessa {

QToolButton *DemoWindow::info_button(const QString &topic_key)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("demoInfoButton"));
    button->setText(QStringLiteral("i"));
    button->setProperty("topicKey", topic_key);
    connect(button, &QToolButton::clicked, this, [this, topic_key] { show_info_topic(topic_key); });
    info_buttons.insert(topic_key, button);
    return button;
}

void DemoWindow::show_info_topic(const QString &)
{
    // The help topics come with their own module; the button does nothing until then.
}

void DemoWindow::retranslate_info_buttons() { }

void DemoWindow::open_settings_dialog()
{
    // The settings dialog comes with its own module; the button does nothing until then.
}

} // namespace norvessa
