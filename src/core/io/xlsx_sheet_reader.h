#pragma once

#include "io/cell_grid.h"
#include "io/xlsx_reader.h"
#include "io/xlsx_workbook.h"
#include "io/zip_archive.h"

#include <vector>

namespace norvessa {

struct XlsxSheetInputs
{
    const XlsxSharedStrings &strings;
    const std::vector<bool> &date_styles;
    bool date1904 = false;
    const XlsxLimits &limits;
};

// Streams one worksheet part into a grid. The worksheet is the one part that can be large,
// so it goes through a small scanner of its own rather than a general XML reader: it reads
// the inflated bytes in chunks, understands just the XML a worksheet uses (elements,
// attributes, text with character and entity references, CDATA, comments, processing
// instructions), and refuses document type declarations.
CellGrid read_xlsx_sheet(
    const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs);

} // namespace norvessa
