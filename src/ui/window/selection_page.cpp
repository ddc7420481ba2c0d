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

void DemoWindow::populate_loaded_view() { }

void DemoWindow::populate_group_selection() { }

void DemoWindow::update_group_selection_counter() { }

void DemoWindow::refresh_selection_buttons() { }

void DemoWindow::retranslate_selection_page() { }

} // namespace norvessa
