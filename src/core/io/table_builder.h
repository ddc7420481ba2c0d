#pragma once

#include "io/cell_grid.h"
#include "io/vendor_table.h"
#include "model/spectral_data.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace norvessa {

// About what a text costs a record: its place in a list, and unless it is empty a block of
// its own (a header, the characters, the allocator's rounding).
inline constexpr std::int64_t TEXT_SLOT_BYTES = 24;
inline std::int64_t own_text_bytes(qsizetype length)
{
    return length == 0 ? 0 : 32 + 2 * std::int64_t(length);
}

// The text without surrounding white space, sharing the original when there is none.
QString trimmed_text(const QString &text);

// Refuses a sample name that holds a control character other than white space, naming its row.
void refuse_control_in_name(const QString &name, qsizetype row_number);

// "{row}, column {column}." as the spectral-value messages end.
QString at_row_column(qsizetype row, qsizetype column);

// The vendor layout, applied as a table's rows arrive one at a time, the header first: a CSV
// file record by record, or a worksheet cell by cell. Fails (Error) at the first departure
// from the layout, and when names and metadata pass the bound of its limits.
class TableBuilder
{
public:
    TableBuilder(const QString &source_name, const TableLimits &limits);

    // Rows expected, which sizes the matrix once (it grows as rows come, in any case).
    void expect_rows(qsizetype rows) { expected_rows_ = rows; }
    // Counts `bytes` more of names and metadata against the bound.
    void hold(std::int64_t bytes);

    // Row `r` of a grid as the next row of the table.
    void add(const CellGrid &rows, qsizetype r);
    // For one whole grid read at once (not a record rebuilt row after row): cells that share
    // their text in the grid, as a workbook's shared strings do, share one name or metadata
    // text, counted once.
    void share_grid_texts() { share_grid_texts_ = true; }
    SpectralData finish();

    // A table without metadata columns whose header is read can take plain rows directly:
    // values written to plain_row_storage(), then the row committed with its name.
    bool takes_plain_rows() const { return row_count_ >= 2 && metadata_names_.isEmpty(); }
    qsizetype width() const { return k_ - 1; }
    double *plain_row_storage() { return row_storage(); }
    // Room for `rows` plain rows, one after the other, each then committed by add_plain_row().
    double *plain_rows_storage(qsizetype rows);
    void add_plain_row(const QString &name);
    // A row that holds nothing but blanks: skipped, and counted in the numbering of rows.
    void add_blank_row() { ++row_count_; }

    // Cell by cell, rows with their own numbers (rows left out hold nothing): the header's
    // cells go to header(); reach_row() says which row comes next, which judges the header
    // when it is the second or later; a sample row's values go to row_storage() and the row
    // is committed with its name (trimmed) and one text per metadata column.
    CellGrid &header() { return header_; }
    void reach_row(qsizetype number);
    qsizetype spectral_end() const { return k_; } // spectral columns are 1 .. spectral_end() - 1
    qsizetype metadata_count() const { return metadata_names_.size(); }
    double *row_storage();
    // The name the row took (an empty one names it by its place among the sample rows).
    // `name_checked`: the caller already judged this name's characters (a name many rows
    // share is judged once, at its first row).
    const QString &commit_row(
        const QString &name, const std::vector<QString> &metadata, bool name_checked = false);

private:
    void read_header();
    void add_sample(const CellGrid &rows, qsizetype r, qsizetype row_number);
    void push_name(const QString &name, bool checked = false);
    // `fresh`, when given, tells whether the text was read now rather than shared.
    QString cell_text(const CellGrid &rows, qsizetype r, qsizetype column, bool trim,
        std::int64_t &bytes, bool *fresh = nullptr);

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

    // The texts of a whole grid's cells by where they sit in it (2 * offset, + 1 trimmed).
    bool share_grid_texts_ = false;
    QHash<qsizetype, QString> grid_texts_;
};

} // namespace norvessa
