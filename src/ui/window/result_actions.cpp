// The window's side of the results page: Generate, the result it shows, the overall-mean table
// dialog and what the page's buttons ask for.
#include "window/demo_window.h"

#include "analysis/aquagram.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/spectra_dialog.h"
#include "window/pages/results_page.h"

#include <QFileInfo>
#include <QLabel>

namespace norvessa {

// Wires the results page's signals to window actions and keeps the page, the table dialog and the
// spectra dialog in step with analysis_. Generate computes a result from the loaded data, the
// recipe and the checked rows, then passes it to each view; if a step throws, the result is
// dropped and the views are emptied before the error page shows. The table opens only while
// analysis_ holds a result, and the page's buttons are refreshed from the same optional.
void DemoWindow::connect_results_page()
{
    connect(results_page, &ResultsPage::back_requested, this, [this] { navigate_rail(2); });
    connect(results_page, &ResultsPage::export_requested, this,
        [this](const QString &extension) { export_result(extension); });
    connect(
        results_page, &ResultsPage::table_requested, this, [this] { show_overall_mean_table(); });
    connect(results_page, &ResultsPage::spectra_requested, this, [this] { show_spectra_dialog(); });
    connect(results_page, &ResultsPage::line_visibility_changed, this,
        [this](int line, bool visible) { set_spectra_line_visible(line, visible); });
}

void DemoWindow::generate()
{
    // With no data or recipe nothing is computed and an earlier result is left alone; only the
    // window's state is refreshed.
    if (!data_ || !recipe_) {
        refresh_state();
        return;
    }
    try {
        analysis_ = generate_preview_aquagram(
            *data_, *recipe_, checked_processed_rows(), selected_group_names_);
        show_analysis(*analysis_);
        intervals_follow_generation(checked_processed_rows());
        show_spectra_lines(checked_processed_rows());
        set_page(RESULTS);
    } catch (const std::exception &error) {
        // No result now, so nothing of the last one stays on show (the table dialog may be open).
        analysis_.reset();
        // Views filled before the throw are emptied too, since the failure may come after
        // show_analysis has already run.
        clear_result_display();
        const QString name = source_name_text();
        // The file name is captured by value, while the translated fallback is looked up each time
        // the lambda runs.
        show_composed(error_file_label, [this, name] {
            return name.isEmpty()
                ? t(QStringLiteral("current_file"), QStringLiteral("Current file"))
                : name;
        });
        // The message is copied out here because error does not outlive the catch block.
        show_composed(status_label, [this, message = error_message(error)] {
            return tf(QStringLiteral("generation_failed"),
                QStringLiteral("Norvessa could not generate the Aquagram\u00ae: {detail}"),
                { { QStringLiteral("detail"), failure_detail(message) } });
        });
        set_page(ERROR);
    }
    refresh_state();
}

QString DemoWindow::provenance_text(const DemoAnalysis &analysis) const
{
    // Counted by name: a derived row renamed to a prepared group's name counts as original.
    QSet<QString> prepared;
    for (const PreviewProcessedRow &row : prepared_rows_)
        prepared.insert(row.name);
    int original = 0;
    // With groups A, B and C, of which A and B are prepared names, original is 2 and the text
    // reads 3 inputs, 2 original, 1 processed.
    for (const QString &name : analysis.group_names)
        original += prepared.contains(name) ? 1 : 0;
    const int count = int(analysis.group_names.size());
    // A count of 0 takes the plural text as well.
    const bool one = count == 1;
    return tf(one ? QStringLiteral("provenance_one") : QStringLiteral("provenance"),
        one ? QStringLiteral("{source}  \u00b7  SNV applied  \u00b7  {count} input \u2014 "
                             "{original} original, {processed} processed")
            : QStringLiteral("{source}  \u00b7  SNV applied  \u00b7  {count} inputs \u2014 "
                             "{original} original, {processed} processed"),
        { { QStringLiteral("source"),
              analysis.source_file_count
                  ? series_display_name(analysis.source_name, *analysis.source_file_count)
                  : analysis.source_name },
            { QStringLiteral("count"), QString::number(count) },
            { QStringLiteral("original"), QString::number(original) },
            { QStringLiteral("processed"), QString::number(count - original) } });
}

void DemoWindow::show_analysis(const DemoAnalysis &analysis)
{
    results_page->show_result(analysis, prepared_rows_, provenance_text(analysis));
    overall_mean_dialog->show_analysis(analysis);
}

void DemoWindow::fill_empty_table()
{
    overall_mean_dialog->show_empty();
}

void DemoWindow::clear_result_display()
{
    // Intervals go first, then the views they belong to; analysis_ itself is not touched, so the
    // caller resets it.
    drop_intervals();
    results_page->clear_result();
    fill_empty_table();
    clear_spectra_view();
}

void DemoWindow::show_overall_mean_table()
{
    if (!analysis_)
        return;
    overall_mean_dialog->show();
    // show() alone does not bring forward a dialog that is already open behind another window.
    overall_mean_dialog->raise();
    overall_mean_dialog->activateWindow();
}

void DemoWindow::refresh_results_buttons()
{
    // The two flags are separate because the spectra dialog tracks its own lines apart from
    // analysis_.
    results_page->refresh(analysis_.has_value(), spectra_dialog->has_lines());
}

void DemoWindow::retranslate_table_dialog()
{
    overall_mean_dialog->set_texts(
        t(QStringLiteral("table_heading"), QStringLiteral("Overall mean result table")),
        t(QStringLiteral("table_note"),
            QStringLiteral("Overall mean of the selected processed rows")),
        { QStringLiteral("WAMACS"), t(QStringLiteral("target_nm"), QStringLiteral("Target (nm)")),
            t(QStringLiteral("measured_nm"), QStringLiteral("Measured (nm)")),
            t(QStringLiteral("overall_mean"), QStringLiteral("Overall mean")) },
        t(QStringLiteral("copy_table"), QStringLiteral("Copy table")),
        t(QStringLiteral("copy_table_done"), QStringLiteral("Copied")),
        t(QStringLiteral("close"), QStringLiteral("Close")));
}

void DemoWindow::retranslate_result_dialogs()
{
    retranslate_table_dialog();
    retranslate_intervals();
    // The dialog keeps a lookup rather than finished texts, so the lambda goes back to t() at each
    // call.
    spectra_dialog->set_text_lookup([this](const char *key, const QString &english) {
        return t(QString::fromLatin1(key), english);
    });
}

} // namespace norvessa
