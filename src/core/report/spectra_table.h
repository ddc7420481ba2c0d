#pragma once

#include "analysis/intervals.h"
#include "analysis/processed_row.h"
#include "analysis/spectra.h"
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
// The same at a stage: for Raw and SNV each line's label gains " raw" or " SNV"; with `spread`
// (one per line, empty where a line has none) a line that has one is followed by its "… SD"
// column.
QByteArray spectra_csv_bytes(const Vector &wavelengths,
    const std::vector<PreviewProcessedRow> &lines, const IntervalResult *intervals,
    SpectraStage stage, const std::vector<Vector> *spread = nullptr);
// One column per scan, headed by its sample name, after the "Wavelength (nm)" column.
QByteArray spectra_scans_csv_bytes(const Vector &wavelengths, const std::vector<StagedScan> &scans);
void write_spectra_csv(const Vector &wavelengths, const std::vector<PreviewProcessedRow> &lines,
    const QString &path, const IntervalResult *intervals = nullptr);

} // namespace norvessa
