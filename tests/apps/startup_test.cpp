// Start-up of the real program as a subprocess: its fault log, fatal-signal handler,
// environment defaults and settings scope.
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

const QString PROGRAM = QStringLiteral(NORVESSA_BIN_DIR "/norvessa-preview");

QString read_text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Polls until the condition holds; generous, because the suite may share a busy machine.
bool eventually(const std::function<bool()> &condition, int timeout_ms = 30000)
{
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

int thread_count(pid_t pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// One run of the program with a private home, settings store and state folder.
class ProgramRun
{
public:
    ProgramRun() { QDir().mkpath(home.path() + QStringLiteral("/config")); }
    ~ProgramRun()
    {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    QString config_dir() const { return home.path() + QStringLiteral("/config"); }
    QString state_dir() const { return home.path() + QStringLiteral("/state"); }
    QString fault_log() const { return state_dir() + QStringLiteral("/Norvessa/fault.log"); }
    QString store_file(const QString &app = QStringLiteral("Norvessa")) const
    {
        return config_dir() + QStringLiteral("/Norvessa/") + app + QStringLiteral(".conf");
    }
    QString error_output() const { return read_text(home.path() + QStringLiteral("/stderr.txt")); }

    // The folder the program sees as /tmp when started with a private /tmp.
    QString private_tmp() const { return home.path() + QStringLiteral("/tmp"); }

    // `overrides`: NAME=value to set, or NAME alone to leave the variable out. With
    // `own_tmp`, the program runs in a mount namespace of its own whose /tmp is private_tmp(),
    // so what it writes to /tmp stays out of the machine's /tmp, which others share.
    void start(const QStringList &overrides = {}, bool own_tmp = false)
    {
        QMap<QString, QString> env = {
            { "PATH", qEnvironmentVariable("PATH") },
            { "HOME", home.path() },
            { "XDG_CONFIG_HOME", config_dir() },
            { "XDG_STATE_HOME", state_dir() },
            { "XDG_RUNTIME_DIR", home.path() },
            { "QT_QPA_PLATFORM", "offscreen" },
        };
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS"));
        for (const QString &entry : overrides) {
            const qsizetype eq = entry.indexOf(u'=');
            if (eq < 0)
                env.remove(entry);
            else
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        std::vector<QByteArray> texts;
        for (auto it = env.begin(); it != env.end(); ++it)
            texts.push_back((it.key() + u'=' + it.value()).toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        const QByteArray program = PROGRAM.toLocal8Bit();
        const QByteArray output = (home.path() + QStringLiteral("/stderr.txt")).toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(
            &actions, 2, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<QByteArray> args { program };
        if (own_tmp) {
            // unshare(1) and a shell that mounts the folder on /tmp, then becomes the program
            // (same process, so pid() is the program's). What the run needs from the real
            // /tmp (its home, the build holding the program) is mounted again at the same
            // path inside the new one. Without root, a user namespace grants the mounts.
            ASSERT_TRUE(QDir().mkpath(private_tmp()));
            QStringList kept; // entries of /tmp to keep visible
            for (const QString &path : { home.path(), QFileInfo(PROGRAM).absolutePath() }) {
                const QString real = QFileInfo(path).canonicalFilePath();
                if (real.startsWith(QStringLiteral("/tmp/"))) {
                    const QString entry = real.mid(5).section(u'/', 0, 0);
                    if (!kept.contains(entry))
                        kept << entry;
                }
            }
            args = { "/usr/bin/unshare" };
            if (::geteuid() != 0)
                args.push_back("--map-root-user");
            args.insert(args.end(),
                { "--mount", "/bin/sh", "-c",
                    "set -e; private=$0; program=$1; shift; for entry in \"$@\"; do "
                    "mkdir -p \"$private/$entry\"; mount --bind \"/tmp/$entry\" "
                    "\"$private/$entry\"; done; mount --rbind \"$private\" /tmp; "
                    "exec \"$program\"",
                    private_tmp().toLocal8Bit(), program });
            for (const QString &entry : kept)
                args.push_back(entry.toLocal8Bit());
        }
        std::vector<char *> argv;
        for (QByteArray &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The window is up once the start-up has written the language back to the store.
    bool wait_until_up(const QString &store)
    {
        const bool up = eventually([&] {
            return read_text(store).contains(QStringLiteral("language=English")) || !alive();
        });
        QThread::msleep(500); // let the toolkit's own threads settle
        return up && alive();
    }

    bool alive()
    {
        if (finished_)
            return false;
        const pid_t result = ::waitpid(pid_, &status_, WNOHANG);
        if (result == pid_)
            finished_ = true;
        return !finished_;
    }

    // Waits for the end of the process and returns its wait status.
    int wait_for_end()
    {
        EXPECT_TRUE(eventually([&] { return !alive(); }, 60000)) << "the program did not end";
        return status_;
    }

    pid_t pid() const { return pid_; }

    QTemporaryDir home;

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool finished_ = false;
};

// Checks that the log holds one stack for every thread the process had.
void expect_stacks_of_every_thread(const QString &log, int threads)
{
    EXPECT_EQ(int(log.count(QRegularExpression(
                  QStringLiteral("^Thread \\d+"), QRegularExpression::MultilineOption))),
        threads)
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Stacks written: %1 of %1 threads.").arg(threads)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ended by SIGSEGV")));
    // The main thread sits in the event loop, and its frames carry names.
    EXPECT_TRUE(log.contains(QStringLiteral("(main+"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("QCoreApplication4exec")));
}

} // namespace

TEST(Startup, FaultLogIsEmptyWhileRunningAndHoldsEveryThreadAfterSegv)
{
    ProgramRun run;
    run.start();
    ASSERT_TRUE(run.wait_until_up(run.store_file())) << run.error_output().toStdString();
    ASSERT_TRUE(QFile::exists(run.fault_log()));
    EXPECT_EQ(QFileInfo(run.fault_log()).size(), 0);

    const int threads = thread_count(run.pid());
    ASSERT_GE(threads, 1);
    ::kill(run.pid(), SIGSEGV);
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    expect_stacks_of_every_thread(read_text(run.fault_log()), threads);
}

TEST(Startup, FaultLogFallsBackToTmpWhenTheStateFolderCannotBeMade)
{
    // The fallback is a fixed name in /tmp; the program gets a /tmp of its own, so the test
    // never truncates or removes a log that someone else on the machine may be writing.
    ProgramRun run;
    const QString fallback = run.private_tmp() + QStringLiteral("/norvessa_fault.log");
    ASSERT_TRUE(QDir().mkpath(run.private_tmp()));
    {
        QFile stale(fallback);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("left from an earlier run\n");
    }
    const QString blocker = run.home.path() + QStringLiteral("/plain-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    run.start({ QStringLiteral("XDG_STATE_HOME=") + blocker }, true);
    ASSERT_TRUE(run.wait_until_up(run.store_file())) << run.error_output().toStdString();
    EXPECT_EQ(QFileInfo(fallback).size(), 0); // truncated at start

    const int threads = thread_count(run.pid());
    ::kill(run.pid(), SIGSEGV);
    const int status = run.wait_for_end();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    expect_stacks_of_every_thread(read_text(fallback), threads);
}

TEST(Startup, EmptyStateHomeMeansLocalStateInTheHomeFolder)
{
    ProgramRun run;
    run.start({ QStringLiteral("XDG_STATE_HOME=") });
    ASSERT_TRUE(run.wait_until_up(run.store_file())) << run.error_output().toStdString();
    EXPECT_TRUE(
        QFile::exists(run.home.path() + QStringLiteral("/.local/state/Norvessa/fault.log")));
    ::kill(run.pid(), SIGTERM);
    run.wait_for_end();
}

TEST(Startup, CorruptOrHandEditedStoreNeverStopsTheStart)
{
    ProgramRun run;
    QDir().mkpath(run.config_dir() + QStringLiteral("/Norvessa"));
    {
        QFile store(run.store_file());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        QByteArray garbage;
        for (int i = 0; i < 3000; ++i)
            garbage.append(static_cast<char>((i * 40503 + 7) % 256));
        store.write(garbage);
        store.write("\n[appearance]\ntext_size=abc\ndisplay_scale=1.5\ntheme=purple\n"
                    "[demo]\nfont_scale=huge\nappearance_theme=3\n");
    }
    run.start();
    ASSERT_TRUE(run.wait_until_up(run.store_file())) << run.error_output().toStdString();
    // The start wrote the recognised theme back over the unusable one.
    EXPECT_TRUE(read_text(run.store_file()).contains(QStringLiteral("theme=Aqua")));
    ::kill(run.pid(), SIGTERM);
    run.wait_for_end();
}

TEST(Startup, QaModeKeepsAStoreOfItsOwn)
{
    ProgramRun run;
    run.start({ QStringLiteral("NORVESSA_QA_MODE=1") });
    ASSERT_TRUE(run.wait_until_up(run.store_file(QStringLiteral("Norvessa QA"))))
        << run.error_output().toStdString();
    EXPECT_FALSE(QFile::exists(run.store_file()));
    ::kill(run.pid(), SIGTERM);
    run.wait_for_end();
}

TEST(Startup, PlatformDefaultsToX11UnlessTheUserChoseOne)
{
    struct Case
    {
        QStringList overrides;
        const char *plugin;
    };
    // No display exists for either plugin here, so each start fails, naming its plugin.
    const Case cases[] = {
        { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY") }, "\"xcb\"" },
        { { QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("DISPLAY") }, "\"wayland\"" },
    };
    for (const Case &c : cases) {
        ProgramRun run;
        run.start(c.overrides);
        const int status = run.wait_for_end();
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(run.error_output().contains(QString::fromLatin1(c.plugin)))
            << run.error_output().toStdString();
    }
}
