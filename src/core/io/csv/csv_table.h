#pragma once

#include "io/vendor_table.h"
#include "model/spectral_data.h"

#include <QString>

namespace norvessa {

// A .csv file read as a vendor table, record by record, the values straight into the matrix:
// clean UTF-8 from the bytes a window at a time, any other file through the decoded stream.
// `source_name` names the file in messages. The caller has made sure the path is a regular
// file (the input door does).
SpectralData read_csv_vendor_table(
    const QString &path, const QString &source_name, const TableLimits &limits);

// The same, but only through the record stream of decoded text, so the quick route can be
// held to it.
SpectralData read_csv_vendor_table_by_stream(
    const QString &path, const QString &source_name, const TableLimits &limits);

} // namespace norvessa
