/*
 * Builds the pieces the window's pages share and keeps the host they draw texts and "i" buttons
 * from. The labels and buttons made here carry an object name but no text; a page fills that in
 * through its own retranslate.
 */
#include "window/pages/page.h"

#include "widgets/word_wrap_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvessa {

// Holds the host by reference, so the host must outlive the page.
Page::Page(PageHost &host, QWidget *parent)
    : QWidget(parent)
    , host_(host)
{ }

void Page::restyle(ThemeName, int)
{ }

Page::HeadingRow Page::lay_out_with_heading(const QString &info_topic)
{
    HeadingRow row;
    row.column = page_layout();
    // Call once per page: Qt refuses a second layout on a widget that has one.
    setLayout(row.column);
    auto *heading_row = new QHBoxLayout;
    heading_row->setSpacing(10);
    row.column->addLayout(heading_row);
    row.heading = word_wrap_label(QStringLiteral("demoHeading"), this);
    heading_row->addWidget(row.heading);
    row.info = host_.info_button(info_topic);
    // The column is already installed, so this makes the page the button's parent.
    heading_row->addWidget(row.info);
    heading_row->addStretch();
    return row;
}

QVBoxLayout *Page::page_layout()
{
    // Has no parent until the caller installs or nests it.
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QFrame *Page::divider()
{
    auto *rule = new QFrame;
    rule->setObjectName(QStringLiteral("demoDivider"));
    rule->setFixedSize(1, 18);
    return rule;
}

QLabel *Page::page_label(const QString &object_name, QWidget *parent, bool word_wrap)
{
    if (word_wrap)
        return word_wrap_label(object_name, parent);
    auto *label = new QLabel(parent);
    // Named before first shown, since sheet selectors are matched at polishing.
    label->setObjectName(object_name);
    return label;
}

QPushButton *Page::page_button(const QString &object_name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(object_name);
    return button;
}

} // namespace norvessa
