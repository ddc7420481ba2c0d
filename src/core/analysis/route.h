#pragma once

#include "analysis/processed_row.h"
#include "analysis/repeat_groups.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace norvessa {

// The groups a route prepares: the carried ones (every group of the file, in file order, when
// none is named), then the baseline when it is not one of them; a baseline is prepared like
// any carried group.
QStringList groups_to_prepare(const DemoRepeatSummary &summary, const QStringList &carried,
    const std::optional<QString> &baseline);

// Each row minus the baseline ("A − B"), in order. All are made before any is returned, so a
// failure gives none.
std::vector<PreviewProcessedRow> subtract_baseline(
    const std::vector<PreviewProcessedRow> &rows, const PreviewProcessedRow &baseline);

// What a route plots of its prepared groups: with a baseline, every other prepared group minus
// it (the baseline is not plotted alone); without one, the prepared groups themselves.
std::vector<PreviewProcessedRow> rows_to_plot(
    const std::vector<PreviewProcessedRow> &prepared, const std::optional<QString> &baseline);

} // namespace norvessa
