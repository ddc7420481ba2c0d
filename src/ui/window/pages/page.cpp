#include "window/pages/page.h"

#include <QFrame>
#include <QVBoxLayout>

namespace norvessa {

Page::Page(PageHost &host, QWidget *parent)
    : QWidget(parent)
    , host_(host)
{
}

void Page::restyle(ThemeName, int) { }

QVBoxLayout *Page::page_layout()
{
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

} // namespace norvessa
