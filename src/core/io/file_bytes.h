#pragma once

#include <QByteArray>
#include <QString>

namespace norvessa {

// The whole content of a regular file. Fails with a sentence naming the file when the path
// is missing, a folder or another non-regular file (which could block a read), or unreadable.
QByteArray read_file_bytes(const QString &path);

// The same checks without reading: fails unless the path names an existing regular file.
void require_regular_file(const QString &path);

// The last extension of the path's file name with its dot, as written (".SAM"); empty when the
// name has none, starts with its only dot (".sam") or ends in a dot.
QString path_suffix(const QString &path);
// The file name without that extension.
QString path_stem(const QString &path);
// The file name with its extension, without any folder.
QString path_file_name(const QString &path);

} // namespace norvessa
