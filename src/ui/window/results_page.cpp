// The results page: chart, legend, provenance, the overall-mean table and the exports.
#include "window/demo_window.h"

#include <QVBoxLayout>

namespace norvessa {

QWidget *DemoWindow::build_results_page()
{
    // TODO: the results page.
    auto *page = new QWidget;
    page->setLayout(page_layout());
    return page;
}

} // namespace norvessa
