/*
 * Joins records into one UTF-16 string, encodes it as UTF-8 in a single step and hands the bytes
 * to the atomic file write. csv_field decides on quotes field by field, while csv_bytes adds the
 * commas and line ends around its results.
 */
#include "io/csv_writer.h"

#include "io/atomic_write.h"

namespace norvessa {

QString csv_field(const QString &text)
{
    bool needs_quotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n')) {
            needs_quotes = true;
            break;
        }
    }
    if (!needs_quotes)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csv_bytes(const std::vector<QStringList> &records)
{
    QString text;
    for (const QStringList &record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            // The comma goes before each field except the first, so none trails the record.
            if (i)
                text += QLatin1Char(',');
            text += csv_field(record.at(i));
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

void write_csv(const QString &path, const std::vector<QStringList> &records)
{
    write_file_atomically(path, csv_bytes(records));
}

} // namespace norvessa
