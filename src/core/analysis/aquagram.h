#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "model/spectral_data.h"

#include <QStringList>
#include <vector>

namespace norvessa {

// The aquagram of the ticked rows, in plotting order, at the twelve Classic-12 coordinates.
DemoAnalysis generate_preview_aquagram(const SpectralData &data, const DemoRecipe &recipe,
    const std::vector<PreviewProcessedRow> &processed_rows,
    const QStringList &selected_group_names);

} // namespace norvessa
