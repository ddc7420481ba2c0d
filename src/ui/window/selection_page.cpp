// The group selection page: groups, sorting and views, the SNV range and Continue.
#include "window/demo_window.h"

#include <QVBoxLayout>

namespace norvessa {

QWidget *DemoWindow::build_loaded_page()
{
    // TODO: the selection page.
    auto *page = new QWidget;
    page->setLayout(page_layout());
    return page;
}

} // namespace norvessa
