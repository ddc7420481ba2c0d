#pragma once

// The prepared spectra behind an aquagram: each plotted row over the whole wavelength grid,
// and for a prepared group the spread of its scans after the same recipe.

#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "model/spectral_data.h"

#include <QString>
#include <optional>
#include <vector>

namespace norvessa {

// The wavelengths, in nm, that SNV takes its mean and SD from: the first and last column of
// the range. No value when the recipe has no SNV step.
struct SnvSpan
{
    double low = 0.0;
    double high = 0.0;
};
std::optional<SnvSpan> snv_span(
    const Vector &wavelengths, const DemoRecipe &recipe, const QString &range_key);

// Per plotted row: the sample SD (n − 1), wavelength by wavelength, of the usable scans of the
// row's group after the recipe, run as for the prepared rows over every usable scan of the
// file. Empty for a derived row (no repeat count) and for a group of one scan.
std::vector<Vector> prepared_scan_spread(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows);

// How far along the recipe the spectra are shown: the usable scans as read, after SNV over the
// chosen range alone, or after the whole recipe.
enum class SpectraStage { Raw, Snv, Prepared };
// "raw", "snv", "prepared"; parse_spectra_stage() takes the same words.
QString spectra_stage_key(SpectraStage stage);
std::optional<SpectraStage> parse_spectra_stage(const QString &key);

// One usable scan of a plotted prepared group at a stage.
struct StagedScan
{
    QString name; // its sample name
    int line = 0; // the plotted row it belongs to
    Vector values;
};

// A scan of the file that SNV leaves out as unusable (and so the standardisation too).
struct LeftOutScan
{
    QString name;
    bool missing_values = false; // else: no variation in the SNV range
};

// The plotted rows at a stage. Prepared keeps the rows' own values; Raw and SNV take each
// prepared group's mean of its usable scans at that stage and build derived rows from their
// operands by their own formula. A row that cannot be rebuilt (no derivation) has no values.
struct StagedSpectra
{
    SpectraStage stage = SpectraStage::Prepared;
    std::vector<Vector> values; // per row
    std::vector<Vector> spread; // per row: sample SD (n − 1) of a group of two or more scans
    std::vector<StagedScan> scans; // when asked for, row by row in the file's order
    std::vector<LeftOutScan> left_out; // in the file's order
};
StagedSpectra staged_spectra(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows, SpectraStage stage,
    bool with_scans);

} // namespace norvessa
