// The prepared spectra behind the result: the dialog the results page's "View spectra" opens,
// and the dialog's PNG and CSV exports through the window's save dialog.
#include "window/demo_window.h"

#include "analysis/spectra.h"
#include "dialogs/spectra_dialog.h"
#include "report/palette.h"
#include "report/spectra_table.h"
#include "io/atomic_write.h"
#include "util/error.h"
#include "window/interval_job.h"
#include "window/pages/results_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

namespace norvessa {

// Feeds the spectra dialog with the rows behind the current result, works out their intervals in a
// cancellable job, and writes the dialog's exports. New lines cancel the job and drop the old
// intervals, which are computed again only when the dialog asks for them, so spectra_intervals_
// belongs to the lines on show. The other stages are computed on demand through a callback given
// to the dialog. This method must run before the dialog or the job is used; some methods tolerate
// a missing dialog, others do not.
void DemoWindow::build_spectra_dialog()
{
    spectra_dialog = new SpectraDialog(this);
    spectra_dialog->set_font_scale(font_scale_);
    spectra_dialog->add_heading_widget(info_button(QStringLiteral("spectra")));
    connect(spectra_dialog, &SpectraDialog::export_requested, this,
        [this](const QString &kind) { export_spectra(kind); });
    spectra_job_ = new IntervalJob(this);
    connect(spectra_dialog, &SpectraDialog::intervals_toggled, this, [this](bool shown) {
        if (shown && !spectra_intervals_)
            start_spectra_intervals();
    });
    connect(spectra_job_, &IntervalJob::finished, this,
        [this](std::shared_ptr<const IntervalResult> result) {
            spectra_intervals_ = std::move(result);
            spectra_dialog->set_intervals(spectra_intervals_.get());
        });
    connect(spectra_job_, &IntervalJob::failed, this, [this](const QString &message) {
        spectra_dialog->message->setText(failure_detail(message));
        spectra_dialog->message->show();
    });
}

void DemoWindow::start_spectra_intervals()
{
    // Ticking the box with nothing loaded or plotted starts no job.
    if (!data_ || !recipe_ || plotted_rows_.empty())
        return;
    spectra_dialog->set_interval_level(interval_settings().level);
    // The job gets copies of everything it reads, so the window may change its own data while the
    // work runs.
    spectra_job_->start([data = *data_, recipe = *recipe_, range = prepared_snv_range_,
                            rows = plotted_rows_,
                            settings = interval_settings()](const std::atomic<bool> &cancel) {
        return compute_spectra_intervals(data, recipe, range, rows, settings, &cancel);
    });
}

// Returns the intervals to write beside the prepared values, or null for an export without them.
// The pointer stays owned by spectra_intervals_ and is good only until that is reset or replaced.
const IntervalResult *DemoWindow::spectra_intervals_for_export()
{
    // The intervals are of prepared values: the other stages export without them.
    if (!spectra_dialog->intervals_check->isChecked()
        || spectra_dialog->stage() != SpectraStage::Prepared)
        return nullptr;
    if (!spectra_intervals_ && data_ && recipe_ && !plotted_rows_.empty()) {
        // Still being worked out: the export waits for it here.
        spectra_job_->cancel();
        // The computation below runs in this call and holds up the window, hence the busy cursor.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            spectra_intervals_ = std::make_shared<const IntervalResult>(compute_spectra_intervals(
                *data_, *recipe_, prepared_snv_range_, plotted_rows_, interval_settings()));
        } catch (...) {
            // The override cursor has to be undone on failure too, or it would stay after the
            // error is reported by export_spectra.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        spectra_dialog->set_intervals(spectra_intervals_.get());
    }
    return spectra_intervals_.get();
}

void DemoWindow::show_spectra_dialog()
{
    if (!analysis_ || !spectra_dialog->has_lines())
        return;
    spectra_dialog->show();
    spectra_dialog->raise();
    spectra_dialog->activateWindow();
}

void DemoWindow::show_spectra_lines(const std::vector<PreviewProcessedRow> &rows)
{
    if (!data_ || !spectra_dialog)
        return;
    SpectraChartData chart;
    chart.wavelengths = data_->x_vars;
    // The row's index picks the colour and becomes the line number used by set_line_visible, so
    // the order of rows must match the legend's.
    for (size_t i = 0; i < rows.size(); ++i)
        chart.lines.push_back({ rows[i].name, QColor(QLatin1String(line_color(int(i)))),
            rows[i].values, Vector() });
    const QString range = prepared_snv_range_;
    if (recipe_) {
        try {
            if (const auto span = snv_span(data_->x_vars, *recipe_, range))
                chart.snv_span = std::make_pair(span->low, span->high);
        } catch (const std::exception &) {
            // A range the grid cannot hold shades nothing; the rows were prepared all the same.
        }
    }
    // Other stages, the spread and the scans run the recipe once more, so only when first
    // asked for; a new input empties the dialog before data_ changes under this.
    SpectraDialog::StageSource source;
    if (recipe_) {
        // The recipe, range and rows are copied, but the data is read through this when the
        // callback runs; hence the check on data_, which returns empty spectra if it is gone.
        source = [this, recipe = *recipe_, range, rows](SpectraStage stage, bool scans) {
            if (!data_)
                return StagedSpectra();
            try {
                return staged_spectra(*data_, recipe, range, rows, stage, scans);
            } catch (const std::exception &error) {
                // Rethrown with the text meant for display, so the dialog need not know how to
                // word errors.
                throw Error(display_error(error));
            }
        };
    }
    spectra_dialog->show_lines(std::move(chart), std::move(source),
        data_->t_meta.source_name.value_or(QString()));
    // New lines, new bands: the old ones are of other rows.
    spectra_job_->cancel();
    spectra_intervals_.reset();
    spectra_dialog->set_interval_level(interval_settings().level);
    // A box left ticked sends no new toggle signal, so the intervals for the new lines are started
    // here.
    if (spectra_dialog->intervals_check->isChecked())
        start_spectra_intervals();
    // Visibility is taken from the results page, which generate() fills first; a line hidden there
    // starts hidden here too.
    const std::vector<bool> shown = results_page->lines_shown();
    for (size_t line = 0; line < shown.size(); ++line)
        spectra_dialog->set_line_visible(int(line), shown[line]);
}

void DemoWindow::clear_spectra_view()
{
    // Stops a running job so that it does not go on working for lines no longer shown.
    if (spectra_job_)
        spectra_job_->cancel();
    spectra_intervals_.reset();
    if (spectra_dialog)
        spectra_dialog->show_empty();
}

void DemoWindow::set_spectra_line_visible(int line, bool visible)
{
    if (spectra_dialog)
        spectra_dialog->set_line_visible(line, visible);
}

void DemoWindow::apply_spectra_view_theme(ThemeName theme)
{
    if (spectra_dialog)
        spectra_dialog->set_theme(theme);
}

void DemoWindow::apply_spectra_view_font_scale()
{
    if (spectra_dialog)
        spectra_dialog->set_font_scale(font_scale_);
}

void DemoWindow::export_spectra(const QString &kind)
{
    if (!spectra_dialog->has_lines())
        return;
    const bool scans = kind == u"scans";
    // Scans are a kind of export but not a file type: they are saved as csv under their own
    // default name, while the other kinds serve as the extension themselves.
    const QString extension = scans ? QStringLiteral("csv") : kind;
    const QString path = choose_export_path(extension,
        scans ? QStringLiteral("Norvessa_Preview_scans.csv")
              : QStringLiteral("Norvessa_Preview_spectra.") + extension);
    // An empty path means that no file was chosen, and nothing is written or remembered.
    if (path.isEmpty())
        return;
    try {
        // The intervals are fetched inside the try, so a failure in computing them is reported
        // like a failed write.
        if (scans)
            write_file_atomically(path, spectra_dialog->scans_csv_bytes());
        else if (extension == u"csv")
            write_file_atomically(path, spectra_dialog->csv_bytes(spectra_intervals_for_export()));
        else
            save_picture(spectra_dialog->export_picture(spectra_dialog->chart->devicePixelRatioF()),
                path, QByteArrayLiteral("PNG"));
        // Reached only after the write has succeeded, so a failed export does not change the
        // remembered folder.
        last_export_folder_ = QFileInfo(path).absolutePath();
        spectra_dialog->show_saved(path);
    } catch (const std::exception &error) {
        report_export_failure(error);
    }
}

} // namespace norvessa
