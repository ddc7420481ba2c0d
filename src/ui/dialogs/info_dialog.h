#pragma once

#include "dialogs/info_topics.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace norvessa {

// One help topic in a dialog, in the language it was built with, with a button that hands the
// topic's help address to the desktop's browser. The dialog stays open after that.
class DemoInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DemoInfoDialog(const DemoInfoTopic &topic,
        const QString &language = QStringLiteral("English"), QWidget *parent = nullptr);

    const DemoInfoTopic &topic() const { return topic_; }
    QString language() const { return language_; }

    QLabel *title_label() const { return title_label_; }
    QLabel *body_label() const { return body_label_; }
    QPushButton *help_button() const { return help_button_; }
    QPushButton *close_button() const { return close_button_; }

private:
    DemoInfoTopic topic_;
    QString language_;
    QLabel *title_label_ = nullptr;
    QLabel *body_label_ = nullptr;
    QPushButton *help_button_ = nullptr;
    QPushButton *close_button_ = nullptr;
};

} // namespace norvessa
