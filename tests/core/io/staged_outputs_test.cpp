#include "io/staged_outputs.h"

#include "error_of.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace norvessa;

namespace {

QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool write_all(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Replaces first.csv and writes a new second.csv, but a folder takes second.csv's name
// between staging and commit, so the second rename fails after the first has replaced its
// target.
QString commit_with_second_name_taken(const QString &folder)
{
    return error_of([&] {
        StagedOutputs outputs;
        outputs.stage(folder + QStringLiteral("/first.csv"), "new first\n");
        outputs.stage(folder + QStringLiteral("/second.csv"), "new second\n");
        if (!QDir(folder).mkdir(QStringLiteral("second.csv")))
            throw Error(QStringLiteral("(the folder could not be made)"));
        outputs.commit();
    });
}

} // namespace

TEST(StagedOutputs, ASecondRenameThatFailsPutsTheFirstTargetBack)
{
    // The replaced file is kept by a hard link where the writer may make one; a user who may
    // not link to another's file (protected hard links) moves it aside instead.
    for (const bool by_another_user : { false, true }) {
        SCOPED_TRACE(by_another_user ? "moved aside" : "kept by a link");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        ASSERT_TRUE(norvessa::testing::let_others_traverse(dir.path()));
        const QByteArray before = "Name;1000;1001\r\nold first;0.5;0.25\r\n";
        ASSERT_TRUE(write_all(folder + QStringLiteral("/first.csv"), before));

        const auto commit = [&] { return commit_with_second_name_taken(folder); };
        const QString message
            = by_another_user ? norvessa::testing::as_unprivileged_user(commit) : commit();

        EXPECT_EQ(message,
            QStringLiteral("Could not write ")
                + QDir::toNativeSeparators(folder + QStringLiteral("/second.csv"))
                + QStringLiteral(": Is a directory"));
        EXPECT_EQ(read_all(folder + QStringLiteral("/first.csv")), before);
        // Nothing staged or kept is left, hidden or not.
        EXPECT_EQ(
            QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({ QStringLiteral("first.csv"), QStringLiteral("second.csv") }));
        EXPECT_TRUE(QDir(folder + QStringLiteral("/second.csv")).isEmpty());
    }
}
