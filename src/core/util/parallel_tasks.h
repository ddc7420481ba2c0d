#pragma once

// The one pool of threads that every piece of work spread over cores runs on: the readers, the
// numeric steps, the charts' drawing and the window's row copies.

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

namespace norvessa {

// The threads work is spread over, the caller's included: the machine's cores, at most sixteen.
// The chart redraws and Continue still gained from eight threads to fifteen (all the cores
// measured); past sixteen nothing was measured, and each thread costs stack and a malloc arena.
int task_threads();
// task_threads() − 1 threads with small stacks.
QThreadPool *task_pool();
void start_on_task_pool(std::function<void()> job);

// Sets task_threads() (and the pool to match) for as long as it lives, so that a test can run
// the same work at several thread counts. Made and dropped on one thread, while no work runs.
class TaskThreadsOverride
{
public:
    explicit TaskThreadsOverride(int threads);
    ~TaskThreadsOverride();
    TaskThreadsOverride(const TaskThreadsOverride &) = delete;
    TaskThreadsOverride &operator=(const TaskThreadsOverride &) = delete;

private:
    int previous_;
};

// Runs work(0) … work(count − 1) on this thread and on idle threads of the pool, returning
// when every one is done. The caller takes every index no helper has started, so a busy pool
// costs only the speed-up, and a call from a pool thread cannot wait on itself. Each index runs
// exactly once; what work(i) does with it decides whether the result depends on the number of
// threads (the callers here keep it from doing so). A failure of any index (an allocation, say)
// is passed on once all are done. `most_threads` (0: all of task_threads()) bounds the threads
// for work that gets slower past a few, as reading that is bound by memory does.
template <typename Work> void run_in_parallel(int count, int most_threads, const Work &work)
{
    if (count <= 0)
        return;
    const int threads = most_threads > 0 ? std::min(most_threads, task_threads()) : task_threads();
    if (count == 1 || threads == 1) {
        std::exception_ptr failure;
        for (int i = 0; i < count; ++i) {
            try {
                work(i);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    struct Shared
    {
        std::atomic<int> next { 0 };
        std::atomic<int> done { 0 };
        const Work *work = nullptr;
        int count = 0;
        std::mutex failure_mutex;
        std::exception_ptr failure;
    };
    const auto shared = std::make_shared<Shared>();
    shared->work = &work;
    shared->count = count;
    // A helper holds the counters, not the work: it reaches the work only through an index it
    // took, and the caller waits below for every taken index.
    const auto drain = [](Shared &s) {
        for (int i; (i = s.next.fetch_add(1, std::memory_order_relaxed)) < s.count;) {
            try {
                (*s.work)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(s.failure_mutex);
                if (!s.failure)
                    s.failure = std::current_exception();
            }
            if (s.done.fetch_add(1, std::memory_order_acq_rel) + 1 == s.count)
                s.done.notify_all();
        }
    };
    const int helpers = std::min(count, threads) - 1;
    for (int h = 0; h < helpers; ++h)
        start_on_task_pool([shared, drain] {
            if (shared->next.load(std::memory_order_relaxed) < shared->count)
                drain(*shared);
        });
    drain(*shared);
    for (int d; (d = shared->done.load(std::memory_order_acquire)) < count;)
        shared->done.wait(d, std::memory_order_acquire);
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

template <typename Work> void run_in_parallel(int count, const Work &work)
{
    run_in_parallel(count, 0, work);
}

} // namespace norvessa
