/*
 * Puts a set of output files in place together, undoing earlier renames if a later one fails.
 * stage() writes each file under a temporary name and records it in outputs_; commit() then
 * renames them one by one, with keep_previous() holding on to a replaced file and roll_back()
 * restoring it. Stage all outputs before the one call to commit(). The destructor goes by the
 * committed flags to delete leftover temporary files.
 */
#include "io/staged_outputs.h"

#include "util/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace norvessa {

namespace {

[[noreturn]] void fail_write(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("Could not write ") + QDir::toNativeSeparators(path)
        + QStringLiteral(": ") + reason);
}

// Call this straight after the failed system call, since a later call, such as those in
// roll_back(), may overwrite errno.
QString errno_text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file a path finally names: symbolic links are followed (a dangling one too).
QString final_target(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // The bound of 40 ends the walk when links point at each other in a circle.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return QDir::cleanPath(target);
}

// A name beside `target` that nothing uses yet, for a staged or a kept file.
QString sibling_name(const QString &target, const char *role)
{
    const QFileInfo info(target);
    // Staying in the target's own folder keeps both names on one file system, which rename() and
    // link() need.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QLatin1String(role) + QLatin1Char('-')
        + QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

StagedOutputs::~StagedOutputs()
{
    for (const Output &output : outputs_)
        if (!output.committed)
            QFile::remove(output.staged);
}

void StagedOutputs::stage(const QString &path, const QByteArray &bytes)
{
    const QString target = final_target(path);
    // Compared after links are resolved, so a file and a link to it count as one output; the bytes
    // staged first stay.
    for (const Output &output : outputs_)
        if (output.target == target)
            return;
    const QFileInfo existing(target);
    if (existing.isDir())
        fail_write(path, QStringLiteral("it is a folder"));
    Output output;
    output.path = path;
    output.target = target;
    output.replaces = existing.exists();
    QFile file;
    // NewOnly makes the open fail rather than overwrite a file of this name. Only such a clash
    // leads to another random name; any other failure, or the ninth clash, is reported.
    for (int attempt = 0;; ++attempt) {
        output.staged = sibling_name(target, "partial");
        file.setFileName(output.staged);
        // As QSaveFile: private until the permissions of a replaced file are copied.
        const QFileDevice::Permissions permissions = output.replaces
            ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
            break;
        if (!QFileInfo::exists(output.staged) || attempt == 8)
            fail_write(path, file.errorString());
    }
    // Recorded before the first write, so the destructor removes the partial file if anything
    // below throws.
    outputs_.push_back(output);
    if (output.replaces)
        file.setPermissions(existing.permissions());
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail_write(path, file.errorString());
    // flush() only hands the bytes to the system; fsync() waits for the disk, so that the later
    // rename does not expose contents that were never stored.
    if (::fsync(file.handle()) != 0)
        fail_write(path, errno_text());
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail_write(path, file.errorString());
}

void StagedOutputs::commit()
{
    for (size_t i = 0; i < outputs_.size(); ++i) {
        Output &output = outputs_[i];
        const QByteArray target = QFile::encodeName(output.target);
        if (output.replaces && !keep_previous(output)) {
            const QString reason = errno_text();
            roll_back(i);
            fail_write(output.path, reason);
        }
        if (::rename(QFile::encodeName(output.staged).constData(), target.constData()) != 0) {
            const QString reason = errno_text();
            const QByteArray kept = QFile::encodeName(output.kept);
            // A linked target was never moved, so dropping the spare name is enough; a moved one
            // must be renamed back. roll_back(i) then covers the outputs before this one: with i =
            // 2, outputs 1 and 0.
            if (output.kept_by_link)
                ::unlink(kept.constData());
            else if (!output.kept.isEmpty())
                ::rename(kept.constData(), target.constData());
            roll_back(i);
            fail_write(output.path, reason);
        }
        output.committed = true;
    }
    for (const Output &output : outputs_)
        if (!output.kept.isEmpty())
            QFile::remove(output.kept);
}

// A second name for the file about to be replaced (a hard link, so the target never goes
// missing); where links are not possible, the file is moved aside instead.
bool StagedOutputs::keep_previous(Output &output)
{
    const QByteArray target = QFile::encodeName(output.target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        output.kept = sibling_name(output.target, "previous");
        const QByteArray kept = QFile::encodeName(output.kept);
        if (::link(target.constData(), kept.constData()) == 0) {
            output.kept_by_link = true;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (::rename(target.constData(), kept.constData()) == 0)
            return true;
        break;
    }
    output.kept.clear();
    return false;
}

// Undoes the renames of the first `count` outputs, newest first.
void StagedOutputs::roll_back(size_t count)
{
    for (size_t j = count; j-- > 0;) {
        Output &output = outputs_[j];
        const QByteArray target = QFile::encodeName(output.target);
        // Renaming the kept file over the target restores the old contents in one step; an output
        // that replaced nothing is deleted instead.
        if (!output.kept.isEmpty())
            ::rename(QFile::encodeName(output.kept).constData(), target.constData());
        else
            ::unlink(target.constData());
        output.committed = false;
    }
}

} // namespace norvessa
