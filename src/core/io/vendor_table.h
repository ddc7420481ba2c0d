#pragma once

#include "io/cell_grid.h"
#include "model/spectral_data.h"

#include <QString>

namespace norvessa {

// Reads the strict vendor layout: row 1 holds a sample-name header, a run of strictly
// increasing numeric wavelengths and optional metadata column names; every further row that
// is not blank is one sample. `source_name` names the file in messages.
SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name);

// Reads a .csv or .xlsx file's cells and parses them as above.
SpectralData load_vendor_spectral_table(const QString &path);

} // namespace norvessa
