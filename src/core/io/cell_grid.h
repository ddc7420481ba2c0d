#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace norvessa {

// The cells of a table file (CSV records or the rows of a worksheet), kept in one text
// buffer so that a 5,000 x 400 table costs two allocations, not two million.
class CellGrid
{
public:
    enum class Kind : unsigned char {
        None,   // an XLSX cell without a value (CSV never produces it)
        Text,   // text exactly as the cell holds it
        Number, // an XLSX numeric cell: the sheet's own number text, e.g. "1342" or "0.1234"
    };

    struct Cell
    {
        qsizetype offset = 0;
        qsizetype length = 0;
        Kind kind = Kind::None;
    };

    qsizetype row_count() const { return static_cast<qsizetype>(row_starts_.size()) - 1; }
    qsizetype cell_count(qsizetype row) const { return row_starts_[row + 1] - row_starts_[row]; }
    const Cell &cell(qsizetype row, qsizetype column) const { return cells_[row_starts_[row] + column]; }
    QStringView view(const Cell &c) const { return QStringView(text_).mid(c.offset, c.length); }

    // Building, row by row: append cells, then end the row (an empty row has no cells).
    void add_cell(QStringView text, Kind kind = Kind::Text)
    {
        cells_.push_back({text_.size(), text.size(), kind});
        text_.append(text);
    }
    void add_empty_cell() { cells_.push_back({text_.size(), 0, Kind::None}); }
    void end_row() { row_starts_.push_back(static_cast<qsizetype>(cells_.size())); }
    void reserve(qsizetype cells, qsizetype characters)
    {
        cells_.reserve(static_cast<size_t>(cells));
        text_.reserve(characters);
    }
    // Direct access for readers that decode straight into the buffer.
    QString &buffer() { return text_; }
    void add_cell_at(qsizetype offset, qsizetype length, Kind kind = Kind::Text)
    {
        cells_.push_back({offset, length, kind});
    }

private:
    QString text_;
    std::vector<Cell> cells_;
    std::vector<qsizetype> row_starts_{0};
};

} // namespace norvessa
