#pragma once

#include "analysis/processed_row.h"

#include <QString>
#include <optional>
#include <vector>

namespace norvessa {

// Each word's first letter upper case, the rest lower case ("sUM total" -> "Sum Total").
QString title_case(const QString &text);

// A new row from prepared or derived rows: "average", "add" or "subtract" (trimmed, any case).
// A subtraction takes subtract_left and subtract_right when both are given, else exactly two rows.
PreviewProcessedRow create_preview_derived_row(const QString &operation,
    const std::vector<PreviewProcessedRow> &rows,
    const std::optional<PreviewProcessedRow> &subtract_left = {},
    const std::optional<PreviewProcessedRow> &subtract_right = {});

// Each row minus `right` ("A − B"), as create_preview_derived_row("subtract") makes each, in
// order; their derivations are kept in shared blocks, which a million differences make cheaper.
std::vector<PreviewProcessedRow> subtract_from_each(
    const std::vector<PreviewProcessedRow> &rows, const PreviewProcessedRow &right);

} // namespace norvessa
