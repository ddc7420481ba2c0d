#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace norvessa {

// One CSV field: quoted only when it holds a comma, a double quote, CR or LF.
QString csv_field(const QString &text);

// UTF-8 without a byte-order mark, comma-separated, every record ended by CR LF.
QByteArray csv_bytes(const std::vector<QStringList> &records);
void write_csv(const QString &path, const std::vector<QStringList> &records);

} // namespace norvessa
