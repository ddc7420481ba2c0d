#include "analysis/preprocessing.h"

#include "analysis/repeat_groups.h"
#include "util/error.h"
#include "util/quoted_literal.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace norvessa {

namespace {

constexpr double FLAT_SPREAD = 1e-12;

struct RowStats
{
    Vector mean;
    Vector sd;
    std::vector<bool> finite;
};

// Mean and sample SD of each row over `columns`; works on any Eigen block or matrix.
template <typename Block> RowStats row_stats(const Block &columns)
{
    const Eigen::Index rows = columns.rows();
    const double k = double(columns.cols());
    RowStats stats { Vector(rows), Vector(rows), std::vector<bool>(size_t(rows)) };
    for (Eigen::Index i = 0; i < rows; ++i) {
        const auto row = columns.row(i).array();
        const double m = row.sum() / k;
        const double ss = (row - m).square().sum();
        stats.mean[i] = m;
        stats.sd[i] = std::sqrt(ss / (k - 1.0));
        // A NaN or infinite value makes the sum non-finite (overflow only where the SD would be
        // too).
        stats.finite[size_t(i)] = std::isfinite(m);
    }
    return stats;
}

RowStats masked_row_stats(const Matrix &spectra, const ColumnMask &mask)
{
    std::vector<Eigen::Index> columns;
    for (Eigen::Index c = 0; c < mask.size(); ++c)
        if (mask[c])
            columns.push_back(c);
    const bool contiguous
        = !columns.empty() && columns.back() - columns.front() + 1 == Eigen::Index(columns.size());
    if (contiguous)
        return row_stats(spectra.middleCols(columns.front(), Eigen::Index(columns.size())));
    const Matrix gathered = spectra(Eigen::all, columns);
    return row_stats(gathered);
}

bool spread_usable(double sd)
{
    return std::isfinite(sd) && sd > FLAT_SPREAD;
}

} // namespace

QString snv_range_label(const QString &range_key)
{
    if (range_key == QLatin1String("full"))
        return QStringLiteral("Full range");
    if (range_key == QLatin1String("first_overtone"))
        return QStringLiteral("First overtone 1300\u20131600 nm");
    if (range_key == QLatin1String("combination"))
        return QStringLiteral("Combination 1100\u20131300 nm");
    throw Error(QStringLiteral("Unknown SNV range: ") + range_key);
}

ColumnMask snv_range_mask(const Vector &wavelengths, const QString &range_key)
{
    ColumnMask mask;
    if (range_key == QLatin1String("full")) {
        mask = ColumnMask::Constant(wavelengths.size(), true);
    } else if (range_key == QLatin1String("first_overtone")) {
        mask = wavelengths.array() >= 1298.0 && wavelengths.array() <= 1601.0;
    } else if (range_key == QLatin1String("combination")) {
        mask = wavelengths.array() >= 1100.0 && wavelengths.array() <= 1300.0;
    } else {
        throw Error(QStringLiteral("Unknown SNV range: ") + range_key);
    }
    if (mask.count() < 2)
        throw Error(QStringLiteral("The selected SNV range needs at least two spectral columns."));
    return mask;
}

std::vector<bool> snv_usable_rows(
    const Matrix &spectra, const Vector &wavelengths, const QString &range_key)
{
    if (spectra.cols() != wavelengths.size())
        throw Error(QStringLiteral("SNV input does not match the spectral wavelength range."));
    const RowStats stats = masked_row_stats(spectra, snv_range_mask(wavelengths, range_key));
    std::vector<bool> usable(size_t(spectra.rows()));
    for (Eigen::Index i = 0; i < spectra.rows(); ++i)
        usable[size_t(i)] = stats.finite[size_t(i)] && spread_usable(stats.sd[i]);
    return usable;
}

void snv_in_place(Matrix &spectra, const ColumnMask &mask)
{
    if (spectra.cols() != mask.size())
        throw Error(QStringLiteral("SNV input does not match the spectral wavelength range."));
    const RowStats stats = masked_row_stats(spectra, mask);
    for (Eigen::Index i = 0; i < spectra.rows(); ++i)
        if (!spread_usable(stats.sd[i]))
            throw Error(QStringLiteral(
                "SNV cannot process a spectrum with zero variance in the selected range."));
    for (Eigen::Index i = 0; i < spectra.rows(); ++i)
        spectra.row(i) = (spectra.row(i).array() - stats.mean[i]) / stats.sd[i];
}

Matrix snv_over_mask(const Matrix &spectra, const ColumnMask &mask)
{
    Matrix result = spectra;
    snv_in_place(result, mask);
    return result;
}

Matrix snv_selected_range(
    const Matrix &spectra, const Vector &wavelengths, const QString &range_key)
{
    if (spectra.cols() != wavelengths.size())
        throw Error(QStringLiteral("SNV input does not match the spectral wavelength range."));
    return snv_over_mask(spectra, snv_range_mask(wavelengths, range_key));
}

void standardize_in_place(Matrix &spectra)
{
    const Eigen::Index n = spectra.rows();
    const Eigen::Index width = spectra.cols();
    if (n == 0)
        throw Error(QStringLiteral("Standardization requires selected spectra."));
    if (n == 1) {
        spectra.setZero();
        return;
    }
    // Row-major storage: accumulate whole rows so every step runs along contiguous memory.
    Eigen::ArrayXd mean = Eigen::ArrayXd::Zero(width);
    for (Eigen::Index i = 0; i < n; ++i)
        mean += spectra.row(i).transpose().array();
    mean /= double(n);
    Eigen::ArrayXd squares = Eigen::ArrayXd::Zero(width);
    for (Eigen::Index i = 0; i < n; ++i) {
        auto row = spectra.row(i).transpose().array();
        row -= mean;
        squares += row.square();
    }
    const Eigen::ArrayXd sd = (squares / double(n - 1)).sqrt();
    // `sd > FLAT_SPREAD` is false for NaN too, so a column without a number also becomes zeros.
    const Eigen::Array<bool, Eigen::Dynamic, 1> keep = sd > FLAT_SPREAD;
    const Eigen::ArrayXd divisor = keep.select(sd, 1.0);
    for (Eigen::Index i = 0; i < n; ++i) {
        auto row = spectra.row(i).transpose().array();
        row = keep.select(row / divisor, 0.0);
    }
}

Matrix standardize_columns(const Matrix &spectra)
{
    Matrix result = spectra;
    standardize_in_place(result);
    return result;
}

void apply_preview_recipe_in_place(
    Matrix &spectra, const Vector &wavelengths, const DemoRecipe &recipe, const QString &range_key)
{
    for (qsizetype i = 0; i < recipe.transforms.size(); ++i) {
        const QString &name = recipe.transforms.at(i);
        if (name == SNV_STEP) {
            if (spectra.cols() != wavelengths.size())
                throw Error(
                    QStringLiteral("SNV input does not match the spectral wavelength range."));
            snv_in_place(spectra, snv_range_mask(wavelengths, range_key));
            continue;
        }
        const RecipeStep *step = find_recipe_step(name);
        if (!step)
            throw Error(QStringLiteral("Unknown preprocessing step: ") + message_excerpt(name));
        const QJsonObject parameters
            = i < recipe.per_transform.size() ? recipe.per_transform.at(i) : QJsonObject();
        step->operation(spectra, parameters);
    }
}

Matrix apply_preview_recipe(const Matrix &spectra, const Vector &wavelengths,
    const DemoRecipe &recipe, const QString &range_key)
{
    Matrix result = spectra;
    apply_preview_recipe_in_place(result, wavelengths, recipe, range_key);
    return result;
}

QString preview_workflow_label(const DemoRecipe &recipe, const QString &range_key)
{
    QStringList parts;
    if (recipe.contains(SNV_STEP))
        parts.append(QStringLiteral("SNV (") + snv_range_label(range_key) + QLatin1Char(')'));
    if (recipe.contains(STANDARDIZE_STEP))
        parts.append(QStringLiteral("standardization"));
    return parts.isEmpty() ? QStringLiteral("No preprocessing") : parts.join(QStringLiteral(" + "));
}

std::vector<PreviewProcessedRow> prepare_preview_groups(const SpectralData &data,
    const DemoRecipe &recipe, const QStringList &selected_group_names, const QString &snv_range)
{
    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
    const QSet<QString> selected(selected_group_names.begin(), selected_group_names.end());
    if (selected.isEmpty())
        throw Error(QStringLiteral("Select at least one sample group before continuing."));

    QSet<QString> known;
    for (const DemoSampleGroup &group : summary.groups)
        known.insert(group.name);
    QList<std::u32string> unknown;
    for (const QString &name : selected)
        if (!known.contains(name))
            unknown.append(name.toStdU32String());
    if (!unknown.isEmpty()) {
        // Code-point order, which UTF-16 comparison would get wrong past U+FFFF.
        std::sort(unknown.begin(), unknown.end());
        QStringList names;
        for (const std::u32string &name : unknown)
            names.append(message_excerpt(QString::fromStdU32String(name)));
        throw Error(
            QStringLiteral("Unknown sample group selection: ") + names.join(QStringLiteral(", ")));
    }

    std::vector<const DemoSampleGroup *> groups;
    for (const DemoSampleGroup &group : summary.groups)
        if (selected.contains(group.name))
            groups.push_back(&group);

    const Eigen::Index scans = data.y_data.rows();
    // A validated input always has one name per scan; anything else would index past the end.
    if (data.sample_names.size() != scans)
        throw Error(QStringLiteral("The input has a different number of sample names and scans."));
    std::vector<bool> usable(size_t(scans), true);
    if (recipe.contains(SNV_STEP))
        usable = snv_usable_rows(data.y_data, data.x_vars, snv_range);
    for (const DemoSampleGroup *group : groups)
        for (qsizetype row : group->row_indices)
            if (!usable[size_t(row)])
                throw Error(message_excerpt(group->name)
                    + QStringLiteral(" contains a scan with no variation across the selected SNV "
                                     "range, so it cannot be normalised. Deselect that group or "
                                     "choose a different range."));

    // Every usable scan of the file goes through the recipe, so standardisation sees them all.
    std::vector<Eigen::Index> kept;
    std::vector<Eigen::Index> position(size_t(scans), -1);
    kept.reserve(size_t(scans));
    for (Eigen::Index i = 0; i < scans; ++i) {
        if (usable[size_t(i)]) {
            position[size_t(i)] = Eigen::Index(kept.size());
            kept.push_back(i);
        }
    }
    // One working copy, changed in place by every step: fresh pages cost as much as the work.
    Matrix processed
        = Eigen::Index(kept.size()) == scans ? data.y_data : Matrix(data.y_data(kept, Eigen::all));
    apply_preview_recipe_in_place(processed, data.x_vars, recipe, snv_range);

    const QString label = preview_workflow_label(recipe, snv_range);
    std::vector<PreviewProcessedRow> rows;
    rows.reserve(groups.size());
    for (const DemoSampleGroup *group : groups) {
        Eigen::RowVectorXd sum = Eigen::RowVectorXd::Zero(processed.cols());
        for (qsizetype row : group->row_indices)
            sum += processed.row(position[size_t(row)]);
        PreviewProcessedRow prepared;
        prepared.name = group->name;
        prepared.values = (sum / double(group->row_indices.size())).transpose();
        prepared.source_groups = QStringList { group->name };
        prepared.formula = label + QStringLiteral(" average (") + group->name + QLatin1Char(')');
        prepared.repeat_count = group->repeat_count();
        rows.push_back(std::move(prepared));
    }
    return rows;
}

} // namespace norvessa
