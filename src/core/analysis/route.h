#pragma once

#include "analysis/processed_row.h"
#include "analysis/repeat_groups.h"
#include "model/spectral_data.h"
#include "util/error.h"

#include <QString>
#include <QStringList>
#include <new>
#include <optional>
#include <stdexcept>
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

// What a step after reading (the summary, the preparation, derived rows, the result and its
// outputs) says when memory runs out on an input: the input and its size, not std::bad_alloc.
Error out_of_memory_error(const SpectralData &data);
// True for the failures that mean memory ran out (a container asked for more than it can hold
// counts too).
bool is_out_of_memory(const std::exception &error);

// Runs one step after reading on `data`, an allocation failure turned into that sentence.
template <typename Step> decltype(auto) within_memory(const SpectralData &data, Step &&step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) { }
    throw out_of_memory_error(data);
}

} // namespace norvessa
