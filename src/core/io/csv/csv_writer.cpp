/*
 * Turns records of strings into CSV bytes and writes them to a file in one go. Both add methods
 * append to one byte buffer through separate(), which puts a comma before a field unless it opens
 * its record. end_record must close each record, since it also resets that flag.
 */
#include "io/csv/csv_writer.h"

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
    // Doubling comes before the outer quotes go on, so those stay single: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void CsvBuilder::separate()
{
    if (record_started_)
        bytes_ += ',';
    record_started_ = true;
}

void CsvBuilder::add_field(const QString &text)
{
    separate();
    bytes_ += csv_field(text).toUtf8();
}

// The bytes go in unchecked, so the caller must pass UTF-8 without commas, quotes or line ends.
void CsvBuilder::add_plain_field(const char *text, qsizetype length)
{
    separate();
    bytes_.append(text, length);
}

void CsvBuilder::end_record()
{
    bytes_ += "\r\n";
    record_started_ = false;
}

QByteArray csv_bytes(const std::vector<QStringList> &records)
{
    CsvBuilder builder;
    for (const QStringList &record : records) {
        for (const QString &field : record)
            builder.add_field(field);
        builder.end_record();
    }
    return builder.bytes();
}

void write_csv(const QString &path, const std::vector<QStringList> &records)
{
    write_file_atomically(path, csv_bytes(records));
}

} // namespace norvessa
