#include "io/csv/csv_table.h"

#include "io/csv/csv_bytes.h"
#include "io/csv/csv_reader.h"
#include "io/table_builder.h"
#include "util/error.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace norvessa {

namespace {

// Feeds a table's records to the builder, plain rows of numbers straight into its matrix.
// `record_size` gives the size of the record just read, which sizes the matrix once.
// Records that can read many plain rows at once (the byte route) do.
template <typename Records>
bool add_plain_rows(
    Records &records, TableBuilder &builder, std::vector<std::optional<QString>> &names)
{
    if constexpr (requires { records.next_plain_rows(names, nullptr, 0); }) {
        const qsizetype read = records.next_plain_rows(
            names, [&](qsizetype rows) { return builder.plain_rows_storage(rows); },
            builder.width());
        for (const std::optional<QString> &name : names) {
            if (name)
                builder.add_plain_row(*name);
            else
                builder.add_blank_row();
        }
        return read > 0;
    } else {
        return false;
    }
}

// A blank record (an empty line, or delimiters and blanks alone) where the records can tell.
template <typename Records> bool skip_blank(Records &records, TableBuilder &builder)
{
    if constexpr (requires { records.skip_blank(0); }) {
        if (!records.skip_blank(builder.width()))
            return false;
        builder.add_blank_row();
        return true;
    } else {
        return false;
    }
}

template <typename Records, typename RecordSize>
SpectralData build_table(Records &records, RecordSize record_size, qint64 file_size,
    const QString &name, const TableLimits &limits)
{
    TableBuilder builder(name, limits);
    CellGrid record;
    qsizetype header_length = 0;
    QString sample_name;
    std::vector<std::optional<QString>> names;
    for (;;) {
        if (builder.takes_plain_rows() && add_plain_rows(records, builder, names))
            continue;
        if (builder.takes_plain_rows() && skip_blank(records, builder))
            continue;
        if (builder.takes_plain_rows()
            && records.next_plain(sample_name, builder.plain_row_storage(), builder.width())) {
            builder.add_plain_row(sample_name);
            continue;
        }
        if (!records.next(record))
            break;
        if (header_length == 0) {
            // Rows are about as long as the header, which sizes the matrix once; the cap keeps
            // the reservation within twice the file's size whatever the header claims.
            header_length = std::max<qsizetype>(1, record_size(record) + record.cell_count(0));
            const qsizetype guess = qsizetype(file_size) / header_length + 16;
            const qsizetype cap
                = qsizetype(file_size) / 4 / std::max<qsizetype>(1, record.cell_count(0) - 1) + 16;
            builder.expect_rows(std::min(guess, cap));
        }
        builder.add(record, 0);
    }
    return builder.finish();
}

void open_for_reading(QFile &file, const QString &source_name)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The file %1 could not be opened: %2.")
                        .arg(source_name, file.errorString()));
}

// The decoded text and the cells of only one record at a time: the route for files whose
// bytes the quick one does not take.
SpectralData build_table_by_stream(
    QIODevice &device, qint64 file_size, const QString &name, const TableLimits &limits)
{
    CsvRecordStream stream(device);
    return build_table(
        stream, [](CellGrid &record) { return record.buffer().size(); }, file_size, name, limits);
}

} // namespace

// Straight from the bytes, a window at a time; a file with anything the stream would refuse
// is read again through the stream, for its messages (also when an error in the table came
// first: the stream may have met the bytes first).
SpectralData read_csv_vendor_table(
    const QString &path, const QString &source_name, const TableLimits &limits)
{
    QFile file(path);
    open_for_reading(file, source_name);
    const qint64 file_size = file.size();
    try {
        if (std::optional<CsvByteRecords> records = CsvByteRecords::open(file)) {
            try {
                return build_table(
                    *records, [&](const CellGrid &) { return records->last_record_size(); },
                    file_size, source_name, limits);
            } catch (const Error &) {
                records->check_rest();
                throw;
            }
        }
    } catch (const CsvByteRecords::NotCleanUtf8 &) { }
    if (!file.seek(0))
        throw Error(QStringLiteral("The CSV file could not be read: %1.").arg(file.errorString()));
    return build_table_by_stream(file, file_size, source_name, limits);
}

SpectralData read_csv_vendor_table_by_stream(
    const QString &path, const QString &source_name, const TableLimits &limits)
{
    QFile file(path);
    open_for_reading(file, source_name);
    return build_table_by_stream(file, file.size(), source_name, limits);
}

} // namespace norvessa
