// norvessa-preview's own command line: what it asks for, and the file it names opening in a
// real window as a dropped file would.
#include "command_line.h"
#include "qt_printers.h"
#include "window/demo_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvessa;
using Action = PreviewCommandLine::Action;

namespace {

// Runs the body with the working folder set to `folder`, and restores it.
template <typename Body> void in_folder(const QString &folder, Body body)
{
    // The working folder belongs to the whole process, so it is noted here and put back for the
    // tests that follow.
    const QString previous = QDir::currentPath();
    // If the folder can't be entered, this ASSERT returns from in_folder before the body runs, and
    // the calling test goes on already marked as failed.
    ASSERT_TRUE(QDir::setCurrent(folder));
    // An ASSERT that fails inside the body returns only from the body, so the line below still
    // restores the folder.
    body();
    QDir::setCurrent(previous);
}

} // namespace

TEST(PreviewCommandLine, ReadsOneFileHelpVersionAndRefusesTheRest)
{
    QTemporaryDir dir;
    // The current path comes back with symbolic links resolved. A temporary folder reached through
    // a link would otherwise give expected paths that differ in text from the parsed ones.
    const QString here = QDir(dir.path()).canonicalPath();
    struct Case
    {
        QStringList args;
        Action action;
        QString file; // expected absolute path for Run; a part of the message for UsageError
    };
    // None of the named files is created, so these rows test text handling alone:
    // "sub/../scan.sam" becomes "/scan.sam" under the folder though "sub" doesn't exist, and "%20"
    // in the file URL becomes a space. After "--", a leading dash no longer marks an option. Files
    // on both sides of "--" count together, hence "got 2" for a.csv and b.csv.
    const Case cases[] = {
        { {}, Action::Run, {} },
        { { QStringLiteral("DEMO_1.xlsx") }, Action::Run, here + QStringLiteral("/DEMO_1.xlsx") },
        { { QStringLiteral("sub/../scan.sam") }, Action::Run, here + QStringLiteral("/scan.sam") },
        { { QStringLiteral("/data/a b.csv") }, Action::Run, QStringLiteral("/data/a b.csv") },
        { { QStringLiteral("file:///data/a%20b.csv") }, Action::Run,
            QStringLiteral("/data/a b.csv") },
        { { QStringLiteral("--"), QStringLiteral("-odd.csv") }, Action::Run,
            here + QStringLiteral("/-odd.csv") },
        { { QStringLiteral("--"), QStringLiteral("--help") }, Action::Run,
            here + QStringLiteral("/--help") },
        // Help and version win over everything else, Qt's options included.
        { { QStringLiteral("a.csv"), QStringLiteral("--help") }, Action::Help, {} },
        { { QStringLiteral("-h"), QStringLiteral("--bogus") }, Action::Help, {} },
        { { QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version") },
            Action::Version, {} },
        { { QStringLiteral("--bogus"), QStringLiteral("a.csv") }, Action::UsageError,
            QStringLiteral("unknown option --bogus") },
        { { QStringLiteral("a.csv"), QStringLiteral("b.csv") }, Action::UsageError,
            QStringLiteral("one file at a time (got 2)") },
        { { QStringLiteral("a.csv"), QStringLiteral("--"), QStringLiteral("b.csv") },
            Action::UsageError, QStringLiteral("one file at a time (got 2)") },
        { { QString() }, Action::UsageError, QStringLiteral("the file name is empty") },
    };
    in_folder(here, [&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.args.join(u' ').toStdString());
            // The parser takes the full argument list, program name first, while the rows hold
            // only what follows it.
            const PreviewCommandLine result = parse_preview_command_line(
                QStringList { QStringLiteral("norvessa-preview") } + c.args);
            EXPECT_EQ(result.action, c.action);
            if (c.action == Action::Run) {
                EXPECT_EQ(result.file.value_or(QString()), c.file);
                // The comparison above can't tell a missing file from an empty name, since both
                // read as an empty string. The row without arguments must yield no value at all.
                EXPECT_EQ(result.file.has_value(), !c.file.isEmpty());
            }
            if (c.action == Action::UsageError) {
                EXPECT_EQ(result.error, c.file);
            }
        }
    });
}

TEST(PreviewCommandLine, TheNamedFileOpensOnTheSelectionOrTheErrorPage)
{
    QTemporaryDir dir;
    const QString demo = QStringLiteral(NORVESSA_BIN_DIR "/resources/demo-data/DEMO_1.xlsx");
    ASSERT_TRUE(QFile::copy(demo, dir.filePath(QStringLiteral("rocks.xlsx"))));
    // A folder that exists under a data file's name: neither the name nor its existence may be
    // enough to open it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a spectral table\n");
    // Closing flushes the buffered text, so the window reads the full line and not an empty file.
    notes.close();

    struct Case
    {
        QString arg;
        int page;
    };
    const Case cases[] = {
        { QStringLiteral("rocks.xlsx"), DemoWindow::SELECT },
        { QStringLiteral("missing.csv"), DemoWindow::ERROR },
        { QStringLiteral("folder.csv"), DemoWindow::ERROR },
        { QStringLiteral("notes.txt"), DemoWindow::ERROR },
    };
    in_folder(dir.path(), [&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.arg.toStdString());
            const PreviewCommandLine command_line
                = parse_preview_command_line({ QStringLiteral("norvessa-preview"), c.arg });
            // The value is dereferenced below, so a missing one must end the loop here.
            ASSERT_TRUE(command_line.file);
            // Each case gets a new window, so a page left by the case before can't satisfy the
            // check.
            DemoWindow window;
            window.show();
            window.open_input(*command_line.file);
            EXPECT_EQ(window.current_page(), c.page);
            if (c.page == DemoWindow::ERROR) {
                // The parser returns an absolute path, yet the label must show the bare name, such
                // as "missing.csv".
                EXPECT_EQ(window.error_file_label->text(), c.arg);
            }
        }
    });
}
