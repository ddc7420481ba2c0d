// The result's confidence intervals, asked for by the results page's "Show 95 % intervals"
// check box: the computation off the GUI thread, the chart's bands and the overall mean's
// interval columns.
#include "window/demo_window.h"

#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/spectra_dialog.h"
#include "report/result_tables.h"
#include "window/interval_job.h"
#include "window/pages/results_page.h"

#include <QApplication>
#include <QCheckBox>

namespace norvessa {

// Makes the job that the check box's handler uses without testing for null, so this has to run
// before the box can be toggled.
void DemoWindow::connect_intervals()
{
    connect(results_page, &ResultsPage::intervals_toggled, this,
        [this](bool shown) { set_intervals_shown(shown); });
    interval_job_ = new IntervalJob(this);
    connect(interval_job_, &IntervalJob::finished, this,
        [this](std::shared_ptr<const IntervalResult> result) { show_intervals(std::move(result)); });
    connect(interval_job_, &IntervalJob::failed, this, [this](const QString &message) {
        results_page->intervals_failed(failure_detail(message));
    });
}

// Reads the stored settings anew at each call, so a changed value counts from the next computation
// on.
IntervalSettings DemoWindow::interval_settings() const
{
    const Settings settings;
    IntervalSettings interval;
    interval.replicates = settings.ci_replicates();
    interval.level = settings.ci_level();
    interval.seed = settings.ci_seed();
    return interval;
}

// Takes over the rows of a new chart and drops the intervals of the former one. The rows are kept
// even with the box unchecked, so that checking it later can start from them.
void DemoWindow::intervals_follow_generation(const std::vector<PreviewProcessedRow> &plotted)
{
    plotted_rows_ = plotted;
    intervals_.reset();
    if (results_page->intervals_checked())
        start_intervals();
}

void DemoWindow::set_intervals_shown(bool shown)
{
    if (shown) {
        start_intervals();
        return;
    }
    // Cancelling comes first: a computation left running would deliver its result later and bring
    // the intervals back with the box unchecked. The plotted rows stay for the next time it is
    // checked.
    interval_job_->cancel();
    show_intervals(nullptr);
}

void DemoWindow::start_intervals()
{
    if (!analysis_ || !data_ || !recipe_ || plotted_rows_.empty())
        return;
    // The work gets copies: the window may open another input while it runs.
    interval_job_->start([data = *data_, recipe = *recipe_, range = prepared_snv_range_,
                             rows = plotted_rows_,
                             settings = interval_settings()](const std::atomic<bool> &cancel) {
        // The flag belongs to the run, which the worker holds until the work has ended, so its
        // address stays valid throughout.
        return compute_aquagram_intervals(data, recipe, range, rows, settings, &cancel);
    });
}

// Takes both a finished result and null, which stands for no intervals. The member is set first
// because retranslate_intervals() reads the level and the overall mean from it.
void DemoWindow::show_intervals(std::shared_ptr<const IntervalResult> intervals)
{
    intervals_ = std::move(intervals);
    results_page->show_intervals(intervals_);
    retranslate_intervals();
}

// Goes further than unchecking the box: the rows go too, so start_intervals() does nothing until
// intervals_follow_generation() brings new ones.
void DemoWindow::drop_intervals()
{
    if (interval_job_)
        interval_job_->cancel();
    plotted_rows_.clear();
    intervals_.reset();
    if (overall_mean_dialog)
        overall_mean_dialog->show_intervals(nullptr, {}, {}, {});
}

void DemoWindow::interval_settings_changed()
{
    // While an earlier result is held, the label keeps that result's level; it changes when the
    // new result reaches show_intervals().
    retranslate_intervals();
    if (results_page->intervals_checked())
        start_intervals();
    if (spectra_dialog) {
        // Intervals at the former level are dropped in any case, but worked out again only if the
        // dialog's own box is checked.
        spectra_job_->cancel();
        spectra_intervals_.reset();
        spectra_dialog->set_interval_level(interval_settings().level);
        if (spectra_dialog->intervals_check->isChecked())
            start_spectra_intervals();
    }
}

void DemoWindow::retranslate_intervals()
{
    // The level of the intervals on show goes before the stored one, so the texts match the
    // numbers beside them even after the setting has changed.
    const QString level = interval_level_text(
        intervals_ ? intervals_->settings.level : interval_settings().level);
    results_page->set_intervals_label(tf(QStringLiteral("show_intervals"),
        QStringLiteral("Show {level} % intervals"), { { QStringLiteral("level"), level } }));
    if (!intervals_ || !intervals_->overall_mean) {
        overall_mean_dialog->show_intervals(nullptr, {}, {}, {});
        return;
    }
    const LineInterval &overall = *intervals_->overall_mean;
    // The last text is for a mean without an interval: a single scan is named as the reason, while
    // any other count gets the general wording.
    overall_mean_dialog->show_intervals(&overall,
        tf(QStringLiteral("interval_lower"), QStringLiteral("Lower {level} %"),
            { { QStringLiteral("level"), level } }),
        tf(QStringLiteral("interval_upper"), QStringLiteral("Upper {level} %"),
            { { QStringLiteral("level"), level } }),
        overall.scans == 1
            ? t(QStringLiteral("chart_no_interval"), QStringLiteral("n = 1: no interval"))
            : t(QStringLiteral("no_interval"), QStringLiteral("no interval")));
}

// Returns null if the box is unchecked or there is no analysis. The pointer stays owned by
// intervals_, so it holds only until that is replaced or reset. An error in the computation
// reaches the caller.
const IntervalResult *DemoWindow::intervals_for_export()
{
    if (!results_page->intervals_checked() || !analysis_)
        return nullptr;
    // Also entered when an earlier computation failed, since that leaves no result either. The
    // work runs on the calling thread without a cancel flag, so it goes on to its end.
    if (!intervals_ && data_ && recipe_ && !plotted_rows_.empty()) {
        // Still being worked out: the export waits for it here, as its own computation.
        interval_job_->cancel();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            show_intervals(std::make_shared<const IntervalResult>(compute_aquagram_intervals(
                *data_, *recipe_, prepared_snv_range_, plotted_rows_, interval_settings())));
        } catch (...) {
            // The pointer has to be restored on this path too, or it would stay busy after a
            // failed export.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    return intervals_.get();
}

} // namespace norvessa
