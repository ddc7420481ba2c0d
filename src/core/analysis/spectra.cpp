/*
 * Shows plotted rows at a chosen stage of the recipe, with the spread and the single scans of each
 * prepared group. Sample names are summarized into groups, and each row's derivation tree tells
 * which groups it needs. The scans SNV can use are taken through the stage and averaged per group.
 * Derived rows are then recomputed from those means by walking the same tree. An empty vector
 * stands for "no values" all the way through.
 */
#include "analysis/spectra.h"

#include "analysis/preprocessing.h"
#include "analysis/repeat_groups.h"
#include "util/error.h"

#include <cmath>
#include <functional>

namespace norvessa {

namespace {

// Column by column, the sample SD (divisor n − 1) of two or more scans.
Vector sample_sd(const Matrix &scans)
{
    const Eigen::RowVectorXd mean = scans.colwise().mean();
    const Eigen::RowVectorXd squares = (scans.rowwise() - mean).array().square().colwise().sum();
    // Needs at least two scans, since one would make the divisor zero; the caller checks this.
    // Values 1 and 3 in a column have mean 2 and squares adding up to 2, so the SD is the root of
    // 2 / 1, about 1.41.
    return (squares.array() / double(scans.rows() - 1)).sqrt().transpose();
}

} // namespace

std::optional<SnvSpan> snv_span(
    const Vector &wavelengths, const DemoRecipe &recipe, const QString &range_key)
{
    if (!recipe.contains(SNV_STEP))
        return std::nullopt;
    const ColumnMask mask = snv_range_mask(wavelengths, range_key);
    // first is set once and last moves on with every selected column, so a mask of 0, 1, 1, 0
    // gives the wavelengths of columns 1 and 2.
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
    return staged_spectra(data, recipe, range_key, rows, SpectraStage::Prepared, false).spread;
}

QString spectra_stage_key(SpectraStage stage)
{
    switch (stage) {
    case SpectraStage::Raw:
        return QStringLiteral("raw");
    case SpectraStage::Snv:
        return QStringLiteral("snv");
    case SpectraStage::Prepared:
        break;
    }
    return QStringLiteral("prepared");
}

std::optional<SpectraStage> parse_spectra_stage(const QString &key)
{
    // Compares with the words spectra_stage_key() gives, so the two directions cannot drift apart.
    // The match is exact: "Raw" gives no value.
    for (SpectraStage stage : { SpectraStage::Raw, SpectraStage::Snv, SpectraStage::Prepared })
        if (key == spectra_stage_key(stage))
            return stage;
    return std::nullopt;
}

namespace {

// Marks the summary's groups that `d` is made of. Per group of the summary, not in a Qt hash of
// names: a million groups stay cheap, and a hash that cannot grow would end the program.
void collect_groups(
    const RowDerivation *d, const DemoRepeatSummary &summary, std::vector<bool> &involved)
{
    if (!d)
        return;
    // A group name the summary does not know marks nothing; its mean is then missing, and
    // rebuilt() returns an empty row for it.
    if (d->kind == RowDerivation::Kind::Group)
        if (const qsizetype group = summary.find_group(d->group); group >= 0)
            involved[size_t(group)] = true;
    for (const auto &operand : d->operands)
        collect_groups(operand.get(), summary, involved);
}

// The row's values from its groups' means (per group of the summary, empty for none) by its own
// formula; empty when a group has none.
Vector rebuilt(
    const RowDerivation *d, const DemoRepeatSummary &summary, const std::vector<Vector> &means)
{
    if (!d)
        return {};
    switch (d->kind) {
    case RowDerivation::Kind::Group: {
        const qsizetype group = summary.find_group(d->group);
        return group < 0 ? Vector() : means[size_t(group)];
    }
    case RowDerivation::Kind::Difference: {
        if (d->operands.size() != 2)
            return {};
        const Vector left = rebuilt(d->operands[0].get(), summary, means);
        const Vector right = rebuilt(d->operands[1].get(), summary, means);
        // Checking the left side for emptiness and then both for equal size also catches an empty
        // right side.
        if (left.size() == 0 || left.size() != right.size())
            return {};
        return left - right;
    }
    case RowDerivation::Kind::Average:
    case RowDerivation::Kind::Sum:
        break;
    }
    if (d->operands.empty())
        return {};
    // As the derived-row operation adds: from zero, operand by operand.
    Vector sum;
    for (const auto &operand : d->operands) {
        const Vector v = rebuilt(operand.get(), summary, means);
        // One operand without values empties the whole result, so an average is not quietly taken
        // over fewer operands than its formula names.
        if (v.size() == 0 || (sum.size() && sum.size() != v.size()))
            return {};
        if (sum.size() == 0)
            sum = Vector::Zero(v.size());
        sum += v;
    }
    // Average and Sum share the loop and differ only here: operands 2 and 4 add up to 6, and the
    // average is 6 / 2 = 3.
    if (d->kind == RowDerivation::Kind::Average)
        sum /= double(d->operands.size());
    return sum;
}

} // namespace

StagedSpectra staged_spectra(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows, SpectraStage stage,
    bool with_scans)
{
    StagedSpectra out;
    out.stage = stage;
    out.values.resize(rows.size());
    out.spread.resize(rows.size());
    const Eigen::Index scans = data.y_data.rows();
    // Groups are found from the names, and their row numbers index the matrix below, so both must
    // count the same scans.
    if (data.sample_names.size() != scans)
        throw Error(QStringLiteral("The input has a different number of sample names and scans."));

    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
    std::vector<std::shared_ptr<const RowDerivation>> derivations(rows.size());
    std::vector<bool> involved(size_t(summary.group_count()), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        derivations[i] = derivation_of(rows[i]);
        collect_groups(derivations[i].get(), summary, involved);
    }

    // A recipe with SNV drops its unusable scans at the Raw stage too, so a group's mean is taken
    // over the same scans at each stage.
    const bool snv = recipe.contains(SNV_STEP) || stage == SpectraStage::Snv;
    std::vector<bool> usable(size_t(scans), true);
    if (snv)
        usable = snv_usable_rows(data.y_data, data.x_vars, range_key);
    std::vector<bool> involved_scan(size_t(scans), false);
    for (qsizetype group = 0; group < summary.group_count(); ++group)
        if (involved[size_t(group)])
            for (qsizetype row : summary.group_rows(group))
                involved_scan[size_t(row)] = true;
    if (snv) {
        const ColumnMask mask = snv_range_mask(data.x_vars, range_key);
        // Covers the whole file, not just the plotted groups. A scan with a non-finite value
        // inside the SNV range is reported as having missing values; values outside the range do
        // not count.
        for (Eigen::Index i = 0; i < scans; ++i) {
            if (usable[size_t(i)])
                continue;
            bool finite = true;
            for (Eigen::Index c = 0; c < mask.size(); ++c)
                finite = finite && (!mask[c] || std::isfinite(data.y_data(i, c)));
            out.left_out.push_back({ data.sample_names[i], !finite });
        }
    }

    // The stage's scans: every usable one for the whole recipe (standardisation runs across
    // the file), else only those of the groups the rows are made of.
    std::vector<Eigen::Index> kept;
    // Maps a scan of the file to its row in staged, and kept maps back. With four scans of which
    // scan 1 is dropped, kept is 0, 2, 3 and position is 0, -1, 1, 2.
    std::vector<Eigen::Index> position(size_t(scans), -1);
    for (Eigen::Index i = 0; i < scans; ++i) {
        if (usable[size_t(i)] && (stage == SpectraStage::Prepared || involved_scan[size_t(i)])) {
            position[size_t(i)] = Eigen::Index(kept.size());
            kept.push_back(i);
        }
    }
    // Stays empty when no scan is kept. No group has members then, so its rows are not read below.
    Matrix staged;
    if (!kept.empty()) {
        const Matrix chosen = data.y_data(kept, Eigen::all);
        if (stage == SpectraStage::Raw)
            staged = chosen;
        else if (stage == SpectraStage::Snv)
            staged = snv_selected_range(chosen, data.x_vars, range_key);
        else
            staged = apply_preview_recipe(chosen, data.x_vars, recipe, range_key);
    }

    // A group that no row needs, or whose scans were all left out, keeps an empty mean, which
    // rebuilt() takes as missing.
    std::vector<Vector> means(size_t(summary.group_count()));
    std::vector<std::vector<Eigen::Index>> members_of(size_t(summary.group_count()));
    for (qsizetype group = 0; group < summary.group_count(); ++group) {
        if (!involved[size_t(group)])
            continue;
        // These are row numbers of staged, not of the file.
        std::vector<Eigen::Index> members;
        for (qsizetype row : summary.group_rows(group))
            if (position[size_t(row)] >= 0)
                members.push_back(position[size_t(row)]);
        if (members.empty())
            continue;
        Vector sum = Vector::Zero(staged.cols());
        for (Eigen::Index m : members)
            sum += staged.row(m).transpose();
        means[size_t(group)] = sum / double(members.size());
        members_of[size_t(group)] = std::move(members);
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const PreviewProcessedRow &row = rows[i];
        out.values[i] = stage == SpectraStage::Prepared ? row.values
                                                        : rebuilt(derivations[i].get(), summary, means);
        // Spread and scans belong to a prepared group's own row.
        const RowDerivation *d = derivations[i].get();
        // Derived rows stop here with an empty spread and no scans.
        if (!row.repeat_count || !d || d->kind != RowDerivation::Kind::Group)
            continue;
        const qsizetype group = summary.find_group(d->group);
        if (group < 0 || members_of[size_t(group)].empty())
            continue;
        const std::vector<Eigen::Index> &members = members_of[size_t(group)];
        if (members.size() > 1) {
            out.spread[i] = sample_sd(staged(members, Eigen::all));
        }
        // The name is looked up through kept, because m counts rows of staged while sample_names
        // follows the file. The line number is the row's place in rows.
        if (with_scans)
            for (Eigen::Index m : members)
                out.scans.push_back(
                    { data.sample_names[kept[size_t(m)]], int(i), staged.row(m).transpose() });
    }
    return out;
}

} // namespace norvessa
