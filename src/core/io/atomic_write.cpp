/*
 * Saves a byte buffer through QSaveFile, with open, write and commit checked in turn and any
 * failure thrown from one shared lambda.
 */
#include "io/atomic_write.h"

#include "util/error.h"

#include <QDir>
#include <QSaveFile>

namespace norvessa {

void write_file_atomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    auto fail = [&]() {
        throw Error(QStringLiteral("Could not write ") + QDir::toNativeSeparators(path)
            + QStringLiteral(": ") + file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        fail();
    }
    // Until this succeeds the target is untouched; a throw before it destroys the QSaveFile, which
    // discards the temporary file.
    if (!file.commit())
        fail();
}

} // namespace norvessa
