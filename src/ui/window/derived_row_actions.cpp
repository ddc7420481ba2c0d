// The processing page's derived rows: creating them from the operation panel, renaming and
// deleting them from their row in the inputs list.
#include "window/demo_window.h"

#include "analysis/derived_rows.h"
#include "analysis/route.h"
#include "widgets/segmented_control.h"

#include <QAbstractItemView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace norvessa {

void DemoWindow::show_process_error(std::function<QString()> compose)
{
    show_composed(process_error_label, std::move(compose));
    process_error_label->show();
}

void DemoWindow::create_derived_row()
{
    std::vector<PreviewProcessedRow> made;
    try {
        const QString operation = operation_control->current();
        const std::vector<PreviewProcessedRow> operands = checked_prepared_rows();
        if (operation == QLatin1String("subtract")) {
            const std::optional<PreviewProcessedRow> baseline = chosen_baseline();
            if (!baseline) {
                show_process_error([this] {
                    return t(QStringLiteral("baseline_required"), QStringLiteral("Choose a baseline group."));
                });
                return;
            }
            if (operands.empty()) {
                show_process_error([this] {
                    return t(QStringLiteral("adjust_rows_required"), QStringLiteral("Choose at least one group to adjust."));
                });
                return;
            }
            // Every difference is made before any is stored, so a failure adds none of them.
            made = subtract_baseline(operands, *baseline);
        } else {
            made.push_back(create_preview_derived_row(operation, operands));
        }
    } catch (const std::exception &error) {
        show_process_error([this, message = error_message(error)] { return failure_detail(message); });
        return;
    }
    processed_rows_.insert(processed_rows_.end(), std::make_move_iterator(made.begin()),
        std::make_move_iterator(made.end()));
    populate_processing_lists();
    process_error_label->hide();
    forget_composed(process_error_label);
    refresh_state();
    scroll_to_last_processed_row();
}

void DemoWindow::scroll_to_last_processed_row()
{
    // The newest rows stand last; with their section collapsed its header stands for them.
    QListWidget *list = processed_rows_list;
    if (list->count() > 0)
        list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::PositionAtBottom);
}

bool DemoWindow::still_holds(int position, const QString &name) const
{
    const int prepared = static_cast<int>(prepared_rows_.size());
    return position >= prepared && position < static_cast<int>(processed_rows_.size())
        && processed_rows_[position].name == name;
}

void DemoWindow::rename_processed_row(int position, const QString &name)
{
    if (!still_holds(position, name))
        return;
    bool accepted = false;
    const QString entered = QInputDialog::getText(this,
        t(QStringLiteral("rename_row_title"), QStringLiteral("Rename row")),
        t(QStringLiteral("rename_row_prompt"), QStringLiteral("Name")), QLineEdit::Normal, name,
        &accepted);
    const QString renamed = entered.trimmed();
    // The list may have been refilled while the dialog was open.
    if (!accepted || renamed.isEmpty() || renamed == name || !still_holds(position, name))
        return;

    PreviewProcessedRow copy = processed_rows_[position];
    copy.name = renamed;
    processed_rows_[position] = std::move(copy);
    if (checked_processed_names_.contains(name)) {
        // Another row that still carries the old name keeps its choice.
        bool shared = false;
        for (const PreviewProcessedRow &row : processed_rows_)
            shared = shared || row.name == name;
        if (!shared)
            checked_processed_names_.remove(name);
        checked_processed_names_.insert(renamed);
    }
    populate_processing_lists();
    refresh_state();
}

void DemoWindow::delete_processed_row(int position, const QString &name)
{
    if (!still_holds(position, name))
        return;
    processed_rows_.erase(processed_rows_.begin() + position);
    bool shared = false;
    for (const PreviewProcessedRow &row : processed_rows_)
        shared = shared || row.name == name;
    // Another row of the same name stays chosen.
    if (!shared)
        checked_processed_names_.remove(name);
    populate_processing_lists();
    refresh_state();
}

} // namespace norvessa
