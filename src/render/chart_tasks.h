#pragma once

// Independent pieces of a drawing's arithmetic spread over Qt's global thread pool while the
// caller waits and takes a share. Starting threads of our own for each drawing cost more than
// the work they shared out; the pool's threads are already there.

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace norvessa {

namespace chart_tasks_detail {

// The tasks of one call, handed out one at a time to whichever thread asks next. Helpers that
// start after every task is taken find none left and touch nothing else.
struct TaskQueue
{
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    int count = 0;
};

} // namespace chart_tasks_detail

// Runs task(0) … task(count − 1) on at most `threads` threads, the caller's included, and
// returns when all are done. Tasks must not depend on one another; the first failure of any
// task is passed on once all are done (the others still run).
template <class Task> void run_chart_tasks(int count, int threads, const Task &task)
{
    using chart_tasks_detail::TaskQueue;
    if (count <= 0)
        return;
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto queue = std::make_shared<TaskQueue>();
    queue->count = count;
    const auto work = [&, queue = queue.get()] {
        for (int i = queue->next++; i < queue->count; i = queue->next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failure_mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            if (++queue->done == queue->count)
                queue->done.notify_all();
        }
    };
    const int helpers = std::min(threads, count) - 1;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int i = 0; i < helpers; ++i) {
        // A helper holds the queue, not the task: it reaches the task only through an index
        // it took, and the caller waits for every taken index below.
        pool->start([queue, work] {
            if (queue->next.load() < queue->count)
                work();
        });
    }
    work();
    for (int done = queue->done.load(); done < queue->count; done = queue->done.load())
        queue->done.wait(done);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace norvessa
