/*
 * Runs work on the task pool and hands its result or its error text back to the GUI thread as a
 * signal. start() makes a fresh Run that the job and the worker share, and the worker posts its
 * end to the application's event loop. The posted call compares that Run with the current one
 * before it emits. Starting, cancelling and delivering all pass through done(), which puts the
 * timer, the pointer and the flags back.
 */
#include "window/interval_job.h"

#include "util/error.h"
#include "util/parallel_tasks.h"

#include <QApplication>
#include <QTimer>

namespace norvessa {

IntervalJob::IntervalJob(QObject *parent)
    : QObject(parent)
    , busy_timer_(new QTimer(this))
{
    busy_timer_->setSingleShot(true);
    busy_timer_->setInterval(BUSY_AFTER_MS);
    connect(busy_timer_, &QTimer::timeout, this, [this] {
        if (running_ && !busy_shown_) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            busy_shown_ = true;
        }
    });
}

IntervalJob::~IntervalJob()
{
    cancel();
}

void IntervalJob::start(Work work)
{
    cancel();
    auto run = std::make_shared<Run>();
    current_ = run;
    running_ = true;
    busy_timer_->start();
    const QPointer<IntervalJob> self(this);
    start_on_task_pool([self, run, work = std::move(work)] {
        std::shared_ptr<const IntervalResult> result;
        QString failure;
        try {
            result = std::make_shared<const IntervalResult>(work(run->cancel));
        } catch (const Error &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // Back on the GUI thread; a run that was dropped meanwhile says nothing.
        const std::lock_guard<std::mutex> hold(run->lock);
        if (run->cancel.load())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, run, result, failure] {
                // Checked again because cancel() cannot take back a call that is already queued:
                // by now the job may be gone or may have started another run.
                if (!self || self->current_ != run || run->cancel.load())
                    return;
                // Comes before the signal, so that a slot finds running() false and can start a
                // new run that nothing here resets afterwards.
                self->done();
                if (result)
                    Q_EMIT self->finished(result);
                else
                    Q_EMIT self->failed(failure);
            },
            Qt::QueuedConnection);
    });
}

void IntervalJob::cancel()
{
    if (current_) {
        const std::lock_guard<std::mutex> hold(current_->lock);
        current_->cancel.store(true);
    }
    done();
}

void IntervalJob::done()
{
    current_.reset();
    running_ = false;
    busy_timer_->stop();
    // Override cursors stack, so the one set by the timer is taken off exactly once.
    if (busy_shown_) {
        QApplication::restoreOverrideCursor();
        busy_shown_ = false;
    }
}

} // namespace norvessa
