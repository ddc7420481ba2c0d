#include "analysis/preprocessing.h"

#include "analysis/repeat_groups.h"
#include "util/error.h"
#include "util/parallel_tasks.h"
#include "util/quoted_literal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

namespace norvessa {

namespace {

constexpr double FLAT_SPREAD = 1e-12;

struct RowStats
{
    Vector mean;
    Vector sd;
    std::vector<char> finite; // bytes, not bits: rows are written from several threads
};

// Rows per task of the row-wise steps, and the fewest values worth sharing among threads: below
// that, waking the pool costs more than the work.
constexpr Eigen::Index ROWS_PER_TASK = 256;
constexpr Eigen::Index PARALLEL_VALUES = 1 << 16;

// Runs work(first, end) over consecutive row ranges covering [0, rows), on threads when the
// matrix is large. Every row is handled by one task alone, so the result is the same as one
// pass in order.
template <typename Work> void for_row_blocks(Eigen::Index rows, Eigen::Index cols, const Work &work)
{
    if (rows * cols < PARALLEL_VALUES) {
        work(Eigen::Index(0), rows);
        return;
    }
    const int tasks = int((rows + ROWS_PER_TASK - 1) / ROWS_PER_TASK);
    run_in_parallel(tasks, [&](int task) {
        const Eigen::Index first = Eigen::Index(task) * ROWS_PER_TASK;
        work(first, std::min(rows, first + ROWS_PER_TASK));
    });
}

// Mean and sample SD of each row over `columns`; works on any Eigen block or matrix.
template <typename Block> RowStats row_stats(const Block &columns)
{
    const Eigen::Index rows = columns.rows();
    const double k = double(columns.cols());
    RowStats stats { Vector(rows), Vector(rows), std::vector<char>(size_t(rows)) };
    for_row_blocks(rows, columns.cols(), [&](Eigen::Index first, Eigen::Index end) {
        for (Eigen::Index i = first; i < end; ++i) {
            const auto row = columns.row(i).array();
            const double m = row.sum() / k;
            const double ss = (row - m).square().sum();
            stats.mean[i] = m;
            stats.sd[i] = std::sqrt(ss / (k - 1.0));
            // A NaN or infinite value makes the sum non-finite (overflow only where the SD would
            // be too).
            stats.finite[size_t(i)] = std::isfinite(m);
        }
    });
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

namespace {

std::vector<bool> usable_rows(const RowStats &stats)
{
    std::vector<bool> usable(stats.finite.size());
    for (size_t i = 0; i < usable.size(); ++i)
        usable[i] = stats.finite[i] && spread_usable(stats.sd[Eigen::Index(i)]);
    return usable;
}

} // namespace

std::vector<bool> snv_usable_rows(
    const Matrix &spectra, const Vector &wavelengths, const QString &range_key)
{
    if (spectra.cols() != wavelengths.size())
        throw Error(QStringLiteral("SNV input does not match the spectral wavelength range."));
    return usable_rows(masked_row_stats(spectra, snv_range_mask(wavelengths, range_key)));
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
    for_row_blocks(spectra.rows(), spectra.cols(), [&](Eigen::Index first, Eigen::Index end) {
        for (Eigen::Index i = first; i < end; ++i)
            spectra.row(i) = (spectra.row(i).array() - stats.mean[i]) / stats.sd[i];
    });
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

namespace {

// Rows of scans; past eight columns each starts on a cache line, so threads that own different
// blocks of eight columns never write to one line.
class PaddedRows
{
public:
    PaddedRows(Eigen::Index rows, Eigen::Index cols)
        : rows_(rows)
        , cols_(cols)
        // Narrower rows are one block, and padding them would multiply tiny rows' memory.
        , stride_(cols <= 8 ? cols : (cols + 7) / 8 * 8)
        , data_(static_cast<double *>(
              std::aligned_alloc(
                  64, (size_t(std::max<Eigen::Index>(1, rows * stride_)) * 8 + 63) / 64 * 64)))
    {
        if (!data_)
            throw std::bad_alloc();
    }
    Eigen::Index rows() const { return rows_; }
    Eigen::Index cols() const { return cols_; }
    double *row(Eigen::Index i) { return data_.get() + i * stride_; }
    Eigen::Map<Eigen::RowVectorXd> row_vector(Eigen::Index i) { return { row(i), cols_ }; }

private:
    struct Free
    {
        void operator()(double *p) const { std::free(p); }
    };
    Eigen::Index rows_;
    Eigen::Index cols_;
    Eigen::Index stride_;
    std::unique_ptr<double, Free> data_;
};

// standardize_in_place's steps for columns [first, end) of every row, in its order.
void standardize_block(PaddedRows &scans, Eigen::Index first, Eigen::Index end)
{
    const Eigen::Index n = scans.rows();
    const Eigen::Index count = end - first;
    if (n == 1) {
        std::fill(scans.row(0) + first, scans.row(0) + end, 0.0);
        return;
    }
    double mean[8] = {}, squares[8] = {}, divisor[8];
    bool keep[8];
    for (Eigen::Index i = 0; i < n; ++i) {
        const double *x = scans.row(i) + first;
        for (Eigen::Index c = 0; c < count; ++c)
            mean[c] += x[c];
    }
    for (Eigen::Index c = 0; c < count; ++c)
        mean[c] /= double(n);
    // The centred values are stored only once the SD is known: one write of the rows, not two.
    for (Eigen::Index i = 0; i < n; ++i) {
        const double *x = scans.row(i) + first;
        for (Eigen::Index c = 0; c < count; ++c) {
            const double centred = x[c] - mean[c];
            squares[c] += centred * centred;
        }
    }
    for (Eigen::Index c = 0; c < count; ++c) {
        const double sd = std::sqrt(squares[c] / double(n - 1));
        // False for NaN too, so a column without a number also becomes zeros.
        keep[c] = sd > FLAT_SPREAD;
        divisor[c] = keep[c] ? sd : 1.0;
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        double *x = scans.row(i) + first;
        for (Eigen::Index c = 0; c < count; ++c)
            x[c] = keep[c] ? (x[c] - mean[c]) / divisor[c] : 0.0;
    }
}

// The delivered recipe (SNV, then standardisation) over the usable scans, and each group's mean
// of them. Every value sees the operations of snv_in_place, standardize_in_place and a group's
// running sum, in their order, so the numbers are theirs; the work is only shared out: scans
// among threads for SNV and the means, blocks of columns for the column sums.
Matrix snv_standardised_group_means(const Matrix &spectra, const std::vector<Eigen::Index> &kept,
    const RowStats &stats, const DemoRepeatSummary &summary, const std::vector<qsizetype> &groups,
    const std::vector<Eigen::Index> &position)
{
    const Eigen::Index n = Eigen::Index(kept.size());
    const Eigen::Index cols = spectra.cols();
    if (n == 0)
        throw Error(QStringLiteral("Standardization requires selected spectra."));
    PaddedRows scans(n, cols);
    for_row_blocks(n, cols, [&](Eigen::Index first, Eigen::Index end) {
        for (Eigen::Index i = first; i < end; ++i) {
            const Eigen::Index from = kept[size_t(i)];
            scans.row_vector(i) = (spectra.row(from).array() - stats.mean[from]) / stats.sd[from];
        }
    });
    const int blocks = int((cols + 7) / 8);
    if (n * cols < PARALLEL_VALUES) {
        for (int b = 0; b < blocks; ++b)
            standardize_block(scans, Eigen::Index(b) * 8, std::min(cols, Eigen::Index(b + 1) * 8));
    } else {
        run_in_parallel(blocks, [&](int b) {
            standardize_block(scans, Eigen::Index(b) * 8, std::min(cols, Eigen::Index(b + 1) * 8));
        });
    }
    Matrix means(Eigen::Index(groups.size()), cols);
    for_row_blocks(means.rows(), cols, [&](Eigen::Index first, Eigen::Index end) {
        Eigen::RowVectorXd sum(cols);
        for (Eigen::Index g = first; g < end; ++g) {
            const std::span<const qsizetype> rows = summary.group_rows(groups[size_t(g)]);
            sum.setZero();
            for (qsizetype row : rows)
                sum += scans.row_vector(position[size_t(row)]);
            means.row(g) = sum / double(rows.size());
        }
    });
    return means;
}

} // namespace

std::vector<PreviewProcessedRow> prepare_preview_groups(const SpectralData &data,
    const DemoRecipe &recipe, const QStringList &selected_group_names, const QString &snv_range)
{
    return prepare_preview_groups(data, summarize_demo_repeats(data.sample_names), recipe,
        selected_group_names, snv_range);
}

std::vector<PreviewProcessedRow> prepare_preview_groups(const SpectralData &data,
    const DemoRepeatSummary &summary, const DemoRecipe &recipe,
    const QStringList &selected_group_names, const QString &snv_range)
{
    if (selected_group_names.isEmpty())
        throw Error(QStringLiteral("Select at least one sample group before continuing."));

    // Through the summary's own name index: a set of a million names would cost more than the
    // rows made here, and a Qt hash that cannot grow ends the program rather than throwing.
    std::vector<bool> chosen(size_t(summary.group_count()), false);
    QList<std::u32string> unknown;
    for (const QString &name : selected_group_names) {
        const qsizetype group = summary.find_group(name);
        if (group >= 0)
            chosen[size_t(group)] = true;
        else
            unknown.append(name.toStdU32String());
    }
    if (!unknown.isEmpty()) {
        // Code-point order, which UTF-16 comparison would get wrong past U+FFFF.
        std::sort(unknown.begin(), unknown.end());
        unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
        QStringList names;
        for (const std::u32string &name : unknown)
            names.append(message_excerpt(QString::fromStdU32String(name)));
        throw Error(
            QStringLiteral("Unknown sample group selection: ") + names.join(QStringLiteral(", ")));
    }
    std::vector<qsizetype> groups;
    for (qsizetype g = 0; g < summary.group_count(); ++g)
        if (chosen[size_t(g)])
            groups.push_back(g);

    const Eigen::Index scans = data.y_data.rows();
    // A validated input always has one name per scan; anything else would index past the end.
    if (data.sample_names.size() != scans)
        throw Error(QStringLiteral("The input has a different number of sample names and scans."));
    const bool snv = recipe.contains(SNV_STEP);
    if (snv && data.y_data.cols() != data.x_vars.size())
        throw Error(QStringLiteral("SNV input does not match the spectral wavelength range."));
    std::optional<RowStats> snv_stats;
    std::vector<bool> usable(size_t(scans), true);
    if (snv) {
        snv_stats = masked_row_stats(data.y_data, snv_range_mask(data.x_vars, snv_range));
        usable = usable_rows(*snv_stats);
    }
    for (const qsizetype group : groups) {
        for (qsizetype row : summary.group_rows(group)) {
            if (usable[size_t(row)])
                continue;
            // Finite values whose mean or spread is not: the sums overflowed, which is no
            // lack of variation.
            const bool overflow
                = !(snv_stats->finite[size_t(row)] && std::isfinite(snv_stats->sd[row]))
                && data.y_data.row(row).allFinite();
            if (overflow)
                throw Error(QStringLiteral("SNV overflows: values too large to normalise in %1. "
                                           "Deselect that group or rescale the file's values.")
                                .arg(message_excerpt(summary.group_name(group))));
            throw Error(message_excerpt(summary.group_name(group))
                + QStringLiteral(" contains a scan with no variation across the selected SNV "
                                 "range, so it cannot be normalised. Deselect that group or "
                                 "choose a different range."));
        }
    }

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
    const auto texts = std::make_shared<const RowTexts>(RowTexts {
        preview_workflow_label(recipe, snv_range) + QStringLiteral(" average ("), true, {} });
    // Made once the means are: the rows and what makes the means are not held at once.
    std::vector<PreviewProcessedRow> rows;
    const auto name_rows = [&](const auto &values_of) {
        rows.resize(groups.size());
        run_in_parallel(int((groups.size() + 63) / 64), [&](int task) {
            const size_t end = std::min(groups.size(), size_t(task + 1) * 64);
            for (size_t g = size_t(task) * 64; g < end; ++g) {
                PreviewProcessedRow &prepared = rows[g];
                prepared.name = summary.group_name(groups[g]);
                prepared.made_as = prepared.name;
                prepared.values = values_of(g);
                prepared.repeat_count = summary.repeat_count(groups[g]);
                prepared.texts = texts;
            }
        });
    };
    if (recipe.transforms == QStringList { SNV_STEP, STANDARDIZE_STEP }) {
        const Matrix means
            = snv_standardised_group_means(data.y_data, kept, *snv_stats, summary, groups, position);
        // What made the means is not needed by the rows: let it go before they are made.
        snv_stats.reset();
        std::vector<Eigen::Index>().swap(kept);
        std::vector<Eigen::Index>().swap(position);
        name_rows([&](size_t g) { return Vector(means.row(Eigen::Index(g)).transpose()); });
        return rows;
    }

    // One working copy, changed in place by every step: fresh pages cost as much as the work.
    Matrix processed
        = Eigen::Index(kept.size()) == scans ? data.y_data : Matrix(data.y_data(kept, Eigen::all));
    apply_preview_recipe_in_place(processed, data.x_vars, recipe, snv_range);
    // Each group's mean sums its scans in order, whichever thread takes it.
    name_rows([&](size_t g) {
        Eigen::RowVectorXd sum = Eigen::RowVectorXd::Zero(processed.cols());
        const std::span<const qsizetype> members = summary.group_rows(groups[g]);
        for (qsizetype row : members)
            sum += processed.row(position[size_t(row)]);
        return Vector((sum / double(members.size())).transpose());
    });
    return rows;
}

} // namespace norvessa
