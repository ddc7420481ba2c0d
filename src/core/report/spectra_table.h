#pragma once

#include "analysis/intervals.h"
#include "analysis/processed_row.h"
#include "model/spectral_data.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace norvessa {

// The prepared spectra as a table: a header record "Wavelength (nm)" and one column per line,
// named as in the result CSV ("Stone1 (#0070c0)"); then one record per wavelength, the
// wavelength as its shortest round-trip text and the values as the result CSV writes them.
// With intervals (at every channel), each line's column is followed by its lower and upper ones.
QByteArray spectra_csv_bytes(const Vector &wavelengths,
    const std::vector<PreviewProcessedRow> &lines, const IntervalResult *intervals = nullptr);
void write_spectra_csv(const Vector &wavelengths, const std::vector<PreviewProcessedRow> &lines,
    const QString &path, const IntervalResult *intervals = nullptr);

} // namespace norvessa
