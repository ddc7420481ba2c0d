#include "io/vendor_table.h"

#include "io/csv_reader.h"
#include "io/file_bytes.h"
#include "io/xlsx_reader.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/number_parse.h"
#include "util/quoted_literal.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

using Kind = CellGrid::Kind;

// The text of a workbook number cell when it names a sample or fills a metadata value: an
// integer keeps its digits, a real number becomes the shortest text that reads back.
QString local_number_cell_text(QStringView raw)
{
    const QStringView text = trimmed_view(raw);
    bool integer = !text.isEmpty();
    for (qsizetype i = 0; i < text.size() && integer; ++i)
        integer = text[i].isDigit() || (i == 0 && text[i] == u'-');
    if (integer)
        return text.toString();
    const std::optional<double> value = parse_number(text);
    return value ? format_shortest(*value) : text.toString();
}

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
            return local_number_cell_text(grid_.view(c));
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

SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name)
{
    if (rows.row_count() < 2)
        throw Error(QStringLiteral("Input has insufficient data rows: ") + source_name);
    const Row header(rows, 0);
    if (header.size() < 3)
        throw Error(QStringLiteral(
            "Input requires a sample-name column and at least two wavelength columns."));

    std::vector<double> wavelengths;
    qsizetype column = 1;
    for (; column < header.size(); ++column) {
        const std::optional<double> value = header.number(column);
        if (!value || !std::isfinite(*value))
            break;
        wavelengths.push_back(*value);
    }
    const qsizetype k = column; // spectral columns are 1 .. k-1 (zero-based)
    const qsizetype width = k - 1;
    if (width < 2)
        throw Error(QStringLiteral("Input requires at least two numeric wavelength headers after "
                                   "the sample-name column."));
    for (size_t i = 1; i < wavelengths.size(); ++i)
        if (!(wavelengths[i] > wavelengths[i - 1]))
            throw Error(QStringLiteral(
                "Input wavelength headers must be strictly increasing before metadata columns."));

    QStringList metadata_names;
    QSet<QString> taken;
    for (qsizetype c = k; c < header.size(); ++c) {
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
        metadata_names.push_back(name);
    }

    qsizetype sample_rows = 0;
    for (qsizetype r = 1; r < rows.row_count(); ++r)
        sample_rows += !Row(rows, r).all_blank();
    if (sample_rows == 0)
        throw Error(QStringLiteral("Input has no sample rows: ") + source_name);

    SpectralData data;
    data.x_vars = Eigen::Map<const Vector>(wavelengths.data(), width);
    data.y_data.resize(sample_rows, width);
    data.sample_names.reserve(sample_rows);
    std::vector<QStringList> metadata_values(size_t(metadata_names.size()));
    for (QStringList &values : metadata_values)
        values.reserve(sample_rows);

    qsizetype out = 0;
    for (qsizetype r = 1; r < rows.row_count(); ++r) {
        const Row row(rows, r);
        if (row.all_blank())
            continue;
        const QString name = trimmed_view(row.text(0)).toString();
        data.sample_names.push_back(
            name.isEmpty() ? QStringLiteral("Sample_%1").arg(out + 1) : name);
        double *values = data.y_data.row(out).data();
        const qsizetype present = std::min(k, row.size());
        for (qsizetype c = 1; c < present; ++c) {
            const CellGrid::Cell &cell = rows.cell(r, c);
            double value;
            if (cell.kind == Kind::None || !read_number(rows.view(cell), value))
                throw Error(QStringLiteral("Non-numeric spectral value at row ")
                    + at_row_column(r + 1, c + 1));
            if (!std::isfinite(value))
                throw Error(QStringLiteral("Non-finite spectral value at row ")
                    + at_row_column(r + 1, c + 1));
            values[c - 1] = value;
        }
        if (present < k)
            throw Error(QStringLiteral("Non-numeric spectral value at row ")
                + at_row_column(r + 1, present + 1));
        for (qsizetype m = 0; m < metadata_names.size(); ++m)
            metadata_values[size_t(m)].push_back(row.text(k + m));
        ++out;
    }

    data.variable_names.reserve(width);
    for (double wl : wavelengths)
        data.variable_names.push_back(format_general(wl, 6));
    if (!metadata_names.isEmpty()) {
        std::vector<MetadataColumn> metadata;
        for (qsizetype m = 0; m < metadata_names.size(); ++m)
            metadata.emplace_back(metadata_names[m], std::move(metadata_values[size_t(m)]));
        data.t_meta.metadata = std::move(metadata);
    }
    return data;
}

SpectralData load_vendor_spectral_table(const QString &path)
{
    const QString suffix = path_suffix(path).toLower();
    const QString name = path_file_name(path);
    if (suffix == QLatin1String(".csv"))
        return parse_vendor_spectral_table(read_csv_table(path), name);
    if (suffix == QLatin1String(".xlsx"))
        return parse_vendor_spectral_table(read_xlsx_active_sheet(path), name);
    throw Error(
        QStringLiteral("Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files."));
}

} // namespace norvessa
