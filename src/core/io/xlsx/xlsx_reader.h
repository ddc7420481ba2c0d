#pragma once

#include "io/cell_grid.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace norvessa {

// Reads the active worksheet of an XLSX workbook (the sheet selected when it was saved), by
// value: cached formula results, shared and inline strings, numbers as the sheet writes them,
// booleans as "True"/"False", date-styled numbers as date-time text. Rows that hold nothing
// are kept as empty rows so row numbers match the sheet's. Throws Error on a broken file.
CellGrid read_xlsx_active_sheet(const QString &path);

// How much one workbook may make us inflate and hold. The defaults fit any real table by a
// wide margin; a hostile file hits one of them and fails quickly, in bounded memory.
struct XlsxLimits
{
    std::int64_t sheet_bytes = std::int64_t(2) << 30; // the worksheet XML, inflated
    std::int64_t shared_strings_bytes = std::int64_t(512) << 20; // the shared-string XML
    std::int64_t small_part_bytes = std::int64_t(64) << 20; // workbook, relations, styles
    std::int64_t shared_string_count = 16'000'000;
    std::int64_t shared_string_characters = std::int64_t(64) << 20;
    std::int64_t cells = 32'000'000; // cells of the sheet, gaps within a row included
    std::int64_t cell_characters = std::int64_t(512) << 20; // text held by a grid of the sheet
    std::int64_t cell_text_bytes = std::int64_t(16) << 20; // one cell's text as collected
    // The XML of every part: nesting, elements per part, and the longest tag and run of text
    // (the XML reader holds a whole token, and checks a tag's attributes in quadratic time).
    int xml_depth = 256;
    std::int64_t small_part_elements = 1'000'000;
    std::int64_t shared_strings_elements = 160'000'000;
    std::int64_t xml_tag_bytes = std::int64_t(64) << 10;
    std::int64_t xml_text_bytes = std::int64_t(16) << 20;
    // The styles: number formats (each code no longer than this) and cell formats.
    std::int64_t number_formats = 65'536;
    qsizetype number_format_characters = 512;
    std::int64_t cell_formats = 262'144;
};

CellGrid read_xlsx_active_sheet(const QString &path, const XlsxLimits &limits);

// Takes a worksheet's cells as the scanner meets them: rows in increasing order of their
// numbers, the cells of a row in increasing column order (columns zero-based). Rows and cells
// the sheet leaves out are simply not mentioned.
class XlsxCellSink
{
public:
    virtual ~XlsxCellSink() = default;
    // A row element with this 1-based number begins.
    virtual void start_row(std::int64_t number) = 0;
    virtual void end_row() = 0;
    // A cell without a value: an empty cell, or a formula saved without its result.
    virtual void no_value(std::int64_t column) = 0;
    // A number cell that is not styled as a date: the number as the sheet writes it.
    virtual void number(std::int64_t column, std::string_view raw) = 0;
    // A cell that shows shared string number `index` (zero-based), whose text is `text`: the
    // same index always comes with the same text, so a sink may keep one copy of it.
    virtual void shared_string(std::int64_t column, qsizetype index, QStringView text) = 0;
    // Every other cell with a value, as the text the program shows for it: inline and formula
    // strings, booleans ("True"/"False"), errors, date-time texts.
    virtual void text(std::int64_t column, const QString &text) = 0;
};

// Streams the active worksheet's cells into a sink without keeping them: the route for a
// table that holds only what it needs of them.
void read_xlsx_active_sheet(
    const QString &path, XlsxCellSink &sink, const XlsxLimits &limits = XlsxLimits());

} // namespace norvessa
