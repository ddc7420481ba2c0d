#pragma once

// What every harness needs: a scratch file to hand the readers (they take paths), and a
// loud stop when two routes to one table that must agree do not.

#include "model/spectral_data.h"
#include "util/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// What a reader gave: a table, or the sentence it failed with.
struct Outcome
{
    std::optional<QString> error;
    SpectralData data;
};

template <typename Load> Outcome outcome_of(Load load)
{
    Outcome outcome;
    outcome.error = error_of([&] { outcome.data = load(); });
    return outcome;
}

inline bool same_bits(const double *a, const double *b, Eigen::Index n)
{
    return n == 0 || std::memcmp(a, b, size_t(n) * sizeof(double)) == 0;
}

// Two routes to one table must agree: the same sentence, or the same doubles to the bit, names
// and metadata.
inline void expect_same(const Outcome &a, const Outcome &b, const char *routes)
{
    if (a.error != b.error)
        disagree(routes, a.error.value_or(QStringLiteral("(read)")),
            b.error.value_or(QStringLiteral("(read)")));
    if (a.error)
        return;
    const SpectralData &x = a.data;
    const SpectralData &y = b.data;
    const auto shape = [](const SpectralData &d) {
        return QStringLiteral("%1 wavelengths, %2 x %3")
            .arg(d.x_vars.size())
            .arg(d.y_data.rows())
            .arg(d.y_data.cols());
    };
    if (x.x_vars.size() != y.x_vars.size() || x.y_data.rows() != y.y_data.rows()
        || x.y_data.cols() != y.y_data.cols())
        disagree(routes, shape(x), shape(y));
    if (!same_bits(x.x_vars.data(), y.x_vars.data(), x.x_vars.size())
        || !same_bits(x.y_data.data(), y.y_data.data(), x.y_data.size()))
        disagree(routes, QStringLiteral("values"), QStringLiteral("differ"));
    if (x.sample_names != y.sample_names)
        disagree(routes, x.sample_names.join(u'|'), y.sample_names.join(u'|'));
    if (x.variable_names != y.variable_names)
        disagree(routes, x.variable_names.join(u'|'), y.variable_names.join(u'|'));
    if (x.t_meta.metadata.has_value() != y.t_meta.metadata.has_value())
        disagree(routes, QStringLiteral("metadata"), QStringLiteral("presence"));
    if (x.t_meta.metadata && *x.t_meta.metadata != *y.t_meta.metadata)
        disagree(routes, QStringLiteral("metadata"), QStringLiteral("content"));
}

} // namespace norvessa::fuzz
