#pragma once

#include "util/error.h"

#include <QByteArray>
#include <QString>

namespace norvessa {

// Writes `bytes` to `path` through a temporary file in the same folder and renames it into
// place, so a failure leaves no partial file and keeps any existing one. Throws Error
// "Could not write {path}: {reason}".
void write_file_atomically(const QString &path, const QByteArray &bytes);

// Why a write failed, in the program's own words where the system's text names a common cause
// (a read-only drive, no space, no permission, a path through a file, a name too long, a folder
// in the way), so that it can be put in every language; any other text as it stands.
QString write_failure_reason(const QString &system_text);

// "Could not write {path}: {reason}", the reason worded as above.
Error write_failure(const QString &path, const QString &system_text);

} // namespace norvessa
