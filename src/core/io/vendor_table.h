#pragma once

#include "io/cell_grid.h"
#include "model/spectral_data.h"

#include <QString>

#include <cstdint>

namespace norvessa {

// What one table may make us hold beside its matrix of values.
struct TableLimits
{
    // The sample names and metadata, their texts and the lists that hold them. Far beyond any
    // real table; a shared string shown by many cells counts once.
    std::int64_t text_bytes = std::int64_t(256) << 20;
};

// Reads the strict vendor layout: row 1 holds a sample-name header, a run of strictly
// increasing numeric wavelengths and optional metadata column names; every further row that
// is not blank is one sample. `source_name` names the file in messages. Every wavelength and
// value it returns is finite (any other fails the read).
SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name);

// A table file read as above by the reader its name asks for: a workbook's active sheet for
// .xlsx, any other name as CSV. Without the input door's checks and validation, so that tools
// and tests can hold one reader to another; the program opens files through the door.
SpectralData load_vendor_spectral_table(const QString &path);
// The same within other limits.
SpectralData read_vendor_spectral_table(const QString &path, const TableLimits &limits);

// A .csv file read as above, but only through the record stream of decoded text (the route
// for files that are not clean UTF-8).
SpectralData load_vendor_csv_by_stream(const QString &path);

} // namespace norvessa
