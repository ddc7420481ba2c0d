// The empty page and opening input: the own-file card, the two demonstration cards, drops.
#include "window/demo_window.h"

#include <QVBoxLayout>

#include "util/error.h"

#include <QLabel>

namespace norvessa {

QWidget *DemoWindow::build_empty_page()
{
    // TODO: the heading, the description and the three opening cards.
    auto *page = new QWidget;
    page->setLayout(page_layout());
    return page;
}

void DemoWindow::open_input(const QString &path)
{
    // Opening any input, successfully or not, resets the whole route.
    source_path_ = path;
    data_.reset();
    repeat_summary_.reset();
    selected_group_names_.clear();
    prepared_rows_.clear();
    processed_rows_.clear();
    checked_processed_names_.clear();
    analysis_.reset();

    // TODO: read the file with load_demo_input and show the selection page. Until the readers
    // are in place every open ends on the error page.
    const Error unavailable(QStringLiteral("Opening files is not available in this build."));
    error_file_label->setText(path);
    set_status(tf(QStringLiteral("read_failed"),
        QStringLiteral("Norvessa could not read this file: {detail}"),
        { { QStringLiteral("detail"), display_error(unavailable) } }));
    set_page(ERROR);
    refresh_state();
}

} // namespace norvessa
