#pragma once

#include "io/cell_grid.h"

#include <QString>

namespace norvessa {

// Reads the active worksheet of an XLSX workbook (the sheet selected when it was saved), by
// value: cached formula results, shared and inline strings, numbers as the sheet writes them,
// booleans as "True"/"False", date-styled numbers as date-time text. Rows that hold nothing
// are kept as empty rows so row numbers match the sheet's. Throws Error on a broken file.
CellGrid read_xlsx_active_sheet(const QString &path);

} // namespace norvessa
