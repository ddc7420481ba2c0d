#pragma once

#include "io/cell_grid.h"
#include "io/csv/csv_sniffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <memory>

namespace norvessa {

// True when the bytes end inside a multi-byte UTF-8 sequence, which a decoder that carries
// its state across blocks only keeps waiting for.
bool utf8_ends_inside_sequence(QByteArrayView tail);

// Decodes a device's bytes as UTF-8, one block at a time, appending to a text: drops a
// leading byte-order mark and fails on UTF-16, NUL bytes and anything that is not UTF-8
// (also a sequence cut by the end of the file).
class Utf8BlockDecoder
{
public:
    explicit Utf8BlockDecoder(QIODevice &device);
    // Appends the next block's text; false at the end of the device.
    bool decode_next(QString &text);

private:
public:
#if defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    static constexpr qint64 BLOCK = 16 << 10; // small, as the byte route's windows are
#else
    static constexpr qint64 BLOCK = 1 << 20;
#endif

private:
    QIODevice &device_;
    QByteArray block_;
    QStringDecoder decoder_;
    QByteArray tail_;
    bool first_ = true;
    bool done_ = false;
};

// Reads a CSV device record by record without holding the whole text: decodes block by
// block, detects the dialect from the first CSV_SAMPLE_LENGTH characters, and splits the
// records exactly as parse_csv_text does.
struct RecordCells;

class CsvRecordStream
{
public:
    explicit CsvRecordStream(QIODevice &device);
    ~CsvRecordStream();
    const CsvDialect &dialect() const { return dialect_; }
    // The next record as one row of `row` (a fresh grid); false after the last record.
    bool next(CellGrid &row);
    // The quick way through a table of numbers: when the next record is an unquoted name and
    // exactly `count` plain decimals (see read_plain_decimal), reads them into `values`, the
    // name (untrimmed) into `name`, and moves past it. Otherwise changes nothing and returns
    // false; next() then reads the record the ordinary way.
    bool next_plain(QString &name, double *values, qsizetype count);

private:
    bool fill();
    bool fill_more();
    Utf8BlockDecoder decoder_;
    QString window_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    CsvDialect dialect_;
    std::unique_ptr<RecordCells> record_;
};

// Splits CSV text into records with the given dialect: quoted fields (a doubled quote stands
// for one, line ends inside are kept as "\n"), every line end style, an empty line a record
// without fields. Every cell is Kind::Text.
CellGrid parse_csv_text(QString text, const CsvDialect &dialect);

// Decodes UTF-8 bytes (a leading byte-order mark dropped), detects the dialect from the first
// CSV_SAMPLE_LENGTH characters and splits the records. Fails on UTF-16, NUL bytes or bytes
// that are not UTF-8.
CellGrid parse_csv_bytes(const QByteArray &bytes);

// Reads a CSV file as parse_csv_bytes does.
CellGrid read_csv_table(const QString &path);

} // namespace norvessa
