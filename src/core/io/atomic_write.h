#pragma once

#include <QByteArray>
#include <QString>

namespace norvessa {

// Writes `bytes` to `path` through a temporary file in the same folder and renames it into
// place, so a failure leaves no partial file and keeps any existing one. Throws Error
// "Could not write {path}: {reason}".
void write_file_atomically(const QString &path, const QByteArray &bytes);

} // namespace norvessa
