// The empty page and opening input: the own-file card, the two demonstration cards, drops.
#include "window/demo_window.h"

#include "analysis/repeat_groups.h"
#include "io/input.h"
#include "util/error.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace norvessa {

QWidget *DemoWindow::build_empty_page()
{
    // TODO: the heading, the description and the three opening cards.
    auto *page = new QWidget;
    page->setLayout(page_layout());
    return page;
}

void DemoWindow::retranslate_open_page() { }

void DemoWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QWidget::dragEnterEvent(event);
}

void DemoWindow::dropEvent(QDropEvent *event)
{
    QWidget::dropEvent(event);
}

std::optional<int> DemoWindow::bundled_demo_group_count(const QString &demo_key)
{
    // Only the card text depends on it; any failure leaves the count open.
    try {
        const SpectralData data = load_demo_input(bundled_demo_path(demo_key));
        return static_cast<int>(summarize_demo_repeats(data.sample_names).groups.size());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void DemoWindow::open_input(const QString &path)
{
    // Opening any input, successfully or not, resets the whole route.
    source_path_ = path;
    analysis_.reset();
    selected_group_names_.clear();
    prepared_rows_.clear();
    processed_rows_.clear();
    checked_processed_names_.clear();
    try {
        data_ = load_demo_input(path);
        repeat_summary_ = summarize_demo_repeats(data_->sample_names);
        populate_loaded_view();
        populate_group_selection();
        set_page(SELECT);
    } catch (const std::exception &error) {
        data_.reset();
        repeat_summary_.reset();
        const QString name = QFileInfo(path).fileName();
        error_file_label->setText(
            name.isEmpty() ? t(QStringLiteral("selected_file"), QStringLiteral("Selected file")) : name);
        set_status(tf(QStringLiteral("read_failed"),
            QStringLiteral("Norvessa could not read this file: {detail}"),
            { { QStringLiteral("detail"), display_error(error) } }));
        set_page(ERROR);
    }
    clear_result_display();
    refresh_state();
}

} // namespace norvessa
