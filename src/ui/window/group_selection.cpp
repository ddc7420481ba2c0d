// The window's side of the group selection page: the texts composed from the opened input, and
// Continue, which prepares the checked groups and moves to the processing page.
#include "window/demo_window.h"

#include "analysis/preprocessing.h"
#include "report/repeat_warnings.h"
#include "util/parallel_tasks.h"
#include "window/pages/selection_page.h"

#include <algorithm>

namespace norvessa {

namespace {

// Rows per task when the prepared rows are copied: each holds a vector of its own.
constexpr size_t ROWS_PER_COPY = 256;

// Returns a copy of the rows in the same order. The vector gets its full size first, so no task
// makes it grow and each one assigns only to its own range of slots, which needs no lock.
std::vector<PreviewProcessedRow> copied_on_threads(const std::vector<PreviewProcessedRow> &rows)
{
    std::vector<PreviewProcessedRow> copy(rows.size());
    // The division rounds up, so a last, shorter block still gets a task: 600 rows give (600 +
    // 255) / 256 = 3 tasks, covering 0–255, 256–511 and 512–599. No rows give no tasks.
    run_in_parallel(int((rows.size() + ROWS_PER_COPY - 1) / ROWS_PER_COPY), [&](int task) {
        const size_t end = std::min(rows.size(), size_t(task + 1) * ROWS_PER_COPY);
        for (size_t i = size_t(task) * ROWS_PER_COPY; i < end; ++i)
            copy[i] = rows[i];
    });
    return copy;
}

} // namespace

// The rows are prepared into a local first, and the members change only once that has succeeded,
// so a throw leaves the earlier selection and its rows whole.
void DemoWindow::continue_to_processing(const QStringList &names, const QString &snv_range)
{
    if (!data_ || !recipe_)
        return;
    std::vector<PreviewProcessedRow> rows;
    try {
        rows = repeat_summary_
            ? prepare_preview_groups(*data_, *repeat_summary_, *recipe_, names, snv_range)
            : prepare_preview_groups(*data_, *recipe_, names, snv_range);
    } catch (const std::exception &error) {
        // The page and every piece of state stay as they were; only the message shows.
        loaded_page->show_preparation_failure(error_message(error));
        return;
    }
    loaded_page->clear_preparation_failure();
    selected_group_names_ = names;
    // Kept with the rows because start_intervals() later passes it on, so that the intervals are
    // worked out over the same range as the preparation.
    prepared_snv_range_ = snv_range;
    // The copy has to come before the move on the next line, which takes the contents of rows.
    // Both members start out with equal rows.
    prepared_rows_ = copied_on_threads(rows);
    processed_rows_ = std::move(rows);
    checked_processed_names_.clear();
    populate_processing_lists();
    set_page(PROCESS);
    refresh_state();
}

void DemoWindow::populate_loaded_view()
{
    if (!repeat_summary_)
        return;
    compose_loaded_texts();
    loaded_page->clear_preparation_failure();
}

// The introduction and the repeat warnings, from the kept summary: at an open and a switch.
void DemoWindow::compose_loaded_texts()
{
    if (!repeat_summary_)
        return;
    const QString dataset = source_name_text();
    // Chooses the key and the English wording together, so the two stay matched. The count is
    // filled in either way: one group reads "1 group found in …".
    const bool one_group = repeat_summary_->group_count() == 1;
    const QString introduction = tf(one_group ? QStringLiteral("select_groups_intro_one")
                                              : QStringLiteral("select_groups_intro"),
        one_group ? QStringLiteral("{groups} group found in {dataset}. Not every group needs to "
                                   "be used — select the ones to carry forward.")
                  : QStringLiteral("{groups} groups found in {dataset}. Not every group needs to "
                                   "be used — select the ones to carry forward."),
        { { QStringLiteral("groups"), QString::number(repeat_summary_->group_count()) },
            { QStringLiteral("dataset"), dataset } });
    QString note;
    // Only a series carries a count of ignored files. For a single file, or a series that ignored
    // none, the note stays empty.
    if (data_ && data_->t_meta.series && data_->t_meta.series->ignored_files > 0) {
        const qsizetype ignored = data_->t_meta.series->ignored_files;
        note = ignored == 1
            ? t(QStringLiteral("ignored_file_note_one"),
                QStringLiteral("Ignored 1 file that is not a MicroNIR sample scan."))
            : tf(QStringLiteral("ignored_files_note"),
                QStringLiteral("Ignored {count} files that are not MicroNIR sample scans."),
                { { QStringLiteral("count"), QString::number(ignored) } });
    }
    // The warnings become one text, joined with the sentence mark of the current language; with no
    // warnings it is an empty string.
    loaded_page->show_input(source_display_name(), introduction,
        repeat_warnings(*repeat_summary_).join(composition_marks(language_).sentences), note);
}

// The texts start with the English wording that RepeatWarningTexts holds by default, and each is
// handed to t() as the fallback for its own key.
QStringList DemoWindow::repeat_warnings(const DemoRepeatSummary &summary) const
{
    RepeatWarningTexts texts;
    texts.count_warning = t(QStringLiteral("repeat_count_warning"), texts.count_warning);
    texts.duplicate = t(QStringLiteral("duplicate_repeats"), texts.duplicate);
    texts.missing = t(QStringLiteral("missing_repeats"), texts.missing);
    texts.label_warning = t(QStringLiteral("repeat_label_warning"), texts.label_warning);
    const CompositionMarks marks = composition_marks(language_);
    texts.list_separator = marks.list;
    texts.part_separator = marks.parts;
    // The namespace has to be written out: inside the class the plain name finds this method,
    // which hides the free function that takes the texts.
    return norvessa::repeat_warnings(summary, texts);
}

} // namespace norvessa
