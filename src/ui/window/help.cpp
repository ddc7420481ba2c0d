// Help topics: the pages' "i" buttons and the topic dialogs they open.
#include "window/demo_window.h"

#include "dialogs/info_dialog.h"
#include "dialogs/info_topics.h"

#include <QToolButton>

namespace norvessa {

QToolButton *DemoWindow::info_button(const QString &topic_key)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("demoInfoButton"));
    button->setText(QStringLiteral("i")); // the same in both languages
    button->setProperty("topicKey", topic_key);
    connect(button, &QToolButton::clicked, this, [this, topic_key] { show_info_topic(topic_key); });
    // A later button for the same topic takes the earlier one's place.
    info_buttons.insert(topic_key, button);
    update_info_button(topic_key, button);
    return button;
}

void DemoWindow::update_info_button(const QString &topic_key, QToolButton *button)
{
    const DemoInfoTopic topic = demo_info_topic(topic_key, language_);
    const FormatValues title = { { QStringLiteral("title"), topic.title } };
    button->setToolTip(tf(QStringLiteral("info_tooltip"), QStringLiteral("{title}"), title));
    button->setAccessibleName(
        tf(QStringLiteral("info_accessible"), QStringLiteral("Information about {title}"), title));
    button->setAccessibleDescription(tf(QStringLiteral("info_description"),
        QStringLiteral("Open information about {title}."), title));
}

void DemoWindow::retranslate_info_buttons()
{
    for (auto it = info_buttons.cbegin(); it != info_buttons.cend(); ++it) {
        if (it.value())
            update_info_button(it.key(), it.value());
    }
}

DemoInfoDialog *DemoWindow::show_info_topic(const QString &topic_key)
{
    // Each click builds a new dialog; its language is fixed when it is built.
    auto *dialog = new DemoInfoDialog(
        demo_info_topic(topic_key, language_), language_, this, font_scale_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    info_dialogs_.append(dialog);
    connect(dialog, &QDialog::finished, this,
        [this, dialog] { info_dialogs_.removeAll(QPointer<QDialog>(dialog)); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

} // namespace norvessa
