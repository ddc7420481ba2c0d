#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace norvessa {

// One CSV field: quoted only when it holds a comma, a double quote, CR or LF.
QString csv_field(const QString &text);

// Builds CSV bytes field by field; plain fields (numbers) skip the quoting scan.
class CsvBuilder
{
public:
    void add_field(const QString &text);
    // For text that can need no quotes, such as a formatted number.
    void add_plain_field(const char *text, qsizetype length);
    void end_record();
    const QByteArray &bytes() const { return bytes_; }

private:
    void separate();
    QByteArray bytes_;
    bool record_started_ = false;
};

// UTF-8 without a byte-order mark, comma-separated, every record ended by CR LF.
QByteArray csv_bytes(const std::vector<QStringList> &records);
void write_csv(const QString &path, const std::vector<QStringList> &records);

} // namespace norvessa
