#pragma once

#include "dialogs/info_topics.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace norvessa {

// One help topic in a dialog, in the language it was built with, with a button that hands the
// topic's help address to the desktop's browser. The dialog stays open after that.
class DemoInfoDialog : public QDialog
{
    Q_OBJECT
public:
    // `font_scale` is the window's text scale in percent: the body and buttons follow it.
    explicit DemoInfoDialog(const DemoInfoTopic &topic,
        const QString &language = QStringLiteral("English"), QWidget *parent = nullptr,
        int font_scale = 100);

    const DemoInfoTopic &topic() const { return topic_; }
    QString language() const { return language_; }

    QLabel *title_label() const { return title_label_; }
    QLabel *body_label() const { return body_label_; }
    QScrollArea *body_scroll() const { return body_scroll_; }
    QPushButton *help_button() const { return help_button_; }
    QPushButton *close_button() const { return close_button_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the body the height its wrapped text takes at the current width, up to what the
    // screen leaves; past that the body scrolls.
    void fit_body();

    DemoInfoTopic topic_;
    QString language_;
    QLabel *title_label_ = nullptr;
    QLabel *body_label_ = nullptr;
    QScrollArea *body_scroll_ = nullptr;
    QPushButton *help_button_ = nullptr;
    QPushButton *close_button_ = nullptr;
    bool fitting_ = false;
};

} // namespace norvessa
