/*
 * Keeps one thread count, the machine's unless an override sets it, and sizes a single pool, made
 * on first use, from it.
 */
#include "util/parallel_tasks.h"

#include <QThread>
#include <QThreadPool>

namespace norvessa {

namespace {

constexpr int MOST_TASK_THREADS = 16;

std::atomic<int> threads_set { 0 }; // 0: as many as the machine gives

int machine_threads()
{
    static const int threads = std::clamp(QThread::idealThreadCount(), 1, MOST_TASK_THREADS);
    return threads;
}

} // namespace

int task_threads()
{
    const int set = threads_set.load(std::memory_order_relaxed);
    return set > 0 ? set : machine_threads();
}

QThreadPool *task_pool()
{
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        // One fewer because the caller of run_in_parallel works too: 8 threads give 7 here, while
        // 1 still gives 1 so that a started job can run.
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

TaskThreadsOverride::TaskThreadsOverride(int threads)
    : previous_(threads_set.load(std::memory_order_relaxed))
{
    // Stored before the pool is resized, since task_threads() reads it back; 0 or less becomes 1,
    // as 0 would mean no override.
    threads_set.store(std::max(1, threads), std::memory_order_relaxed);
    task_pool()->setMaxThreadCount(std::max(1, task_threads() - 1));
}

TaskThreadsOverride::~TaskThreadsOverride()
{
    // Puts back the earlier value, not 0, so nested overrides unwind in reverse order.
    threads_set.store(previous_, std::memory_order_relaxed);
    task_pool()->setMaxThreadCount(std::max(1, task_threads() - 1));
}

} // namespace norvessa
