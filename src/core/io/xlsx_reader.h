#pragma once

#include "io/cell_grid.h"

#include <QString>
#include <QStringView>

#include <cstdint>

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
    std::int64_t shared_string_characters = std::int64_t(256) << 20;
    std::int64_t cells = 32'000'000; // cells of the grid, gaps filled in included
    std::int64_t cell_characters = std::int64_t(512) << 20; // text held by the grid
};

CellGrid read_xlsx_active_sheet(const QString &path, const XlsxLimits &limits);

// The text of a Number cell as the program shows it (names, metadata): a number written
// without '.', 'e' or 'E' is an integer and gives its digits ("1342", "-7"); any other gives
// the shortest decimal text that reads back as the same double ("1342.5", "1342.0").
QString number_cell_text(QStringView raw);

} // namespace norvessa
