#pragma once

// The pages' widgets as the tests reach them: through each page's own view.
#include "io/input.h"
#include "widgets/name_list.h"
#include "widgets/processed_rows_list.h"
#include "window/demo_window.h"
#include "window/pages/open_page.h"
#include "window/pages/processing_page.h"
#include "window/pages/results_page.h"
#include "window/pages/selection_page.h"

#include <QPushButton>

namespace norvessa {

inline const OpenPage::Widgets &open_view(const DemoWindow &w)
{
    return w.empty_page->test_view();
}

inline const SelectionPage::Widgets &selection_view(const DemoWindow &w)
{
    return w.loaded_page->test_view();
}

inline const ProcessingPage::Widgets &processing_view(const DemoWindow &w)
{
    return w.process_page->test_view();
}

inline const ResultsPage::Widgets &results_view(const DemoWindow &w)
{
    return w.results_page->test_view();
}

// Along the route of a shown window to the results page: Demo 1 opened, every group carried,
// every prepared row plotted.
inline void walk_to_results(DemoWindow &w)
{
    w.open_input(bundled_demo_path(QStringLiteral("demo_1")));
    selection_view(w).select_all_button->click();
    selection_view(w).generate_button->click();
    processing_view(w).select_all_processed_button->click();
    processing_view(w).process_generate_button->click();
}

} // namespace norvessa
