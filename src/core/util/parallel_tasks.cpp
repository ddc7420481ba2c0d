/*
 * Creates one process-wide pool on first use and hands jobs to it.
 */
#include "util/parallel_tasks.h"

#include <QThread>
#include <QThreadPool>

namespace norvessa {

int task_threads()
{
    static const int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    return threads;
}

QThreadPool *task_pool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        // The caller counts as one thread: 8 leaves 7 here, and 1 still leaves one.
        p->setMaxThreadCount(std::max(1, task_threads() - 1));
        p->setStackSize(256 << 10);
        return p;
    }();
    return pool;
}

void start_on_task_pool(std::function<void()> job)
{
    task_pool()->start(std::move(job));
}

} // namespace norvessa
