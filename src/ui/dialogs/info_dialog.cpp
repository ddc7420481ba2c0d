/*
 * Lays out one help topic as a heading, a body, a help button and a Close button, all in the
 * constructor. The topic arrives with its title and body already in the right language, so only
 * the surrounding texts are looked up here, through demo_format with that same language. Nothing
 * is rewritten after construction, so another topic or language needs a new dialog.
 */
#include "dialogs/info_dialog.h"

#include "app/display_ratio.h"
#include "i18n/localization.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvessa {

DemoInfoDialog::DemoInfoDialog(const DemoInfoTopic &topic, const QString &language, QWidget *parent)
    : QDialog(parent)
    , topic_(topic)
    , language_(language)
{
    const FormatValues title = { { QStringLiteral("title"), topic_.title } };
    setObjectName(QStringLiteral("demoInfoDialog"));
    setWindowTitle(topic_.title);
    setAccessibleName(demo_format(QStringLiteral("info_accessible"), language_,
        QStringLiteral("Information about {title}"), title));
    setMinimumWidth(display_px(440));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(display_px(22), display_px(20), display_px(22), display_px(18));
    layout->setSpacing(display_px(14));

    title_label_ = new QLabel(topic_.title, this);
    title_label_->setObjectName(QStringLiteral("demoInfoTitle"));
    // A size of its own: the window's text scale does not reach the topic heading; the display
    // ratio does, as it does the body's text.
    title_label_->setStyleSheet(
        display_sheet(QStringLiteral("font-size: 18px; font-weight: bold;")));
    title_label_->setWordWrap(true);
    layout->addWidget(title_label_);

    body_label_ = new QLabel(topic_.body, this);
    body_label_->setObjectName(QStringLiteral("demoInfoBody"));
    // Left to guess the format, QLabel could take a body that looks like markup for rich text and
    // lose the blank lines between its paragraphs.
    body_label_->setTextFormat(Qt::PlainText);
    body_label_->setWordWrap(true);
    layout->addWidget(body_label_);

    help_button_ = new QPushButton(this);
    help_button_->setObjectName(QStringLiteral("demoInfoHelpButton"));
    help_button_->setText(demo_format(QStringLiteral("help_button"), language_,
        QStringLiteral("Learn more on Norvessa Help"), {}));
    help_button_->setAccessibleName(demo_format(QStringLiteral("help_accessible"), language_,
        QStringLiteral("Open Norvessa Help: {title}"), title));
    // Push buttons in a dialog are auto-default, so without this Enter could open the browser.
    help_button_->setAutoDefault(false);
    // Captured by value, so the click does not depend on topic_ or on the caller's topic.
    const QString address = topic_.help_url();
    connect(help_button_, &QPushButton::clicked, this, [address] { open_help_address(address); });
    layout->addWidget(help_button_, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_button_ = buttons->button(QDialogButtonBox::Close);
    close_button_->setIcon(QIcon()); // the style's dark cross is lost on the dark themes
    close_button_->setText(
        demo_format(QStringLiteral("close"), language_, QStringLiteral("Close"), {}));
    // Close has the reject role, so the button leaves the dialog the same way as Escape.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace norvessa
