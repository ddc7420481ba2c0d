#include "io/atomic_write.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>

namespace norvessa {

namespace {

// The program's words for a common cause of a failed write; empty for any other.
QString errno_write_reason(int code)
{
    switch (code) {
    case EROFS:
        return QStringLiteral("the drive is read-only");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("there is no space left on the drive");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission to write there was denied");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case ENAMETOOLONG:
        return QStringLiteral("the file name is too long");
    case EISDIR:
        return QStringLiteral("a folder of that name is in the way");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    default:
        return QString();
    }
}

} // namespace

QString write_failure_reason(const QString &system_text)
{
    const QString text = system_text.trimmed();
    // QSaveFile's own words when the target is a folder.
    if (text == u"Filename refers to a directory")
        return errno_write_reason(EISDIR);
    // Otherwise Qt gives the system's text for the errno: compare with those texts, so that
    // the words follow the C library in use.
    for (const int code :
        { EROFS, ENOSPC, EDQUOT, EACCES, EPERM, ENOTDIR, ENAMETOOLONG, EISDIR, ENOENT }) {
        if (text.compare(qt_error_string(code), Qt::CaseInsensitive) == 0)
            return errno_write_reason(code);
    }
    return system_text;
}

Error write_failure(const QString &path, const QString &system_text)
{
    return Error(QStringLiteral("Could not write ") + QDir::toNativeSeparators(path)
        + QStringLiteral(": ") + write_failure_reason(system_text));
}

void write_file_atomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw write_failure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw write_failure(path, file.errorString());
    }
    if (!file.commit())
        throw write_failure(path, file.errorString());
}

} // namespace norvessa
