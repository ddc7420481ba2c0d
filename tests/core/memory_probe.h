#pragma once

// Runs a piece of work in a child process whose address space may grow only so far, and
// reports what it said and how much resident memory it took at its peak. A read that would
// reserve or fill gigabytes then fails inside the child (or is killed) instead of taking the
// test machine down, and the test sees which.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norvessa::testing {

// AddressSanitizer reserves terabytes of address space for its shadow, so under it no limit
// can be set, and its quarantine keeps freed memory resident: only the outcome counts there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MEMORY_IS_MEASURED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool MEMORY_IS_MEASURED = false;
#else
inline constexpr bool MEMORY_IS_MEASURED = true;
#endif
#else
inline constexpr bool MEMORY_IS_MEASURED = true;
#endif

// A block that the main heap cannot give falls back to the arena of another thread, whose
// address space a child inherits already reserved, out of the limit's sight. Readers that
// share work among threads would create such arenas in the test process; one arena for the
// whole process keeps every block in view. Set before main(), so before any thread starts.
inline const bool SINGLE_MALLOC_ARENA = MEMORY_IS_MEASURED && ::mallopt(M_ARENA_MAX, 1) == 1;

struct ChildOutcome
{
    std::string said; // what the work returned, or how the child ended
    std::int64_t peak_growth_mib = -1; // resident memory at the peak beyond the start
};

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM", "VmSize"), or -1.
inline std::int64_t status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLongLong();
    return -1;
}

// The heap a child inherits holds the blocks its parent freed; a block could grow into them
// without taking new address space, out of the limit's sight. This takes them up for good
// (the child ends after its work), largest first, until a block needs the heap to grow.
inline void fill_heap_holes()
{
    // AddressSanitizer's allocator never grows the heap, so this would allocate without end;
    // no limit is set under it anyway.
    if (!MEMORY_IS_MEASURED)
        return;
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20); // every block from the heap while filling
    for (size_t piece = size_t(64) << 20; piece >= 1024; piece /= 2) {
        for (;;) {
            void *const top = ::sbrk(0);
            void *block = std::malloc(piece);
            if (block == nullptr)
                break;
            if (::sbrk(0) != top) {
                std::free(block); // no hole that large is left
                break;
            }
        }
    }
}

// `work` runs in a fork whose address space may grow by `budget_mib` beyond what it holds at
// the start. What it returns (or the what() of an exception it lets out) comes back as `said`.
inline ChildOutcome run_in_child(std::int64_t budget_mib, const std::function<std::string()> &work)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return { "no pipe" };
    const pid_t child = ::fork();
    if (child < 0)
        return { "no fork" };
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (MEMORY_IS_MEASURED) {
            fill_heap_holes();
            // Blocks of any size come from fresh mappings, which the limit counts.
            ::mallopt(M_MMAP_THRESHOLD, 64 << 10);
            ::malloc_trim(0);
        }
        // The peak resident size starts from here.
        if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
            clear.write("5");
        const std::int64_t start = status_kib("VmRSS");
        rlimit previous {};
        ::getrlimit(RLIMIT_AS, &previous);
        if (MEMORY_IS_MEASURED) {
            rlimit limited = previous;
            limited.rlim_cur = rlim_t(status_kib("VmSize") + budget_mib * 1024) * 1024;
            ::setrlimit(RLIMIT_AS, &limited);
        }
        std::string said;
        try {
            said = work();
        } catch (const std::exception &e) {
            said = std::string("exception: ") + e.what();
        } catch (...) {
            said = "an unknown exception";
        }
        ::setrlimit(RLIMIT_AS, &previous);
        const std::string report
            = std::to_string((status_kib("VmHWM") - start) / 1024) + "\n" + said;
        const char *p = report.data();
        for (size_t left = report.size(); left > 0;) {
            const ssize_t n = ::write(pipe_ends[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return { "killed by signal " + std::to_string(WTERMSIG(status)) };
    const size_t line = report.find('\n');
    if (!WIFEXITED(status) || line == std::string::npos)
        return { "ended without a report" };
    ChildOutcome outcome;
    outcome.peak_growth_mib = std::stoll(report.substr(0, line));
    outcome.said = report.substr(line + 1);
    return outcome;
}

} // namespace norvessa::testing
