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

} // namespace norvessa
