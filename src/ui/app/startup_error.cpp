/*
 * Turns an exception that escapes the start-up step into a log file, a line on standard error and
 * exit status 1. run_startup_step installs startup_terminate as the terminate handler for the
 * duration of the step. That handler works out the error's type and message, takes the call trace
 * and passes all three to write_startup_error_log before it ends the process.
 */
#include "app/startup_error.h"

#include "app/fault_log.h"
#include "util/error.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cxxabi.h>
#include <execinfo.h>
#endif

namespace norvessa {

namespace {

// __cxa_demangle returns a malloc'ed buffer, or null on failure, when the raw name is used
// instead. The text is copied before the buffer is freed, and freeing null does nothing.
QString readable_type_name(const char *mangled)
{
#if defined(Q_OS_WIN)
    return QString::fromLatin1(mangled);
#else
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
#endif
}

// The call trace at this point, one frame a line, with C++ names made readable.
QString current_trace()
{
    QStringList lines;
#if defined(Q_OS_WIN)
    void *frames[62];
    // Skips one frame, this function's own; the other branch does the same by starting its loop at
    // 1.
    const USHORT count = ::CaptureStackBackTrace(1, 62, frames, nullptr);
    for (USHORT i = 0; i < count; ++i)
        lines.append(QStringLiteral("0x%1").arg(
            reinterpret_cast<quintptr>(frames[i]), 16, 16, QLatin1Char('0')));
#else
    void *frames[128];
    const int count = ::backtrace(frames, 128);
    char **symbols = ::backtrace_symbols(frames, count);
    for (int i = 1; i < count; ++i) {
        QString line = symbols ? QString::fromLocal8Bit(symbols[i]) : QString();
        // "binary(_ZN...+0x1c) [0x...]": demangle the part between "(" and "+".
        const qsizetype open = line.indexOf(u'(');
        const qsizetype plus = line.indexOf(u'+', open);
        // Needs at least one character between the two marks, so "app(+0x1c)" stays as it is,
        // while "app(_Z3foov+0x1c)" becomes "app(foo()+0x1c)".
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            line = line.left(open + 1) + readable_type_name(mangled.constData()) + line.mid(plus);
        }
        lines.append(line);
    }
    // The strings share one block with the array, so a single free releases them.
    std::free(symbols);
#endif
    return lines.join(u'\n');
}

std::terminate_handler previous_handler = nullptr;

[[noreturn]] void startup_terminate()
{
    QString kind = QStringLiteral("unknown error");
    QString message;
    // Null when terminate was called without an active exception; the kind then stays "unknown
    // error".
    if (const std::exception_ptr error = std::current_exception()) {
        // Rethrowing is how the handler gets at the typed object. The exception is caught again
        // right here, and the frames below this handler stay in place for the trace.
        try {
            std::rethrow_exception(error);
        } catch (const Error &e) {
            kind = readable_type_name(typeid(e).name());
            message = e.message();
        } catch (const std::exception &e) {
            kind = readable_type_name(typeid(e).name());
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
#if !defined(Q_OS_WIN)
            if (const std::type_info *type = abi::__cxa_current_exception_type())
                kind = readable_type_name(type->name());
#endif
        }
    }
    write_startup_error_log(kind, message, current_trace());
    std::fprintf(stderr, "Norvessa Preview could not open its window: %s: %s\n",
        kind.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers, which could fail in a half-started program,
    // and need not flush streams, hence the fflush before it.
    std::_Exit(1);
}

} // namespace

QString startup_error_log_path()
{
    return norvessa_state_folder() + QStringLiteral("/preview-startup-error.log");
}

bool write_startup_error_log(const QString &kind, const QString &message, const QString &trace)
{
    if (!QDir().mkpath(norvessa_state_folder()))
        return false;
    // QSaveFile writes to a temporary file and replaces the old log only in commit, which also
    // returns false if an earlier write failed.
    QSaveFile file(startup_error_log_path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Passing the three texts in one arg call keeps a "%2" inside the message from being taken for
    // a placeholder.
    const QString text = QStringLiteral("Norvessa Preview could not open its window.\n\n"
                                        "Kind: %1\nMessage: %2\n\nCall trace (most recent call "
                                        "first):\n%3\n")
                             .arg(kind, message, trace);
    file.write(text.toUtf8());
    return file.commit();
}

void run_startup_step(const std::function<void()> &step)
{
    // With no catch between the throw and here, the runtime calls terminate before it
    // unwinds anything, so the trace written above still shows where the error arose.
    previous_handler = std::set_terminate(startup_terminate);
    step();
    std::set_terminate(previous_handler);
}

} // namespace norvessa
