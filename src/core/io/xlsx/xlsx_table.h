#pragma once

#include "io/vendor_table.h"
#include "model/spectral_data.h"

#include <QString>

namespace norvessa {

// A workbook's active sheet read as a vendor table while it streams: spectral values go
// straight into the matrix, and only names and metadata are kept as text. `source_name`
// names the file in messages.
SpectralData read_xlsx_table(
    const QString &path, const QString &source_name, const TableLimits &limits);

} // namespace norvessa
