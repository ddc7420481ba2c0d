/*
 * Checks paths, reads whole files and splits file names. Reading starts with require_regular_file,
 * so a missing file or a folder gets its own message before anything is opened. The suffix and
 * stem functions share suffix_start, so the two parts put together give the file name again.
 */
#include "io/file_bytes.h"

#include "util/error.h"

#include <QFile>
#include <QFileInfo>

namespace norvessa {

void require_regular_file(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Existence is tested first because the later tests are false for a missing path too.
    if (!info.exists())
        throw Error(QStringLiteral("The file %1 does not exist.").arg(name));
    if (info.isDir())
        throw Error(QStringLiteral("%1 is a folder, not a file.").arg(name));
    if (!info.isFile())
        throw Error(QStringLiteral("%1 is not a regular file.").arg(name));
}

QByteArray read_file_bytes(const QString &path)
{
    require_regular_file(path);
    const QString name = path_file_name(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The file %1 could not be opened: %2.").arg(name, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns what it got even when it fails midway, so only the error state tells a
    // partial read from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw Error(
            QStringLiteral("The file %1 could not be read: %2.").arg(name, file.errorString()));
    return bytes;
}

namespace {

// Index of the dot that starts the extension, or -1: "a.b.csv" gives 3, while ".sam" and "a." give
// -1.
qsizetype suffix_start(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 && dot < name.size() - 1) ? dot : -1;
}

} // namespace

QString path_file_name(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString path_suffix(const QString &path)
{
    const QString name = path_file_name(path);
    const qsizetype dot = suffix_start(name);
    return dot < 0 ? QString() : name.mid(dot);
}

QString path_stem(const QString &path)
{
    const QString name = path_file_name(path);
    const qsizetype dot = suffix_start(name);
    return dot < 0 ? name : name.left(dot);
}

} // namespace norvessa
