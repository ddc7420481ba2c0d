/*
 * Turns table rows into a matrix of spectra with sample names and metadata, holding the header
 * back until a second row arrives. Rows come whole through add(), or the caller writes values into
 * storage it is handed and then commits the row with its name. The length of names_ is the number
 * of committed samples and so the index of the next matrix row, while row_count_ also counts the
 * header and blank rows and serves the messages. finish() moves the collected data out, so a
 * builder serves one table.
 */
#include "io/table_builder.h"

#include "util/error.h"
#include "util/number_format.h"
#include "util/number_parse.h"
#include "util/quoted_literal.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace norvessa {

namespace {

using Kind = CellGrid::Kind;

// Reads one grid row as if it were padded with empty cells, so callers need no check for short
// rows. It keeps a reference, so the grid must outlive it.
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

} // namespace

QString at_row_column(qsizetype row, qsizetype column)
{
    return QStringLiteral("%1, column %2.").arg(row).arg(column);
}

QString trimmed_text(const QString &text)
{
    const QStringView trimmed = trimmed_view(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

TableBuilder::TableBuilder(const QString &source_name, const TableLimits &limits)
    : source_name_(source_name)
    , limits_(limits)
{ }

void TableBuilder::hold(std::int64_t bytes)
{
    held_bytes_ += bytes;
    // The new bytes are added before the test; a total exactly at the limit still passes.
    if (held_bytes_ > limits_.text_bytes)
        throw Error(QStringLiteral("The sample names and metadata of this table take more than "
                                   "%1 of memory, more than Norvessa opens.")
                        .arg(describe_byte_count(limits_.text_bytes)));
}

void TableBuilder::add(const CellGrid &rows, qsizetype r)
{
    ++row_count_;
    if (row_count_ == 1) {
        // Judged only once a second row shows the table is not too short.
        for (qsizetype c = 0; c < rows.cell_count(r); ++c) {
            const CellGrid::Cell &cell = rows.cell(r, c);
            hold(TEXT_SLOT_BYTES + 2 * std::int64_t(cell.length));
            if (cell.kind == Kind::None)
                header_.add_empty_cell();
            else
                header_.add_cell(rows.view(cell), cell.kind);
        }
        header_.end_row();
        return;
    }
    // The header must be read before the first sample, because it sets k_ and the matrix width. A
    // blank second row triggers this too.
    if (row_count_ == 2)
        read_header();
    add_sample(rows, r, row_count_);
}

SpectralData TableBuilder::finish()
{
    if (row_count_ < 2)
        throw Error(QStringLiteral("Input has insufficient data rows: ") + source_name_);
    const qsizetype n = names_.size();
    if (n == 0)
        throw Error(QStringLiteral("Input has no sample rows: ") + source_name_);
    // Column 0 holds the name, so k_ = 4 gives 3 wavelengths, the same number as wavelengths_
    // holds.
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

// Splits the header at its first cell that is not a finite number. For "Name, 900, 905, 910, Site"
// the loop stops at column 4, so k_ = 4, columns 1 to 3 are spectral and metadata starts at 4. The
// wavelengths must be one unbroken run: a text such as "915" after "Site" is taken as a metadata
// name and refused for its first character.
void TableBuilder::read_header()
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
    // Equal neighbours are refused as well: 900, 900 fails.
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
            // The number is the zero-based column, so a blank header in the sixth column becomes
            // "Metadata_5".
            name = QStringLiteral("Metadata_%1").arg(c);
        } else {
            if (!is_ascii_letter(trimmed[0]))
                throw Error(
                    QStringLiteral("Metadata header in column %1 must begin with a letter: ")
                        .arg(c + 1)
                    + quoted_literal(message_excerpt(trimmed)));
            name = trimmed.toString();
        }
        // Keeps metadata names unique: three columns called "Site" become "Site", "Site_2" and
        // "Site_3".
        if (taken.contains(name)) {
            int suffix = 2;
            while (taken.contains(name + u'_' + QString::number(suffix)))
                ++suffix;
            name += u'_' + QString::number(suffix);
        }
        hold(
            4 * TEXT_SLOT_BYTES + 2 * own_text_bytes(name.size())); // the list, the set, the column
        taken.insert(name);
        metadata_names_.push_back(name);
    }
    metadata_values_.resize(size_t(metadata_names_.size()));
    // At least one row is allocated even without an estimate. An estimate may be too high, as
    // finish() cuts the unused rows.
    const qsizetype rows = std::max<qsizetype>(expected_rows_, 1);
    values_.resize(rows, k_ - 1);
    names_.reserve(rows);
}

void refuse_control_in_name(const QString &name, qsizetype row_number)
{
    if (const std::optional<char16_t> c = control_character_in_name(name)) [[unlikely]]
        throw Error(QStringLiteral("The sample name in row %1 holds a control character (%2), "
                                   "which a sample name cannot hold.")
                        .arg(row_number)
                        .arg(code_point_text(*c)));
}

// A blank row leaves no sample, but its number is already counted, so later messages still give
// the row's place in the table.
void TableBuilder::add_sample(const CellGrid &rows, qsizetype r, qsizetype row_number)
{
    const Row row(rows, r);
    if (row.all_blank())
        return;
    std::int64_t bytes = TEXT_SLOT_BYTES;
    bool fresh = true;
    const QString name = cell_text(rows, r, 0, true, bytes, &fresh);
    if (fresh)
        refuse_control_in_name(name, row_number);
    // Numbered by sample, not by table row: an unnamed third sample is "Sample_3" even after blank
    // rows.
    names_.push_back(name.isEmpty() ? QStringLiteral("Sample_%1").arg(names_.size() + 1) : name);
    if (name.isEmpty())
        bytes += own_text_bytes(names_.back().size());
    const qsizetype out = names_.size() - 1;
    // Doubling keeps the copying rare as rows arrive: 1 row grows to 16, then 32. The row pointer
    // is taken afterwards because a resize can move the storage.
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
    // The row ended before the last wavelength, and the first missing column is named: with k_ = 4
    // and 3 cells, that is column 4.
    if (present < k_)
        throw Error(QStringLiteral("Non-numeric spectral value at row ")
            + at_row_column(row_number, present + 1));
    // Counted as each text is taken, so a wide row of long texts stops at the bound.
    hold(bytes);
    // A row too short for a metadata column adds an empty text, so each metadata list stays as
    // long as names_.
    for (qsizetype m = 0; m < metadata_names_.size(); ++m) {
        bytes = TEXT_SLOT_BYTES;
        metadata_values_[size_t(m)].push_back(cell_text(rows, r, k_ + m, false, bytes));
        hold(bytes);
    }
}

// Adds the cost of a newly read text to `bytes`; a text found in grid_texts_ costs nothing.
// `fresh` is only ever set to false, so the caller must start it as true.
QString TableBuilder::cell_text(const CellGrid &rows, qsizetype r, qsizetype column, bool trim,
    std::int64_t &bytes, bool *fresh)
{
    const auto read = [&] {
        const QString text = Row(rows, r).text(column);
        return trim ? trimmed_view(text).toString() : text;
    };
    if (!share_grid_texts_ || column >= rows.cell_count(r)
        || rows.cell(r, column).kind != Kind::Text || rows.cell(r, column).length == 0) {
        QString text = read();
        bytes += own_text_bytes(text.size());
        return text;
    }
    // Trimmed and untrimmed forms get separate keys: offset 50 gives 101 and 100. The key leaves
    // out the length, which is why empty texts are kept out above.
    const qsizetype key = 2 * rows.cell(r, column).offset + (trim ? 1 : 0);
    const auto at = grid_texts_.constFind(key);
    if (at != grid_texts_.cend()) {
        if (fresh)
            *fresh = false;
        return *at;
    }
    const QString text = read();
    bytes += own_text_bytes(text.size());
    return *grid_texts_.insert(key, text);
}

// Hands out the row after the last committed one without claiming it: until a name is pushed,
// another call returns the same row. Growth can make earlier pointers invalid.
double *TableBuilder::row_storage()
{
    const qsizetype out = names_.size();
    if (out == values_.rows())
        values_.conservativeResize(std::max<Eigen::Index>(16, 2 * values_.rows()), k_ - 1);
    return values_.row(out).data();
}

double *TableBuilder::plain_rows_storage(qsizetype rows)
{
    const qsizetype out = names_.size();
    // Takes the larger of the need and a doubling: with 10 of 16 rows used and 40 wanted, it grows
    // to 50 rather than 32.
    if (out + rows > values_.rows())
        values_.conservativeResize(std::max<Eigen::Index>(out + rows, 2 * values_.rows()), k_ - 1);
    return values_.row(out).data();
}

void TableBuilder::push_name(const QString &name, bool checked)
{
    // The message uses row_count_, so the row must be counted before its name is pushed.
    if (!checked)
        refuse_control_in_name(name, row_count_);
    names_.push_back(name.isEmpty() ? QStringLiteral("Sample_%1").arg(names_.size() + 1) : name);
}

void TableBuilder::add_plain_row(const QString &name)
{
    ++row_count_;
    push_name(trimmed_text(name));
    hold(TEXT_SLOT_BYTES + own_text_bytes(names_.back().size()));
}

void TableBuilder::reach_row(qsizetype number)
{
    // True only when the count first passes from below 2 to 2 or more, so the header is read once
    // even if the numbers jump from 1 to 5.
    const bool judge = row_count_ < 2 && number >= 2;
    row_count_ = std::max(row_count_, number);
    if (!judge)
        return;
    if (header_.row_count() == 0)
        header_.end_row(); // the sheet leaves the header row out
    read_header();
}

// Expects at least metadata_count() texts, as the loop does not check the length. It does not add
// to the held bytes.
const QString &TableBuilder::commit_row(
    const QString &name, const std::vector<QString> &metadata, bool name_checked)
{
    push_name(name, name_checked);
    for (size_t m = 0; m < metadata_values_.size(); ++m)
        metadata_values_[m].push_back(metadata[m]);
    return names_.back();
}

} // namespace norvessa
