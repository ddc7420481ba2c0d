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

void DemoWindow::populate_processing_lists() { }

void DemoWindow::populate_processed_rows_list() { }

void DemoWindow::update_processed_counter() { }

void DemoWindow::refresh_processing_buttons() { }

void DemoWindow::retranslate_processing_page() { }

std::vector<PreviewProcessedRow> DemoWindow::checked_processed_rows() const
{
    std::vector<PreviewProcessedRow> rows;
    for (const PreviewProcessedRow &row : processed_rows_) {
        if (checked_processed_names_.contains(row.name))
            rows.push_back(row);
    }
    return rows;
}

} // namespace norvessa
