#include "io/vendor_table.h"

#include "io/csv_bytes.h"
#include "io/csv_reader.h"
#include "io/file_bytes.h"
#include "io/xlsx_reader.h"
#include "io/zip_archive.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/number_parse.h"
#include "util/quoted_literal.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace norvessa {

namespace {

using Kind = CellGrid::Kind;

class Row
{
public:
    Row(const CellGrid &grid, qsizetype row)
        : grid_(grid)
        , row_(row)
        , size_(grid.cell_count(row))
    { }
    qsizetype size() const { return size_; }

    // The cell as text; a cell without a value (or beyond the row) is empty.
    QString text(qsizetype column) const
    {
        if (column >= size_)
            return QString();
        const CellGrid::Cell &c = grid_.cell(row_, column);
        if (c.kind == Kind::Number)
            return number_cell_text(grid_.view(c));
        if (c.kind == Kind::None)
            return QString();
        return grid_.view(c).toString();
    }
    std::optional<double> number(qsizetype column) const
    {
        if (column >= size_)
            return std::nullopt;
        const CellGrid::Cell &c = grid_.cell(row_, column);
        if (c.kind == Kind::None)
            return std::nullopt;
        return parse_number(grid_.view(c));
    }
    bool blank(qsizetype column) const
    {
        if (column >= size_)
            return true;
        const CellGrid::Cell &c = grid_.cell(row_, column);
        if (c.kind == Kind::None)
            return true;
        if (c.kind == Kind::Number)
            return false;
        return is_blank(grid_.view(c));
    }
    bool all_blank() const
    {
        for (qsizetype i = 0; i < size_; ++i)
            if (!blank(i))
                return false;
        return true;
    }

private:
    const CellGrid &grid_;
    qsizetype row_;
    qsizetype size_;
};

bool is_ascii_letter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QString at_row_column(qsizetype row, qsizetype column)
{
    return QStringLiteral("%1, column %2.").arg(row).arg(column);
}

// About what a text costs the record: its place in a list, and unless it is empty a block of
// its own (a header, the characters, the allocator's rounding).
constexpr std::int64_t SLOT_BYTES = 24;
std::int64_t own_bytes(qsizetype length)
{
    return length == 0 ? 0 : 32 + 2 * std::int64_t(length);
}

// The text without surrounding white space, sharing the original when there is none.
QString trimmed_text(const QString &text)
{
    const QStringView trimmed = trimmed_view(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

} // namespace

namespace {

// Takes the rows one at a time, the header first, so a CSV file can be read record by record.
class TableBuilder
{
public:
    TableBuilder(const QString &source_name, const TableLimits &limits)
        : source_name_(source_name)
        , limits_(limits)
    { }
    void expect_rows(qsizetype rows) { expected_rows_ = rows; }

    // Counts `bytes` more of names and metadata against the table's bound.
    void hold(std::int64_t bytes)
    {
        held_bytes_ += bytes;
        if (held_bytes_ > limits_.text_bytes)
            throw Error(QStringLiteral("The sample names and metadata of this table take more "
                                       "than %1 of memory, more than Norvessa opens.")
                            .arg(describe_byte_count(limits_.text_bytes)));
    }

    void add(const CellGrid &rows, qsizetype r)
    {
        ++row_count_;
        if (row_count_ == 1) {
            // Judged only once a second row shows the table is not too short.
            for (qsizetype c = 0; c < rows.cell_count(r); ++c) {
                const CellGrid::Cell &cell = rows.cell(r, c);
                hold(SLOT_BYTES + 2 * std::int64_t(cell.length));
                if (cell.kind == Kind::None)
                    header_.add_empty_cell();
                else
                    header_.add_cell(rows.view(cell), cell.kind);
            }
            header_.end_row();
            return;
        }
        if (row_count_ == 2)
            read_header();
        add_sample(rows, r, row_count_);
    }

    SpectralData finish()
    {
        if (row_count_ < 2)
            throw Error(QStringLiteral("Input has insufficient data rows: ") + source_name_);
        const qsizetype n = names_.size();
        if (n == 0)
            throw Error(QStringLiteral("Input has no sample rows: ") + source_name_);
        const qsizetype width = k_ - 1;
        SpectralData data;
        data.x_vars = Eigen::Map<const Vector>(wavelengths_.data(), width);
        // Shrinking a row-major matrix's rows keeps its storage in place.
        values_.conservativeResize(n, width);
        data.y_data = std::move(values_);
        data.sample_names = std::move(names_);
        data.variable_names.reserve(width);
        for (double wl : wavelengths_)
            data.variable_names.push_back(format_general(wl, 6));
        if (!metadata_names_.isEmpty()) {
            std::vector<MetadataColumn> metadata;
            for (qsizetype m = 0; m < metadata_names_.size(); ++m)
                metadata.emplace_back(metadata_names_[m], std::move(metadata_values_[size_t(m)]));
            data.t_meta.metadata = std::move(metadata);
        }
        return data;
    }

private:
    void read_header()
    {
        const Row header(header_, 0);
        if (header.size() < 3)
            throw Error(QStringLiteral(
                "Input requires a sample-name column and at least two wavelength columns."));
        qsizetype column = 1;
        for (; column < header.size(); ++column) {
            const std::optional<double> value = header.number(column);
            if (!value || !std::isfinite(*value))
                break;
            wavelengths_.push_back(*value);
        }
        k_ = column; // spectral columns are 1 .. k-1 (zero-based)
        if (k_ - 1 < 2)
            throw Error(QStringLiteral("Input requires at least two numeric wavelength headers "
                                       "after the sample-name column."));
        for (size_t i = 1; i < wavelengths_.size(); ++i)
            if (!(wavelengths_[i] > wavelengths_[i - 1]))
                throw Error(QStringLiteral("Input wavelength headers must be strictly increasing "
                                           "before metadata columns."));

        QSet<QString> taken;
        for (qsizetype c = k_; c < header.size(); ++c) {
            const QString raw = header.text(c);
            const QStringView trimmed = trimmed_view(raw);
            QString name;
            if (trimmed.isEmpty()) {
                name = QStringLiteral("Metadata_%1").arg(c);
            } else {
                if (!is_ascii_letter(trimmed[0]))
                    throw Error(
                        QStringLiteral("Metadata header in column %1 must begin with a letter: ")
                            .arg(c + 1)
                        + quoted_literal(trimmed));
                name = trimmed.toString();
            }
            if (taken.contains(name)) {
                int suffix = 2;
                while (taken.contains(name + u'_' + QString::number(suffix)))
                    ++suffix;
                name += u'_' + QString::number(suffix);
            }
            hold(4 * SLOT_BYTES + 2 * own_bytes(name.size())); // the list, the set, the column
            taken.insert(name);
            metadata_names_.push_back(name);
        }
        metadata_values_.resize(size_t(metadata_names_.size()));
        const qsizetype rows = std::max<qsizetype>(expected_rows_, 1);
        values_.resize(rows, k_ - 1);
        names_.reserve(rows);
    }

    void add_sample(const CellGrid &rows, qsizetype r, qsizetype row_number)
    {
        const Row row(rows, r);
        if (row.all_blank())
            return;
        const QString name = trimmed_view(row.text(0)).toString();
        names_.push_back(
            name.isEmpty() ? QStringLiteral("Sample_%1").arg(names_.size() + 1) : name);
        const qsizetype out = names_.size() - 1;
        if (out == values_.rows())
            values_.conservativeResize(std::max<Eigen::Index>(16, 2 * values_.rows()), k_ - 1);
        double *values = values_.row(out).data();
        const qsizetype present = std::min(k_, row.size());
        for (qsizetype c = 1; c < present; ++c) {
            const CellGrid::Cell &cell = rows.cell(r, c);
            double value;
            if (cell.kind == Kind::None || !read_number(rows.view(cell), value))
                throw Error(QStringLiteral("Non-numeric spectral value at row ")
                    + at_row_column(row_number, c + 1));
            if (!std::isfinite(value))
                throw Error(QStringLiteral("Non-finite spectral value at row ")
                    + at_row_column(row_number, c + 1));
            values[c - 1] = value;
        }
        if (present < k_)
            throw Error(QStringLiteral("Non-numeric spectral value at row ")
                + at_row_column(row_number, present + 1));
        std::int64_t bytes = SLOT_BYTES + own_bytes(names_.back().size());
        for (qsizetype m = 0; m < metadata_names_.size(); ++m) {
            QStringList &values = metadata_values_[size_t(m)];
            values.push_back(row.text(k_ + m));
            bytes += SLOT_BYTES + own_bytes(values.back().size());
        }
        hold(bytes);
    }

    // The storage of the next sample row's values.
    double *row_storage()
    {
        const qsizetype out = names_.size();
        if (out == values_.rows())
            values_.conservativeResize(std::max<Eigen::Index>(16, 2 * values_.rows()), k_ - 1);
        return values_.row(out).data();
    }
    // A sample name already trimmed; an empty one names the row by its place.
    void push_name(const QString &name)
    {
        names_.push_back(
            name.isEmpty() ? QStringLiteral("Sample_%1").arg(names_.size() + 1) : name);
    }

public:
    // A table without metadata columns whose header is read can take plain rows directly.
    bool takes_plain_rows() const { return row_count_ >= 2 && metadata_names_.isEmpty(); }
    qsizetype width() const { return k_ - 1; }
    double *plain_row_storage() { return row_storage(); }
    // Commits a row whose values were written to plain_row_storage().
    void add_plain_row(const QString &name)
    {
        ++row_count_;
        push_name(trimmed_view(name).toString());
        hold(SLOT_BYTES + own_bytes(names_.back().size()));
    }

private:
    friend class XlsxTable;

    QString source_name_;
    TableLimits limits_;
    std::int64_t held_bytes_ = 0;
    qsizetype expected_rows_ = 0;
    qsizetype row_count_ = 0;
    CellGrid header_;
    std::vector<double> wavelengths_;
    qsizetype k_ = 0;
    QStringList metadata_names_;
    std::vector<QStringList> metadata_values_;
    QStringList names_;
    Matrix values_;
};

// The active worksheet of a workbook, cell by cell as the sheet streams: spectral values go
// straight into the matrix, names and metadata keep the shared strings they show (copies of
// one QString, so a string many cells show is held once), and nothing else is kept. Errors
// of the layout wait for the end of the sheet, so a damaged sheet is reported as damaged
// whatever row the layout first failed in; the bound on held text fails at once.
class XlsxTable final : public XlsxCellSink
{
public:
    XlsxTable(const QString &source_name, const TableLimits &limits)
        : builder_(source_name, limits)
    { }

    SpectralData finish()
    {
        if (error_)
            throw *error_;
        return builder_.finish();
    }

    void start_row(std::int64_t number) override
    {
        last_row_ = number;
        if (error_ || number == 1)
            return;
        reach_row(number);
        if (error_)
            return;
        sample_ = true;
        blank_ = true;
        name_ = QString();
        name_index_ = -1;
        bad_column_ = -1;
        next_spectral_ = 1;
        values_ = builder_.row_storage();
    }

    void end_row() override
    {
        if (error_)
            return;
        if (!sample_) {
            builder_.header_.end_row();
            header_done_ = true;
            return;
        }
        sample_ = false;
        if (!blank_)
            commit_row();
        for (const qsizetype m : set_metadata_)
            metadata_[size_t(m)] = QString();
        set_metadata_.clear();
        own_metadata_ = 0;
    }

    void no_value(std::int64_t column) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column).add_empty_cell();
        } else if (column >= 1 && column < builder_.k_) {
            spectral(column, false, 0.0);
        }
    }

    void number(std::int64_t column, std::string_view raw) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column, qsizetype(raw.size()))
                .add_cell(QString::fromUtf8(raw.data(), qsizetype(raw.size())),
                    CellGrid::Kind::Number);
            return;
        }
        blank_ = false;
        if (column >= 1 && column < builder_.k_) {
            double value = 0;
            const bool read = read_number_cell(raw, value);
            spectral(column, read, value);
        } else {
            const QString text
                = number_cell_text(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
            if (column == 0)
                name_ = text;
            else
                metadata(column, text, true);
        }
    }

    void shared_string(std::int64_t column, qsizetype index, QStringView text) override
    {
        if (error_)
            return;
        if (!sample_) {
            // The header holds each shared string once, however many of its cells show it.
            const auto at = header_strings_.constFind(index);
            if (at != header_strings_.cend()) {
                header_cell(column).add_cell_at(*at, text.size());
            } else {
                CellGrid &header = header_cell(column, text.size());
                header_strings_.insert(index, header.buffer().size());
                header.add_cell(text);
            }
            return;
        }
        if (!is_blank(text))
            blank_ = false;
        if (column >= 1 && column < builder_.k_) {
            double value = 0;
            const bool read = read_number(text, value);
            spectral(column, read, value);
        } else if (column == 0) {
            name_index_ = index;
            name_ = shared(index, text);
        } else if (column < builder_.k_ + builder_.metadata_names_.size()) {
            metadata(column, shared(index, text), false);
        }
    }

    void text(std::int64_t column, const QString &text) override
    {
        if (error_)
            return;
        if (!sample_) {
            header_cell(column, text.size()).add_cell(text);
            return;
        }
        if (!is_blank(text))
            blank_ = false;
        if (column >= 1 && column < builder_.k_) {
            double value = 0;
            const bool read = read_number(text, value);
            spectral(column, read, value);
        } else if (column == 0) {
            name_ = text;
        } else {
            metadata(column, text, true);
        }
    }

private:
    // Rows up to `number` have come; the header is judged once a second row shows the table
    // is not too short.
    void reach_row(std::int64_t number)
    {
        if (number < 2 || builder_.row_count_ >= 2) {
            builder_.row_count_ = qsizetype(std::max<std::int64_t>(number, builder_.row_count_));
            return;
        }
        if (!header_done_) {
            builder_.header_.end_row(); // a header row the sheet leaves out, or cut short
            header_done_ = true;
        }
        builder_.row_count_ = qsizetype(number);
        try {
            builder_.read_header();
        } catch (const Error &e) {
            error_ = e;
            return;
        }
        metadata_.resize(size_t(builder_.metadata_names_.size()));
    }

    // A number cell's text as a number. The usual form is read from a padded copy, which
    // lets the quick reading take the digits in one straight line.
    static bool read_number_cell(std::string_view raw, double &value)
    {
        constexpr size_t PAD = 24;
        char padded[64 + PAD];
        if (raw.size() <= 64) {
            std::memcpy(padded, raw.data(), raw.size());
            std::memset(padded + raw.size(), 0, PAD);
            const char *begin = padded;
            if (scan_plain_decimal(begin, padded + raw.size() + PAD, true, value)
                && begin == padded + raw.size())
                return true;
        }
        return read_number(QString::fromUtf8(raw.data(), qsizetype(raw.size())), value);
    }

    // The header grid, with the cells before `column` that the sheet leaves out filled in.
    // `characters` of new text will follow; the header counts against the bound too.
    CellGrid &header_cell(std::int64_t column, qsizetype characters = 0)
    {
        builder_.hold(SLOT_BYTES * (column + 1 - header_columns_) + 2 * std::int64_t(characters));
        CellGrid &header = builder_.header_;
        for (; header_columns_ < column; ++header_columns_)
            header.add_empty_cell();
        header_columns_ = column + 1;
        return header;
    }

    // A spectral cell, read or not; cells the row leaves out before it are not numbers.
    void spectral(std::int64_t column, bool read, double value)
    {
        if (bad_column_ < 0) {
            if (column > next_spectral_ || !read) {
                bad_column_ = column > next_spectral_ ? next_spectral_ : column;
                bad_finite_ = false;
            } else if (!std::isfinite(value)) {
                bad_column_ = column;
                bad_finite_ = true;
            }
        }
        next_spectral_ = column + 1;
        values_[column - 1] = value;
    }

    void metadata(std::int64_t column, const QString &text, bool own)
    {
        const qsizetype m = qsizetype(column) - builder_.k_;
        if (m >= builder_.metadata_names_.size())
            return;
        metadata_[size_t(m)] = text;
        set_metadata_.push_back(m);
        own_metadata_ += own ? own_bytes(text.size()) : 0;
    }

    // One QString per shared string, made the first time a name or metadata cell shows it.
    QString shared(qsizetype index, QStringView text)
    {
        const auto at = shared_.constFind(index);
        if (at != shared_.cend())
            return *at;
        builder_.hold(own_bytes(text.size()));
        return *shared_.insert(index, text.toString());
    }

    void commit_row()
    {
        TableBuilder &b = builder_;
        const qsizetype row_number = qsizetype(last_row_);
        if (bad_column_ < 0 && next_spectral_ < b.k_) {
            bad_column_ = next_spectral_;
            bad_finite_ = false;
        }
        if (bad_column_ >= 0) {
            error_ = Error((bad_finite_ ? QStringLiteral("Non-finite spectral value at row ")
                                        : QStringLiteral("Non-numeric spectral value at row "))
                + at_row_column(row_number, bad_column_ + 1));
            return;
        }
        std::int64_t bytes = own_metadata_;
        own_metadata_ = 0;
        if (name_index_ >= 0) {
            // A shared name keeps the shared text unless it has blanks to trim.
            const auto at = trimmed_shared_.constFind(name_index_);
            if (at != trimmed_shared_.cend()) {
                name_ = *at;
            } else {
                const qsizetype whole = name_.size();
                name_ = trimmed_text(name_);
                if (name_.size() != whole)
                    bytes += own_bytes(name_.size());
                trimmed_shared_.insert(name_index_, name_);
            }
        } else {
            name_ = trimmed_text(name_);
            bytes += own_bytes(name_.size());
        }
        b.push_name(name_);
        if (name_.isEmpty())
            bytes += own_bytes(b.names_.back().size());
        bytes += SLOT_BYTES * (1 + b.metadata_names_.size());
        for (size_t m = 0; m < metadata_.size(); ++m)
            b.metadata_values_[m].push_back(metadata_[m]);
        b.hold(bytes);
    }

    TableBuilder builder_;
    std::optional<Error> error_;
    std::int64_t last_row_ = 0;
    bool header_done_ = false;
    std::int64_t header_columns_ = 0;
    QHash<qsizetype, qsizetype> header_strings_; // shared string -> its place in the header text
    QHash<qsizetype, QString> shared_;
    QHash<qsizetype, QString> trimmed_shared_;

    // The sample row being read.
    bool sample_ = false;
    bool blank_ = true;
    QString name_;
    qsizetype name_index_ = -1; // the shared string the name cell shows, if it shows one
    std::int64_t bad_column_ = -1; // the first spectral cell that fails, zero-based
    bool bad_finite_ = false; // ... because it is not finite (rather than not a number)
    std::int64_t next_spectral_ = 1;
    double *values_ = nullptr;
    std::vector<QString> metadata_;
    std::vector<qsizetype> set_metadata_;
    std::int64_t own_metadata_ = 0;
};

// Feeds a table's records to the builder, plain rows of numbers straight into its matrix.
// `record_size` gives the size of the record just read, which sizes the matrix once.
template <typename Records, typename RecordSize>
SpectralData build_table(Records &records, RecordSize record_size, qint64 file_size,
    const QString &name, const TableLimits &limits)
{
    TableBuilder builder(name, limits);
    CellGrid record;
    qsizetype header_length = 0;
    QString sample_name;
    for (;;) {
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

// The decoded text and the cells of only one record at a time: the route for files whose
// bytes the quick one does not take.
SpectralData build_table_by_stream(
    QIODevice &device, qint64 file_size, const QString &name, const TableLimits &limits)
{
    CsvRecordStream stream(device);
    return build_table(
        stream, [](CellGrid &record) { return record.buffer().size(); }, file_size, name, limits);
}

// Straight from the bytes, a window at a time; a file with anything the stream would refuse
// is read again through the stream, for its messages (also when an error in the table came
// first: the stream may have met the bytes first).
SpectralData load_csv_table(const QString &path, const QString &name, const TableLimits &limits)
{
    require_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The file %1 could not be opened: %2.").arg(name, file.errorString()));
    const qint64 file_size = file.size();
    try {
        if (std::optional<CsvByteRecords> records = CsvByteRecords::open(file)) {
            try {
                return build_table(
                    *records, [&](const CellGrid &) { return records->last_record_size(); },
                    file_size, name, limits);
            } catch (const Error &) {
                records->check_rest();
                throw;
            }
        }
    } catch (const CsvByteRecords::NotCleanUtf8 &) { }
    if (!file.seek(0))
        throw Error(QStringLiteral("The CSV file could not be read: %1.").arg(file.errorString()));
    return build_table_by_stream(file, file_size, name, limits);
}

SpectralData load_xlsx_table(const QString &path, const QString &name, const TableLimits &limits)
{
    XlsxTable table(name, limits);
    read_xlsx_active_sheet(path, table);
    return table.finish();
}

} // namespace

SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name)
{
    TableBuilder builder(source_name, TableLimits());
    // Rows that hold cells size the matrix; empty ones cost it nothing.
    qsizetype filled = 0;
    for (qsizetype r = 0; r < rows.row_count(); ++r)
        filled += rows.cell_count(r) > 0;
    builder.expect_rows(filled);
    for (qsizetype r = 0; r < rows.row_count(); ++r)
        builder.add(rows, r);
    return builder.finish();
}

SpectralData load_vendor_spectral_table(const QString &path)
{
    return read_vendor_spectral_table(path, TableLimits());
}

SpectralData read_vendor_spectral_table(const QString &path, const TableLimits &limits)
{
    const QString suffix = path_suffix(path).toLower();
    const QString name = path_file_name(path);
    if (suffix == QLatin1String(".csv"))
        return load_csv_table(path, name, limits);
    if (suffix == QLatin1String(".xlsx"))
        return load_xlsx_table(path, name, limits);
    throw Error(
        QStringLiteral("Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files."));
}

SpectralData load_vendor_csv_by_stream(const QString &path)
{
    const QString name = path_file_name(path);
    require_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The file %1 could not be opened: %2.").arg(name, file.errorString()));
    return build_table_by_stream(file, file.size(), name, TableLimits());
}

} // namespace norvessa
