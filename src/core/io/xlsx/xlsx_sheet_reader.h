#pragma once

#include "io/cell_grid.h"
#include "io/xlsx/xlsx_reader.h"
#include "io/xlsx/xlsx_workbook.h"
#include "io/xlsx/zip_archive.h"

#include <cstdint>
#include <vector>

namespace norvessa {

struct XlsxSheetInputs
{
    const XlsxSharedStrings &strings;
    const std::vector<bool> &date_styles;
    bool date1904 = false;
    const XlsxLimits &limits;
};

// Streams one worksheet part into a sink. The worksheet is the one part that can be large,
// so it goes through a small scanner of its own rather than a general XML reader: it reads
// the inflated bytes in chunks, understands just the XML a worksheet uses (elements,
// attributes, text with character and entity references, CDATA, comments, processing
// instructions), and refuses document type declarations. Nothing of the sheet is kept here:
// what the cells cost is up to the sink.
void read_xlsx_sheet(const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs,
    XlsxCellSink &sink);

// The same into a grid of every cell, with the rows the sheet leaves out present as empty
// rows (so row numbers match the sheet's) and gaps in a row as cells without a value.
CellGrid read_xlsx_sheet(
    const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs);

} // namespace norvessa
