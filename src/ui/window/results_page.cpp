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

void DemoWindow::generate() { }

void DemoWindow::clear_result_display() { }

void DemoWindow::refresh_results_buttons() { }

void DemoWindow::refresh_legend_icons() { }

void DemoWindow::retranslate_results_page() { }

} // namespace norvessa
