/*
 * Turns the stream of cells from the worksheet scanner into a CellGrid in memory.
 * read_xlsx_sheet() hands a GridSink to the scanning overload of the same name, which calls it row
 * by row and cell by cell in increasing order, and then moves the finished grid out. The sink
 * fills the gaps the scanner passes over, and bounds the text it holds. Its inputs are kept by
 * reference and must outlive it.
 */
#include "io/xlsx/xlsx_sheet_reader.h"

#include "util/error.h"

#include <string_view>
#include <vector>

namespace norvessa {

namespace {

// The whole sheet as a grid: rows left out become empty rows, gaps cells without a value.
class GridSink final : public XlsxCellSink
{
public:
    explicit GridSink(const XlsxSheetInputs &inputs)
        : inputs_(inputs)
    {
        // -1 marks a string not yet copied into the grid's text.
        string_offsets_.assign(size_t(inputs.strings.size()), -1);
    }

    void start_row(std::int64_t number) override
    {
        // Empty rows cost one index each, and the scanner's row bound caps them.
        while (grid_.row_count() < number - 1)
            grid_.end_row();
        // Padding stops one short of the new row: after row 1, row 4 closes two empty rows, and
        // its own end_row() makes the fourth.
        next_column_ = 0;
    }
    void end_row() override { grid_.end_row(); }
    void no_value(std::int64_t column) override
    {
        fill_to(column);
        grid_.add_empty_cell();
    }
    void number(std::int64_t column, std::string_view raw) override
    {
        fill_to(column);
        // The digits are written straight into the grid's text, and the cell is then recorded by
        // offset and length.
        QString &text = grid_.buffer();
        const qsizetype offset = text.size();
        const size_t n = raw.size();
        bool ascii = true;
        for (size_t i = 0; i < n; ++i)
            ascii &= uchar(raw[i]) < 0x80;
        if (ascii) {
            text.resize(offset + qsizetype(n));
            QChar *out = text.data() + offset;
            for (size_t i = 0; i < n; ++i)
                out[i] = QChar(char16_t(uchar(raw[i])));
        } else {
            text.append(QString::fromUtf8(raw.data(), qsizetype(n)));
        }
        grid_.add_cell_at(offset, text.size() - offset, CellGrid::Kind::Number);
        check_characters();
    }
    void shared_string(std::int64_t column, qsizetype index, QStringView s) override
    {
        fill_to(column);
        // A string used by many cells is held once.
        qsizetype &offset = string_offsets_[size_t(index)];
        if (offset < 0) {
            offset = grid_.buffer().size();
            grid_.buffer().append(s);
        }
        grid_.add_cell_at(offset, s.size(), CellGrid::Kind::Text);
        check_characters();
    }
    void text(std::int64_t column, const QString &text) override
    {
        fill_to(column);
        grid_.add_cell(text, CellGrid::Kind::Text);
        check_characters();
    }

    CellGrid take() { return std::move(grid_); }

private:
    void fill_to(std::int64_t column)
    {
        // With next_column_ at 1, a cell in column 3 first adds empty cells for 1 and 2 and leaves
        // next_column_ at 4. The caller must then add exactly one cell, or later columns shift.
        for (; next_column_ < column; ++next_column_)
            grid_.add_empty_cell();
        next_column_ = column + 1;
    }
    void check_characters()
    {
        // Runs after the append, so the limit can be passed by one cell's text before the read
        // stops.
        if (grid_.buffer().size() > inputs_.limits.cell_characters)
            throw Error(QStringLiteral("The worksheet holds more than %L1 characters of cell "
                                       "text, more than Norvessa reads.")
                            .arg(inputs_.limits.cell_characters));
    }

    const XlsxSheetInputs &inputs_;
    CellGrid grid_;
    std::vector<qsizetype> string_offsets_; // where each shared string sits in the grid text
    std::int64_t next_column_ = 0;
};

} // namespace

CellGrid read_xlsx_sheet(
    const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs)
{
    GridSink sink(inputs);
    read_xlsx_sheet(archive, index, inputs, sink);
    return sink.take();
}

} // namespace norvessa
