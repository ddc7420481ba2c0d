// What the processing page's requests do to the window's rows: the choice of rows for the
// aquagram, and the derived rows made, renamed and deleted.
#include "window/demo_window.h"

#include "analysis/derived_rows.h"
#include "analysis/route.h"
#include "window/pages/processing_page.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace norvessa {

// Carries out what the processing page asks, on processed_rows_ and on checked_processed_names_,
// the set of names chosen for the aquagram. The prepared rows come first in processed_rows_ and
// the derived rows follow, and only the derived ones can be renamed or deleted. A handler that
// changes the rows refills the page's lists before it refreshes the window's state. The choice
// goes by name, so rows sharing a name are chosen together. The connections need an existing
// process_page and must be made once, as a second run would have each request handled twice.
void DemoWindow::connect_processing_page()
{
    connect(process_page, &ProcessingPage::back_requested, this, [this] {
        set_page(SELECT);
        refresh_state();
    });
    connect(process_page, &ProcessingPage::generate_requested, this, [this] { generate(); });
    connect(process_page, &ProcessingPage::row_chosen, this,
        [this](const QString &name, bool chosen) { choose_processed_row(name, chosen); });
    connect(process_page, &ProcessingPage::select_all_requested, this,
        [this] { select_all_processed_rows(); });
    connect(process_page, &ProcessingPage::clear_selection_requested, this,
        [this] { clear_processed_selection(); });
    connect(
        process_page, &ProcessingPage::operation_inputs_changed, this, [this] { refresh_state(); });
    connect(process_page, &ProcessingPage::create_requested, this,
        [this](const QString &operation) { create_derived_row(operation); });
    connect(process_page, &ProcessingPage::rename_requested, this,
        [this](int position, const QString &name) { rename_processed_row(position, name); });
    connect(process_page, &ProcessingPage::delete_requested, this,
        [this](int position, const QString &name) { delete_processed_row(position, name); });
}

void DemoWindow::populate_processing_lists()
{
    // The count tells the page where the prepared rows end: with 4 prepared and 2 derived rows it
    // gets six rows and the number 4.
    process_page->show_rows(processed_rows_, static_cast<int>(prepared_rows_.size()),
        checked_processed_names_, source_display_name());
}

std::vector<PreviewProcessedRow> DemoWindow::checked_processed_rows() const
{
    std::vector<PreviewProcessedRow> rows;
    // Walking the rows and not the set gives copies in row order, whatever the order of choosing.
    // A chosen name that two rows share brings both.
    for (const PreviewProcessedRow &row : processed_rows_) {
        if (checked_processed_names_.contains(row.name))
            rows.push_back(row);
    }
    return rows;
}

// ---- The choice of rows for the aquagram ----

void DemoWindow::choose_processed_row(const QString &name, bool chosen)
{
    if (chosen)
        checked_processed_names_.insert(name);
    else
        checked_processed_names_.remove(name);
    refresh_state();
}

void DemoWindow::select_all_processed_rows()
{
    for (const PreviewProcessedRow &row : processed_rows_)
        checked_processed_names_.insert(row.name);
    process_page->show_choice();
    refresh_state();
}

void DemoWindow::clear_processed_selection()
{
    checked_processed_names_.clear();
    process_page->show_choice();
    refresh_state();
}

// ---- Derived rows ----

void DemoWindow::create_derived_row(const QString &operation)
{
    // Declared outside the try block because the rows are stored only after it, once nothing in it
    // has thrown.
    std::vector<PreviewProcessedRow> made;
    try {
        std::vector<PreviewProcessedRow> operands;
        // The page's positions index processed_rows_ directly, so its lists must be refilled after
        // every change to the rows.
        for (int position : process_page->checked_operands())
            operands.push_back(processed_rows_[position]);
        if (operation == QLatin1String("subtract")) {
            const std::optional<int> baseline = process_page->chosen_baseline();
            if (!baseline) {
                // The page is given a function and not a text, so the message can be composed anew
                // in another language.
                process_page->show_error([this] {
                    return t(QStringLiteral("baseline_required"),
                        QStringLiteral("Choose a baseline group."));
                });
                return;
            }
            if (operands.empty()) {
                process_page->show_error([this] {
                    return t(QStringLiteral("adjust_rows_required"),
                        QStringLiteral("Choose at least one group to adjust."));
                });
                return;
            }
            // Every difference is made before any is stored, so a failure adds none of them.
            made = subtract_baseline(operands, processed_rows_[*baseline]);
        } else {
            made.push_back(create_preview_derived_row(operation, operands));
        }
    } catch (const std::exception &error) {
        // The message is copied into the function because the exception is gone once this block
        // ends.
        process_page->show_error(
            [this, message = error_message(error)] { return failure_detail(message); });
        return;
    }
    // Appending keeps the positions of the earlier rows and the prepared rows in front. The new
    // names are not added to the choice.
    processed_rows_.insert(processed_rows_.end(), std::make_move_iterator(made.begin()),
        std::make_move_iterator(made.end()));
    populate_processing_lists();
    process_page->clear_error();
    refresh_state();
    // Comes after the refill, as the new row is not in the page's list before it.
    process_page->scroll_to_last_row();
}

bool DemoWindow::still_holds(int position, const QString &name) const
{
    const int prepared = static_cast<int>(prepared_rows_.size());
    // With 4 prepared rows and 6 in all, only positions 4 and 5 can pass. The bounds are tested
    // before the name, so the index is valid when it is used.
    return position >= prepared && position < static_cast<int>(processed_rows_.size())
        && processed_rows_[position].name == name;
}

void DemoWindow::rename_processed_row(int position, const QString &name)
{
    if (!still_holds(position, name))
        return;
    // A dialog of our own rather than QInputDialog::getText, so the window sheet knows it by
    // name and its label and field grow with the text as the other dialogs do.
    QPointer<QInputDialog> dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("demoRenameDialog"));
    dialog->setWindowTitle(t(QStringLiteral("rename_row_title"), QStringLiteral("Rename row")));
    dialog->setLabelText(t(QStringLiteral("rename_row_prompt"), QStringLiteral("Name")));
    dialog->setTextValue(name);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // exec() runs its own event loop, in which the dialog can be destroyed, for instance along
    // with its parent window. The QPointer is then null and the dialog must not be touched.
    if (!dialog)
        return;
    const QString renamed = dialog->textValue().trimmed();
    delete dialog;
    // The list may have been refilled while the dialog was open.
    if (!accepted || renamed.isEmpty() || renamed == name || !still_holds(position, name))
        return;

    PreviewProcessedRow copy = processed_rows_[position];
    copy.name = renamed;
    processed_rows_[position] = std::move(copy);
    if (checked_processed_names_.contains(name)) {
        // Another row that still carries the old name keeps its choice.
        bool shared = false;
        // The row already has its new name, so only other rows can match. If two chosen rows are
        // called A and one becomes B, both names end up chosen; with a single A, B replaces it.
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
    // Erased before the search below, or the row would match its own name and leave that name
    // chosen.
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
