#pragma once

#include "io/cell_grid.h"
#include "io/csv/csv_records.h"
#include "io/csv/csv_sniffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace norvessa {

// Reads the records of a CSV device straight from its UTF-8 bytes, a window of them at a
// time, with the records, cells and dialect CsvRecordStream gives for the same file, and
// plain numbers read while their fields are scanned. Only for bytes that stream would read
// without complaint: it checks every byte it takes in (UTF-16 byte-order mark, NUL bytes,
// bytes that are not UTF-8) and throws NotCleanUtf8 on the first departure, so that the
// caller can read the file again through the stream, for its messages.
class CsvByteRecords
{
public:
    struct NotCleanUtf8
    {
    };
#if defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    // Under the fuzzer, windows a few kilobytes wide: the same code meets their edges in
    // inputs small enough to run a thousand times a second. The first window still holds
    // the text the dialect is judged from.
    static constexpr qsizetype READ = qsizetype(36) << 10;
    static constexpr qsizetype LATER_READ = qsizetype(64) << 10;
    static constexpr qsizetype PLAIN_CHUNK = qsizetype(16) << 10;
#else
    // Bytes taken in by the first read and by each later one at least: few enough that the
    // window stays in the processor's cache.
    static constexpr qsizetype READ = 1 << 18;
    // Bytes taken in by each later read at least: once the first window has shown the table,
    // larger windows let the plain rows of one be read on several threads.
    static constexpr qsizetype LATER_READ = qsizetype(4) << 20;
    // The least share of a window worth a thread of its own.
    static constexpr qsizetype PLAIN_CHUNK = qsizetype(64) << 10;
#endif

    // Nothing when the first window of the device already is not clean UTF-8.
    static std::optional<CsvByteRecords> open(QIODevice &device);

    const CsvDialect &dialect() const { return dialect_; }
    // The next record as one row of `row` (a fresh grid); false after the last record.
    bool next(CellGrid &row);
    // As CsvRecordStream::next_plain: when the next record is an unquoted name and exactly
    // `count` plain decimals, reads them into `values`, the name (untrimmed) into `name`, and
    // moves past it. Otherwise returns false, having moved nothing (`values` may have been
    // written).
    // The name and the numbers may be quoted, as long as no field spans lines.
    bool next_plain(QString &name, double *values, qsizetype count);
    // When the next record holds nothing but delimiters and blanks (a row the table skips, as
    // an empty line is), moves past it; `count` is the table's number of spectral columns.
    bool skip_blank(qsizetype count);
    // As next_plain and skip_blank for every whole line at hand, the lines shared among
    // threads: reads as many records as follow one another plain or blank, the values of the
    // plain ones into consecutive rows of `count` values from storage(n) on (called once,
    // with at least as many rows as are read), one entry per record into `names` (the name,
    // or nothing for a blank record), and moves past them. Returns how many records (0 also
    // when the lines at hand are too few to be worth sharing).
    qsizetype next_plain_rows(std::vector<std::optional<QString>> &names,
        const std::function<double *(qsizetype rows)> &storage, qsizetype count);
    // The bytes of the record next() or next_plain() read last, its line end left out.
    qsizetype last_record_size() const { return last_size_; }
    // Checks the rest of the device (throws NotCleanUtf8 as above).
    void check_rest();

private:
    explicit CsvByteRecords(QIODevice &device);
    // Keeps the unread bytes and reads at least as many again (a record may be long); false
    // at the end of the device.
    bool fill();
    void read_window(qsizetype target);
    void check(qsizetype from);
    enum class Step { Done, NeedMore, NotPlain };
    Step parse_record(CellGrid &row);
    // A plain record into `name` and `values`, or with `blank` a blank record (no other).
    bool take_plain(QString *name, double *values, qsizetype count, bool blank);
    Step parse_plain(QString *name, double *values, qsizetype count, bool blank);

    QIODevice *device_;
    QByteArray window_;
    qsizetype size_ = 0; // bytes of window_ in use
    qsizetype pos_ = 0;
    bool eof_ = false;
    QStringDecoder decoder_ { QStringDecoder::Utf8 };
    QString scratch_;
    QByteArray tail_;
    qsizetype last_size_ = 0;
    CsvDialect dialect_;
    char delimiter_ = ',';
    char quote_ = '"';
    csv::Record<char> record_;
};

} // namespace norvessa
