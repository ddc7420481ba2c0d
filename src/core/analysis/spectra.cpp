/*
 * Gives the wavelength span that SNV draws on and, for each plotted group row, the SD of its scans
 * after the recipe. The spread is found by grouping the scans again by name, running the usable
 * ones through the recipe together, and taking the SD over the members of each wanted group.
 * Results stay parallel to the given rows; a row without a spread keeps an empty vector.
 */
#include "analysis/spectra.h"

#include "analysis/preprocessing.h"
#include "analysis/repeat_groups.h"
#include "util/error.h"

#include <QHash>
#include <cmath>

namespace norvessa {

std::optional<SnvSpan> snv_span(
    const Vector &wavelengths, const DemoRecipe &recipe, const QString &range_key)
{
    if (!recipe.contains(SNV_STEP))
        return std::nullopt;
    // The mask call throws when fewer than two columns match, so `first` and `last` are both set
    // after the loop.
    const ColumnMask mask = snv_range_mask(wavelengths, range_key);
    Eigen::Index first = -1, last = -1;
    for (Eigen::Index c = 0; c < mask.size(); ++c) {
        if (!mask[c])
            continue;
        if (first < 0)
            first = c;
        last = c;
    }
    return SnvSpan { wavelengths[first], wavelengths[last] };
}

std::vector<Vector> prepared_scan_spread(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows)
{
    std::vector<Vector> spread(rows.size());
    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
    // The pointers lead into summary.groups, which must stay unchanged for as long as they are
    // used.
    QHash<QString, const DemoSampleGroup *> groups;
    for (const DemoSampleGroup &group : summary.groups)
        groups.insert(group.name, &group);
    std::vector<const DemoSampleGroup *> wanted(rows.size(), nullptr);
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PreviewProcessedRow &row = rows[i];
        if (!row.repeat_count || row.source_groups.size() != 1)
            continue;
        const DemoSampleGroup *group = groups.value(row.source_groups.front());
        if (group && group->row_indices.size() > 1) {
            wanted[i] = group;
            any = true;
        }
    }
    if (!any)
        return spread;

    const Eigen::Index scans = data.y_data.rows();
    // The row indices of the groups come from the sample names, so they fit the spectra only when
    // both counts agree.
    if (data.sample_names.size() != scans)
        throw Error(QStringLiteral("The input has a different number of sample names and scans."));
    std::vector<bool> usable(size_t(scans), true);
    if (recipe.contains(SNV_STEP))
        usable = snv_usable_rows(data.y_data, data.x_vars, range_key);
    std::vector<Eigen::Index> kept;
    // Maps a scan to its row among the kept ones, or -1 if dropped: usable, unusable, usable gives
    // 0, -1, 1. All usable scans are kept, not just the wanted groups, because standardization
    // takes its column statistics from every row it is given.
    std::vector<Eigen::Index> position(size_t(scans), -1);
    for (Eigen::Index i = 0; i < scans; ++i) {
        if (usable[size_t(i)]) {
            position[size_t(i)] = Eigen::Index(kept.size());
            kept.push_back(i);
        }
    }
    // The same scans through the same recipe as the prepared rows came from.
    const Matrix processed = apply_preview_recipe(
        data.y_data(kept, Eigen::all), data.x_vars, recipe, range_key);

    for (size_t i = 0; i < rows.size(); ++i) {
        const DemoSampleGroup *group = wanted[i];
        if (!group)
            continue;
        std::vector<Eigen::Index> members;
        for (qsizetype row : group->row_indices)
            if (position[size_t(row)] >= 0)
                members.push_back(position[size_t(row)]);
        // With one member left, n − 1 would be 0, so the row keeps its empty vector.
        if (members.size() < 2)
            continue;
        const Matrix scans_of_group = processed(members, Eigen::all);
        const Eigen::RowVectorXd mean = scans_of_group.colwise().mean();
        const Eigen::RowVectorXd squares
            = (scans_of_group.rowwise() - mean).array().square().colwise().sum();
        // Two scans with 1 and 3 at a wavelength have mean 2 and squares summing to 2; divided by
        // 1, the SD is about 1.41.
        spread[i] = (squares.array() / double(members.size() - 1)).sqrt().transpose();
    }
    return spread;
}

} // namespace norvessa
