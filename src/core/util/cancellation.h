#pragma once

#include <atomic>

namespace norvessa {

// A read the user may stop. The thread that reads names a flag for as long as a scope lives;
// the readers look at it between the pieces of a file they take in (a window of a CSV file, a
// piece of a workbook part), so a read ends soon after the flag is set, with ReadCancelled.
// Threads without a scope are never stopped.
struct ReadCancelled
{
};

class CancellationScope
{
public:
    explicit CancellationScope(const std::atomic<bool> &cancelled);
    ~CancellationScope();
    CancellationScope(const CancellationScope &) = delete;
    CancellationScope &operator=(const CancellationScope &) = delete;

private:
    const std::atomic<bool> *previous_;
};

// Throws ReadCancelled when this thread's read has been asked to stop.
void stop_if_cancelled();

} // namespace norvessa
