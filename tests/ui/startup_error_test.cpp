/*
 * Checks what a startup step leaves behind when it throws, when it succeeds and when its log has
 * nowhere to go. The failing step runs in a death test's child process, and the parent then reads
 * the log that child wrote. All tests share one log path, so the first two remove an old file
 * before they start and the last removes its own at the end.
 */
#include "app/fault_log.h"
#include "app/startup_error.h"
#include "qt_printers.h"
#include "util/error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace norvessa;

namespace {

// A file that cannot be opened reads as empty text, so a log that was never written fails the
// contains() checks.
QString read_text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Kept out of line so that the throw has a frame of its own for the trace to name.
[[gnu::noinline]] void failing_window_step()
{
    throw Error(QStringLiteral("The window could not be built."));
}

} // namespace

TEST(StartupErrorDeathTest, FailedWindowStepWritesTheLogAndExitsWithOne)
{
    // The forked child shares this process's state folder, so the parent can read the log.
    GTEST_FLAG_SET(death_test_style, "fast");
    QFile::remove(startup_error_log_path());
    // In its own thread the step has no enclosing catch (gtest wraps the statement in one).
    EXPECT_EXIT(std::thread([] { run_startup_step(failing_window_step); }).join(),
        ::testing::ExitedWithCode(1),
        "could not open its window: norvessa::Error: The window could not be built\\.");
    const QString log = read_text(startup_error_log_path());
    EXPECT_TRUE(log.contains(QStringLiteral("Kind: norvessa::Error\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Message: The window could not be built.\n")));
    // Written before unwinding: the trace still holds the function that threw.
    const auto start = reinterpret_cast<quintptr>(&failing_window_step);
    bool throw_site_found = false;
    // MultilineOption lets $ match at the end of each trace line, not just at the end of the log.
    static const QRegularExpression address(
        QStringLiteral(R"(\[0x([0-9a-f]+)\]$)"), QRegularExpression::MultilineOption);
    for (auto it = address.globalMatch(log); it.hasNext();) {
        const quintptr frame = it.next().captured(1).toULongLong(nullptr, 16);
        // A forked child keeps the parent's addresses, so the two can be compared. With the
        // function at 0x1000, frames from 0x1001 to 0x11ff count.
        throw_site_found |= frame > start && frame < start + 512;
    }
    EXPECT_TRUE(throw_site_found) << log.toStdString();
}

TEST(StartupError, StepThatSucceedsLeavesNoLog)
{
    QFile::remove(startup_error_log_path());
    bool ran = false;
    run_startup_step([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(QFile::exists(startup_error_log_path()));
}

TEST(StartupError, LogIsSkippedWhenTheStateFolderCannotBeMade)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    // No folder can be made beneath a plain file.
    qputenv("XDG_STATE_HOME", blocker.fileName().toUtf8());
    EXPECT_FALSE(write_startup_error_log(
        QStringLiteral("kind"), QStringLiteral("message"), QStringLiteral("trace")));
    // An empty value counts as unset.
    qputenv("XDG_STATE_HOME", "");
    EXPECT_TRUE(norvessa_state_folder().endsWith(QStringLiteral("/.local/state/Norvessa")));
    qputenv("XDG_STATE_HOME", old);
    // The %1 must reach the log as written, not be taken for a placeholder.
    EXPECT_TRUE(write_startup_error_log(
        QStringLiteral("kind"), QStringLiteral("message %1"), QStringLiteral("frame")));
    EXPECT_TRUE(
        read_text(startup_error_log_path()).contains(QStringLiteral("Message: message %1")));
    QFile::remove(startup_error_log_path());
}
