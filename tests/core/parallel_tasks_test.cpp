#include "util/parallel_tasks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace norvessa {
namespace {

// Every index runs exactly once, whatever the count against the threads.
TEST(ParallelTasks, EveryIndexRunsOnce)
{
    for (const int count : { 0, 1, 2, 7, 64, 1000 }) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        run_in_parallel(count, [&](int i) { ++runs[size_t(i)]; });
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(runs[size_t(i)].load(), 1) << "index " << i << " of " << count;
    }
}

// A failing index stops nothing else, and the failure reaches the caller only after every index
// has run: nothing is left touching the caller's data once the call returns. The same on one
// thread, where the caller runs them all itself.
TEST(ParallelTasks, AFailureIsPassedOnOnceAllHaveRun)
{
    const int all = task_threads();
    for (const int threads : { 1, 2, all }) {
        const TaskThreadsOverride on(threads);
        EXPECT_EQ(task_threads(), threads);
        constexpr int count = 200;
        std::vector<std::atomic<int>> runs(count);
        const auto work = [&](int i) {
            if (i % 50 == 7)
                throw std::runtime_error("index " + std::to_string(i));
            std::this_thread::yield();
            ++runs[size_t(i)];
        };
        EXPECT_THROW(run_in_parallel(count, work), std::runtime_error);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), i % 50 == 7 ? 0 : 1) << "index " << i << " on " << threads;
    }
    EXPECT_EQ(task_threads(), all);
}

} // namespace
} // namespace norvessa
