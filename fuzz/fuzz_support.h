#pragma once

// What every harness needs: a scratch file to hand the readers (they take paths), and a
// loud stop when two routes that must agree do not.

#include "util/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace norvessa::fuzz {

// A private folder for the process, removed at exit. /dev/shm keeps the file writes off the
// disk when it is there.
inline const QTemporaryDir &scratch_dir()
{
    static const QTemporaryDir dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
        return QTemporaryDir(base + QStringLiteral("/norvessa-fuzz-XXXXXX"));
    }();
    return dir;
}

// Writes the bytes to scratch/`name` and returns its path.
inline QString scratch_file(const char *name, const QByteArray &bytes)
{
    const QString path = scratch_dir().filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline QByteArray bytes_of(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The reader's message, or nothing when it succeeded. Only Error may leave a reader: any
// other exception escapes the harness and libFuzzer reports it.
template <typename Read> std::optional<QString> error_of(Read read)
{
    try {
        read();
        return std::nullopt;
    } catch (const Error &e) {
        return e.message();
    }
}

[[noreturn]] inline void disagree(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "routes disagree on %s:\n  %s\n  %s\n", what, qPrintable(a),
        qPrintable(b));
    std::abort();
}

} // namespace norvessa::fuzz
