/*
 * Chooses which sample groups to prepare, then turns the prepared rows into the rows that are
 * plotted. A baseline passed to both steps is added to the selection first, so the later search by
 * name can find its row. Failures come out as errors with a readable message.
 */
#include "analysis/route.h"

#include "analysis/derived_rows.h"
#include "util/error.h"
#include "util/quoted_literal.h"

namespace norvessa {

QStringList groups_to_prepare(const DemoRepeatSummary &summary, const QStringList &carried,
    const std::optional<QString> &baseline)
{
    QStringList selection = carried;
    if (selection.isEmpty())
        selection = summary.group_names();
    // Appending last leaves the carried order as it was: carried B, A with baseline C gives B, A,
    // C.
    if (baseline && !selection.contains(*baseline))
        selection << *baseline;
    return selection;
}

std::vector<PreviewProcessedRow> subtract_baseline(
    const std::vector<PreviewProcessedRow> &rows, const PreviewProcessedRow &baseline)
{
    // All are made before any is returned, so a failure gives none.
    return subtract_from_each(rows, baseline);
}

std::vector<PreviewProcessedRow> rows_to_plot(
    const std::vector<PreviewProcessedRow> &prepared, const std::optional<QString> &baseline)
{
    if (!baseline)
        return prepared;
    const PreviewProcessedRow *baseline_row = nullptr;
    std::vector<PreviewProcessedRow> others;
    for (const PreviewProcessedRow &row : prepared) {
        // The pointer refers into prepared, which stays unchanged during the loop. A row with the
        // baseline's name is kept out of others, so the baseline is not subtracted from itself.
        if (row.name == *baseline)
            baseline_row = &row;
        else
            others.push_back(row);
    }
    if (!baseline_row)
        throw Error(
            QStringLiteral("Unknown sample group selection: ") + message_excerpt(*baseline));
    return subtract_baseline(others, *baseline_row);
}

Error out_of_memory_error(const SpectralData &data)
{
    return Error(
        QStringLiteral("Not enough memory to process %1: %L2 scans \u00D7 %L3 wavelengths.")
            .arg(message_excerpt(data.t_meta.source_name.value_or(QString())))
            .arg(data.y_data.rows())
            .arg(data.x_vars.size()));
}

bool is_out_of_memory(const std::exception &error)
{
    return dynamic_cast<const std::bad_alloc *>(&error) != nullptr
        || dynamic_cast<const std::length_error *>(&error) != nullptr;
}

} // namespace norvessa
