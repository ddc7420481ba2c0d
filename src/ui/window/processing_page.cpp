// The processing page: derived rows and the choice of rows for the aquagram.
#include "window/demo_window.h"

#include <QVBoxLayout>

namespace norvessa {

QWidget *DemoWindow::build_process_page()
{
    // TODO: the processing page.
    auto *page = new QWidget;
    page->setLayout(page_layout());
    return page;
}

} // namespace norvessa
