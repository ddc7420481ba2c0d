// norvessa-preview's help, version and usage errors, from the real program as a subprocess.
#include "qt_printers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PreviewRun
{
    // Stays -1 for a run that crashed, which matches neither the 0 nor the 1 the tests expect.
    int exit_code = -1;
    QString out;
    QString err;
};

// `display`: whether the run gets a platform it can start on (offscreen) or none at all.
PreviewRun preview(const QStringList &args, bool display)
{
    // Declared before the process, so it is destroyed after it: the folder outlasts the program
    // using it, even when the wait below times out.
    QTemporaryDir home;
    // Starts empty and not as a copy of the test's own environment. The program sees only the
    // variables inserted here, so a DISPLAY set on the machine doesn't reach it.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Without DISPLAY the X11 platform cannot start: anything that needs it would fail.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
        display ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-preview"));
    p.setArguments(args);
    p.start();
    // False after 60 seconds, or at once if the program couldn't be started. An ASSERT can't be
    // used in a function that returns a value, so the failure is recorded and the run is still
    // returned.
    EXPECT_TRUE(p.waitForFinished(60000));
    PreviewRun r;
    // The exit code has meaning only after a normal exit.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(PreviewCli, HelpAndVersionPrintAndEndWithoutADisplay)
{
    struct Case
    {
        QStringList args;
        QString out_start;
    };
    const Case cases[] = {
        { { QStringLiteral("--help") },
            QStringLiteral("usage: norvessa-preview [options] [FILE]\n") },
        { { QStringLiteral("-h"), QStringLiteral("DEMO_1.xlsx") },
            QStringLiteral("usage: norvessa-preview") },
        { { QStringLiteral("--version") }, QStringLiteral("norvessa-preview 1.02p\n") },
        { { QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version") },
            QStringLiteral("norvessa-preview 1.02p\n") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Without a usable platform, status 0 shows that the answer was printed without needing
        // one.
        const PreviewRun run = preview(c.args, false);
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.out_start)) << run.out.toStdString();
        // The toolkit would report a platform it can't load on this stream, so it has to stay
        // empty.
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // The loop checks only how the output starts; this compares all of it, so nothing may follow
    // the version line.
    EXPECT_EQ(preview({ QStringLiteral("--version") }, false).out,
        QStringLiteral("norvessa-preview 1.02p\n"));
}

TEST(PreviewCli, MisuseEndsWithStatus1BeforeAnyWindow)
{
    // Qt's own options are taken out first: "-platform offscreen" is neither unknown nor a file.
    const QStringList cases[] = {
        { QStringLiteral("--bogus") },
        { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.csv"),
            QStringLiteral("b.csv") },
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // The platform can start here, so status 1 can't be put down to a missing display. In the
        // second case two files remain once "-platform offscreen" is removed.
        const PreviewRun run = preview(args, true);
        EXPECT_EQ(run.exit_code, 1);
        // Both the message and the usage text belong on the error stream, leaving standard output
        // empty for anything reading it through a pipe.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("norvessa-preview: ")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: norvessa-preview")))
            << run.err.toStdString();
    }
}
