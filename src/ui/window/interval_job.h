#pragma once

#include "analysis/intervals.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace norvessa {

// Interval computations off the GUI thread, one at a time: a new start drops the one under way
// (it is told to stop and what it gives is thrown away). The busy pointer shows only once a
// computation has taken longer than BUSY_AFTER_MS.
class IntervalJob : public QObject
{
    Q_OBJECT
public:
    static constexpr int BUSY_AFTER_MS = 200;
    using Work = std::function<IntervalResult(const std::atomic<bool> &cancel)>;

    explicit IntervalJob(QObject *parent = nullptr);
    ~IntervalJob() override;

    void start(Work work);
    // Drops the computation under way, if any.
    void cancel();
    bool running() const { return running_; }

Q_SIGNALS:
    void finished(std::shared_ptr<const norvessa::IntervalResult> result);
    void failed(const QString &message);

private:
    void done();

    // One computation: the worker posts its end only while the run is not cancelled, both under
    // the lock, so nothing is posted once the job has let the run go.
    struct Run
    {
        std::mutex lock;
        std::atomic<bool> cancel { false };
    };
    std::shared_ptr<Run> current_;
    QTimer *busy_timer_ = nullptr;
    bool busy_shown_ = false;
    bool running_ = false;
};

} // namespace norvessa
