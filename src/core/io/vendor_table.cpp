#include "io/vendor_table.h"

#include "io/csv_bytes.h"
#include "io/csv_reader.h"
#include "io/file_bytes.h"
#include "io/xlsx_reader.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/number_parse.h"
#include "util/quoted_literal.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>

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

} // namespace

namespace {

// Takes the rows one at a time, the header first, so a CSV file can be read record by record.
class TableBuilder
{
public:
    explicit TableBuilder(const QString &source_name)
        : source_name_(source_name)
    { }
    void expect_rows(qsizetype rows) { expected_rows_ = rows; }

    void add(const CellGrid &rows, qsizetype r)
    {
        ++row_count_;
        if (row_count_ == 1) {
            // Judged only once a second row shows the table is not too short.
            for (qsizetype c = 0; c < rows.cell_count(r); ++c) {
                const CellGrid::Cell &cell = rows.cell(r, c);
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
        for (qsizetype m = 0; m < metadata_names_.size(); ++m)
            metadata_values_[size_t(m)].push_back(row.text(k_ + m));
    }

    // The storage of the next sample row's values.
    double *row_storage()
    {
        const qsizetype out = names_.size();
        if (out == values_.rows())
            values_.conservativeResize(std::max<Eigen::Index>(16, 2 * values_.rows()), k_ - 1);
        return values_.row(out).data();
    }
    void push_name(const QString &cell)
    {
        const QString name = trimmed_view(cell).toString();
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
        push_name(name);
    }

private:
    QString source_name_;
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

// Feeds a table's records to the builder, plain rows of numbers straight into its matrix.
// `record_size` gives the size of the record just read, which sizes the matrix once.
template <typename Records, typename RecordSize>
SpectralData build_table(
    Records &records, RecordSize record_size, qint64 file_size, const QString &name)
{
    TableBuilder builder(name);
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
SpectralData build_table_by_stream(QIODevice &device, qint64 file_size, const QString &name)
{
    CsvRecordStream stream(device);
    return build_table(
        stream, [](CellGrid &record) { return record.buffer().size(); }, file_size, name);
}

// Straight from the bytes, a window at a time; a file with anything the stream would refuse
// is read again through the stream, for its messages (also when an error in the table came
// first: the stream may have met the bytes first).
SpectralData load_csv_table(const QString &path, const QString &name)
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
                    file_size, name);
            } catch (const Error &) {
                records->check_rest();
                throw;
            }
        }
    } catch (const CsvByteRecords::NotCleanUtf8 &) { }
    if (!file.seek(0))
        throw Error(QStringLiteral("The CSV file could not be read: %1.").arg(file.errorString()));
    return build_table_by_stream(file, file_size, name);
}

} // namespace

SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name)
{
    TableBuilder builder(source_name);
    builder.expect_rows(rows.row_count());
    for (qsizetype r = 0; r < rows.row_count(); ++r)
        builder.add(rows, r);
    return builder.finish();
}

SpectralData load_vendor_spectral_table(const QString &path)
{
    const QString suffix = path_suffix(path).toLower();
    const QString name = path_file_name(path);
    if (suffix == QLatin1String(".csv"))
        return load_csv_table(path, name);
    if (suffix == QLatin1String(".xlsx"))
        return parse_vendor_spectral_table(read_xlsx_active_sheet(path), name);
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
    return build_table_by_stream(file, file.size(), name);
}

} // namespace norvessa
