/*
 * Writes the stacks of the process's threads to a log when a fatal signal arrives.
 * install_fault_log opens the log first and only then installs the handlers, which reach it
 * through the shared log_fd. Outside Windows, the failing thread writes its own stack, then
 * signals the others one by one and waits for each through dump_answered. On Windows it suspends
 * each other thread in turn and reads its instruction address. Afterwards the default handling of
 * the failure takes over.
 */
#include "app/fault_log.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace norvessa {

QString norvessa_state_folder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // cleanPath folds the double slash that a base ending in "/" would leave.
    return QDir::cleanPath(base + QStringLiteral("/Norvessa"));
}

#if !defined(Q_OS_WIN)

namespace {

// Everything the handlers touch is set up before they can run, and they only call
// async-signal-safe functions: write, backtrace (warmed up), getdents64, tgkill, nanosleep.
int log_fd = STDERR_FILENO;
// Set at run time in install_handlers, since SIGRTMIN need not be a compile-time constant.
int dump_signal = 0;
// The handshake between the thread that writes the log and the one asked for its stack: 0 while
// waiting, 1 once the stack is written.
std::atomic<int> dump_answered { 0 };
std::atomic<int> fatal_entered { 0 };
// Static memory for the handler's stack, so that it can still run when the thread's own stack has
// overflowed.
alignas(16) char alternate_stack[128 * 1024];

constexpr int FATAL_SIGNALS[] = { SIGSEGV, SIGFPE, SIGABRT, SIGBUS, SIGILL };

const char *signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGFPE:
        return "SIGFPE (floating-point exception)";
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    default:
        return "fatal signal";
    }
}

// write may take only part of the text, so the loop goes on from where it stopped. An interrupted
// call is repeated; on another error the rest of the text is dropped, as a handler has nowhere to
// report it.
void put(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(log_fd, text, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Builds the digits from the end of the buffer backwards, without printf, which is not
// async-signal-safe. The longest 64-bit value takes 20 characters with its sign, plus the
// terminator, so 24 bytes are enough.
void put_number(long value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    *--p = '\0';
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest long, whose positive counterpart does not
    // fit in a long.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : value;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    put(p);
}

long current_tid()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

void put_own_stack()
{
    void *frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, log_fd);
}

void put_thread_heading(long tid, const char *note)
{
    put("\nThread ");
    put_number(tid);
    // On Linux the main thread's id equals the process id.
    if (tid == static_cast<long>(::getpid()))
        put(" (main)");
    put(note);
    put(":\n");
}

void dump_handler(int, siginfo_t *, void *)
{
    // The signal can land between a failed call and the interrupted code's look at errno, so the
    // value is put back before that code resumes.
    const int saved_errno = errno;
    put_thread_heading(current_tid(), "");
    put_own_stack();
    // Set last: the waiting thread moves on as soon as it sees this, and an earlier store would
    // let two stacks mix in the log.
    dump_answered.store(1);
    errno = saved_errno;
}

void pause_briefly()
{
    timespec pause { 0, 1000000 }; // 1 ms
    ::nanosleep(&pause, nullptr);
}

// Asks one other thread for its stack and waits (up to two seconds) until it has written it,
// so the stacks follow one another in the log instead of interleaving.
bool dump_other_thread(long tid)
{
    // Cleared before the signal goes out; clearing it afterwards could wipe out a quick answer and
    // cost the full wait.
    dump_answered.store(0);
    // Fails, for example, when the thread has ended since the folder was read.
    if (::syscall(SYS_tgkill, static_cast<long>(::getpid()), tid, dump_signal) != 0)
        return false;
    for (int waited = 0; waited < 2000; ++waited) {
        if (dump_answered.load())
            return true;
        pause_briefly();
    }
    return false;
}

// The record layout that getdents64 fills in. Records vary in length: d_name marks where the
// zero-terminated name begins, and d_reclen leads to the next record.
struct LinuxDirent64
{
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Returns -1 for an empty name or one with a non-digit, which sorts out the "." and ".." entries.
// "472" builds up as 4, 47, 472.
long parse_tid(const char *name)
{
    long value = 0;
    if (*name == '\0')
        return -1;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return -1;
        value = value * 10 + (*name - '0');
    }
    return value;
}

// Walks /proc/self/task without opendir (which allocates) and dumps every other thread.
int dump_other_threads(long self, int *answered)
{
    const int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    int seen = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        const long bytes = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        // Zero means the end of the folder, a negative value an error; either way the threads
        // dumped so far count.
        if (bytes <= 0)
            break;
        for (long offset = 0; offset < bytes;) {
            const auto *entry = reinterpret_cast<const LinuxDirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const long tid = parse_tid(entry->d_name);
            if (tid <= 0 || tid == self)
                continue;
            ++seen;
            if (dump_other_thread(tid)) {
                ++*answered;
            } else {
                // The heading is still written, so the log shows that the thread existed; it
                // counts as seen but not as answered.
                put_thread_heading(tid, " (gave no stack)");
            }
        }
    }
    ::close(dir);
    return seen;
}

void fatal_handler(int sig, siginfo_t *, void *)
{
    // exchange lets exactly one thread through. The others loop because pause returns after a
    // handled signal, such as the request for their stack, which they can still answer here.
    if (fatal_entered.exchange(1) != 0) {
        // Another thread is already writing the log; it ends the process.
        for (;;)
            ::pause();
    }
    const long self = current_tid();
    put("Norvessa Preview ended by ");
    put(signal_name(sig));
    put(" in thread ");
    put_number(self);
    put(".\n");
    put_thread_heading(self, " (received the signal)");
    put_own_stack();
    int answered = 0;
    const int others = dump_other_threads(self, &answered);
    put("\nStacks written: ");
    // The added one is this thread, which dump_other_threads leaves out: 5 others with 4 answers
    // gives "5 of 6".
    put_number(answered + 1);
    put(" of ");
    put_number(others + 1);
    put(" threads.\n");
    ::fsync(log_fd);

    // Die of the same signal, with the default action, so the parent sees the real cause.
    struct sigaction dfl
    {
    };
    // The default action must be in place before the signal is unblocked and sent again, or this
    // handler would be entered a second time and park in the pause loop.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its own handler runs, so without this the one sent below would
    // stay pending. The _exit after it is the last resort, with 139 for signal 11.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::syscall(SYS_tgkill, static_cast<long>(::getpid()), self, sig);
    ::raise(sig);
    ::_exit(128 + sig);
}

void install_handlers()
{
    // backtrace() loads libgcc on first use; do that now, outside any signal handler.
    void *warm[4];
    ::backtrace(warm, 4);

    // An alternate stack belongs to the thread that sets it, here the one calling
    // install_fault_log.
    stack_t stack {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);

    dump_signal = SIGRTMIN + 4;
    struct sigaction dump
    {
    };
    dump.sa_sigaction = dump_handler;
    // SA_RESTART lets many blocking calls of the interrupted thread carry on instead of failing
    // with EINTR.
    dump.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&dump.sa_mask);
    ::sigaction(dump_signal, &dump, nullptr);

    struct sigaction fatal
    {
    };
    fatal.sa_sigaction = fatal_handler;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Blocks the whole set during the handler, so a second fault inside it ends the process at
    // once instead of entering the handler again.
    sigemptyset(&fatal.sa_mask);
    for (int sig : FATAL_SIGNALS)
        sigaddset(&fatal.sa_mask, sig);
    for (int sig : FATAL_SIGNALS)
        ::sigaction(sig, &fatal, nullptr);
}

} // namespace

QString install_fault_log()
{
    QString path = norvessa_state_folder() + QStringLiteral("/fault.log");
    if (!QDir().mkpath(norvessa_state_folder()))
        path = QStringLiteral("/tmp/norvessa_fault.log");
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // log_fd gets its final value before the handlers are installed, so they do not see it change.
    if (fd >= 0) {
        log_fd = fd;
    } else {
        log_fd = STDERR_FILENO;
        path.clear();
    }
    install_handlers();
    return path;
}

#endif

#if defined(Q_OS_WIN)

namespace {

// Windows: the crashing thread's return addresses, then the instruction address of every
// other thread of the process, suspended for the moment it takes to read it.
int log_fd = 2;

void put(const char *text)
{
    ::_write(log_fd, text, static_cast<unsigned>(std::strlen(text)));
}

void put_hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx\n", value);
    put(text);
}

// Writes the calling thread's frames first, so they are in the log even if listing the other
// threads fails.
void put_all_threads(const char *cause)
{
    put("Norvessa Preview ended by ");
    put(cause);
    put(".\n\nThread (received the signal):\n");
    void *frames[62];
    const USHORT count = ::CaptureStackBackTrace(0, 62, frames, nullptr);
    for (USHORT i = 0; i < count; ++i)
        put_hex(reinterpret_cast<unsigned long long>(frames[i]));
    const DWORD self = ::GetCurrentThreadId();
    const DWORD process = ::GetCurrentProcessId();
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry {};
    // Thread32First fails unless the structure's size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL ok = ::Thread32First(snapshot, &entry); ok; ok = ::Thread32Next(snapshot, &entry)) {
        // The snapshot covers the threads of the whole system, hence the process check. The
        // current thread is left out because suspending itself would stop the dump.
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
            continue;
        char heading[64];
        std::snprintf(heading, sizeof heading, "\nThread %lu:\n", entry.th32ThreadID);
        put(heading);
        HANDLE thread
            = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        if (::SuspendThread(thread) != static_cast<DWORD>(-1)) {
            CONTEXT context {};
            // Asks only for the control registers, which include the instruction pointer.
            context.ContextFlags = CONTEXT_CONTROL;
            if (::GetThreadContext(thread, &context)) {
#if defined(_M_X64)
                put_hex(context.Rip);
#elif defined(_M_ARM64)
                put_hex(context.Pc);
#endif
            }
            ::ResumeThread(thread);
        }
        ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
}

void fatal_signal(int sig)
{
    put_all_threads(sig == SIGSEGV ? "SIGSEGV"
            : sig == SIGFPE        ? "SIGFPE"
            : sig == SIGABRT       ? "SIGABRT"
                                   : "SIGILL");
    // The default action goes in before raise, so the repeated signal ends the process instead of
    // coming back here.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

LONG WINAPI unhandled_exception(EXCEPTION_POINTERS *)
{
    put_all_threads("an unhandled structured exception");
    // Passes the exception on, so the system's usual handling still takes place after the log is
    // written.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

QString install_fault_log()
{
    QString path = norvessa_state_folder() + QStringLiteral("/fault.log");
    if (!QDir().mkpath(norvessa_state_folder()))
        path = QStringLiteral("/tmp/norvessa_fault.log");
    const int fd = ::_wopen(reinterpret_cast<const wchar_t *>(path.utf16()),
        _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
    if (fd >= 0) {
        log_fd = fd;
    } else {
        path.clear();
    }
    for (int sig : { SIGSEGV, SIGFPE, SIGABRT, SIGILL })
        std::signal(sig, fatal_signal);
    ::SetUnhandledExceptionFilter(unhandled_exception);
    return path;
}

#endif

} // namespace norvessa
