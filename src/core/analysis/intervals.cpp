#include "analysis/intervals.h"

#include "analysis/aquagram_engine.h"
#include "analysis/preprocessing.h"
#include "model/wamacs.h"
#include "util/error.h"
#include "util/parallel_tasks.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace norvessa {

namespace {

constexpr double FLAT_SPREAD = 1e-12;
constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;
// Replicates per task: a task is the unit the threads share, fixed so that the work, and with it
// every sum, is the same at any thread count.
constexpr int REPLICATES_PER_TASK = 8;
// Replicate values held at once (doubles); wider requests run in blocks of channels.
constexpr size_t VALUE_BUDGET = size_t(8) << 20;

inline std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

inline std::uint64_t draw(std::uint64_t seed, std::uint64_t k)
{
    return mix(seed + (k + 1) * GOLDEN_GAMMA);
}

inline int index_of_draw(std::uint64_t x, int n)
{
    const double u = double(x >> 11) * 0x1.0p-53;
    return std::min(int(u * double(n)), n - 1);
}

// numpy's linear interpolation between two neighbouring order statistics.
inline double interpolate(double a, double b, double g)
{
    const double d = b - a;
    return g >= 0.5 ? b - d * (1.0 - g) : a + d * g;
}

// Order statistics k and k + 1 (from 0) of `values` in the order `before`; k + 2 ≤ size.
// A heap of the k + 2 first: one comparison for most values when k is small, as it is for
// the tails an interval reads.
template <typename Before>
std::pair<double, double> neighbours(
    const double *values, size_t n, size_t k, Before before, std::vector<double> &heap)
{
    heap.assign(values, values + k + 2);
    std::make_heap(heap.begin(), heap.end(), before);
    for (size_t i = k + 2; i < n; ++i)
        if (before(values[i], heap.front())) {
            std::pop_heap(heap.begin(), heap.end(), before);
            heap.back() = values[i];
            std::push_heap(heap.begin(), heap.end(), before);
        }
    std::pop_heap(heap.begin(), heap.end(), before);
    return { heap.front(), heap.back() };
}

// x[i] and x[i + 1] (x[i] again at the end) of the sorted values.
std::pair<double, double> sorted_pair(
    const double *values, size_t n, size_t i, std::vector<double> &heap)
{
    if (i + 1 >= n) {
        const double top = *std::max_element(values, values + n);
        return { top, top };
    }
    if (i + 2 <= n / 2)
        return neighbours(values, n, i, std::less<double>(), heap);
    const auto [above, below] = neighbours(values, n, n - 2 - i, std::greater<double>(), heap);
    return { below, above };
}

// The two quantiles of `values`, as linear_quantile gives them on the sorted values.
std::pair<double, double> quantile_pair(
    const double *values, size_t n, double q_low, double q_high, std::vector<double> &heap)
{
    const auto at = [&](double q) {
        const double h = double(n - 1) * q;
        const size_t i = std::min(size_t(h), n - 1);
        const auto [a, b] = sorted_pair(values, n, i, heap);
        return interpolate(a, b, h - double(i));
    };
    return { at(q_low), at(q_high) };
}

// Runs work(0) … work(count − 1) on at most `threads` threads (0: the whole pool).
template <typename Work> void run_tasks(int count, int threads, const Work &work)
{
    if (count <= 0)
        return;
    if (threads == 1 || count == 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<int> next { 0 };
    const int workers = std::min(count, threads > 0 ? threads : task_threads());
    run_in_parallel(workers, [&](int) {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(i);
    });
}

struct GroupPlan
{
    std::vector<Eigen::Index> members; // rows of the processed matrix, in file order
    std::uint64_t draws_before = 0;    // usable scans of the groups before, in summary order
    Eigen::Index first_row = 0;        // where its resampled scans start in a replicate matrix
    int slot = -1;                     // its place among the group means a replicate keeps
};

struct Node
{
    RowDerivation::Kind kind = RowDerivation::Kind::Group;
    int slot = -1; // a group's place among the kept group means
    std::vector<int> operands;
};

// The rows turned into a program over group means: nodes in an order where every operand comes
// before its user, shared operands once.
struct LinePlan
{
    std::vector<Node> nodes;
    std::vector<int> line_node;  // per row: its node, or −1 when it has no interval
    std::vector<int> line_scans; // per row: the fewest usable scans among its groups
    std::vector<int> slot_group; // per kept group mean: the index into the groups
};

class LineCompiler
{
public:
    LineCompiler(std::vector<GroupPlan> &groups, const QHash<QString, int> &group_index,
        LinePlan &plan)
        : groups_(groups)
        , group_index_(group_index)
        , plan_(plan)
    {
    }

    // The node of a derivation and the fewest scans under it; node −1 when it cannot be built.
    std::pair<int, int> compile(const RowDerivation *d)
    {
        if (const auto found = done_.find(d); found != done_.end())
            return found->second;
        std::pair<int, int> result { -1, 0 };
        if (d->kind == RowDerivation::Kind::Group) {
            const int g = group_index_.value(d->group, -1);
            const int n = g < 0 ? 0 : int(groups_[size_t(g)].members.size());
            result.second = n;
            if (n > 1) {
                GroupPlan &group = groups_[size_t(g)];
                if (group.slot < 0) {
                    group.slot = int(plan_.slot_group.size());
                    plan_.slot_group.push_back(g);
                }
                result.first = add({ d->kind, group.slot, {} });
            }
        } else {
            Node node { d->kind, -1, {} };
            int scans = std::numeric_limits<int>::max();
            bool complete = !d->operands.empty()
                && (d->kind != RowDerivation::Kind::Difference || d->operands.size() == 2);
            for (const auto &operand : d->operands) {
                const auto [child, child_scans] = operand ? compile(operand.get())
                                                          : std::pair<int, int> { -1, 0 };
                scans = std::min(scans, child_scans);
                complete = complete && child >= 0;
                node.operands.push_back(child);
            }
            result.second = d->operands.empty() ? 0 : scans;
            if (complete)
                result.first = add(std::move(node));
        }
        done_.emplace(d, result);
        return result;
    }

private:
    int add(Node node)
    {
        plan_.nodes.push_back(std::move(node));
        return int(plan_.nodes.size()) - 1;
    }

    std::vector<GroupPlan> &groups_;
    const QHash<QString, int> &group_index_;
    LinePlan &plan_;
    std::unordered_map<const RowDerivation *, std::pair<int, int>> done_;
};

// Everything a replicate needs, shared read-only by the tasks.
struct Setup
{
    // The usable scans after the row-wise steps at the start of the recipe: only the asked
    // channels when the rest is channel by channel (`fast`), else every column.
    Matrix processed;
    DemoRecipe rest;   // the steps after them
    bool fast = false; // `rest` is empty or one standardisation: channels are independent
    bool standardise = false;
    std::vector<GroupPlan> groups; // summary order; groups without a usable scan left out
    Eigen::Index scans = 0;
    LinePlan lines;
};

// Channels handled together by one pass over a task's draws: their accumulators stay in
// registers and their scans in the core's own cache.
constexpr int LANES = 8;

struct GroupSpan
{
    Eigen::Index first_row; // of its resampled scans in a replicate
    Eigen::Index n;
    int slot; // among the kept group means, or −1
};

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
// Wider registers where the processor has them; the same additions and multiplications in the
// same order either way (no fused multiply-add), so every machine gets the same bits.
#define NORVESSA_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NORVESSA_WIDE_CLONES
#endif

// One replicate over one piece of LANES channels: each kept group's sum of its resampled scans
// into sums[slot · LANES …], and the sum and sum of squares of all of them.
NORVESSA_WIDE_CLONES
void piece_sums(const double *piece, const Eigen::Index *rows, const GroupSpan *groups,
    size_t count, double *sums, double *total_out, double *squares_out)
{
    double total[LANES] = {}, squares[LANES] = {};
    for (size_t g = 0; g < count; ++g) {
        double acc[LANES] = {};
        const Eigen::Index *picked = rows + groups[g].first_row;
        for (Eigen::Index j = 0; j < groups[g].n; ++j) {
            const double *x = piece + picked[j] * LANES;
            for (int c = 0; c < LANES; ++c) {
                acc[c] += x[c];
                squares[c] += x[c] * x[c];
            }
        }
        for (int c = 0; c < LANES; ++c)
            total[c] += acc[c];
        if (groups[g].slot >= 0)
            std::copy(acc, acc + LANES, sums + size_t(groups[g].slot) * LANES);
    }
    std::copy(total, total + LANES, total_out);
    std::copy(squares, squares + LANES, squares_out);
}

// Per task scratch.
struct Scratch
{
    std::vector<Eigen::Index> rows; // per replicate of the task, its resampled scans
    std::vector<double> sums; // kept groups x LANES
    std::vector<Matrix> means; // per replicate: kept group means, one row each
    std::vector<Matrix> nodes; // per replicate: node values, one row each
    Matrix resampled;
};

class ReplicateRunner
{
public:
    ReplicateRunner(const Setup &setup, const Vector &wavelengths, const QString &range_key,
        const std::vector<Eigen::Index> &channels, const IntervalSettings &settings)
        : setup_(setup)
        , wavelengths_(wavelengths)
        , range_key_(range_key)
        , channels_(channels)
        , settings_(settings)
    {
    }

    // Columns [first, first + width) of the asked channels, in pieces of SUB_BLOCK channels,
    // shifted by their mean over the usable scans so the replicate's sums of squares lose
    // nothing to a large common level.
    void start_block(Eigen::Index first, Eigen::Index width)
    {
        first_ = first;
        width_ = width;
        if (!setup_.fast)
            return;
        level_.resize(width);
        pieces_.clear();
        for (Eigen::Index from = 0; from < width; from += LANES) {
            const Eigen::Index w = std::min<Eigen::Index>(LANES, width - from);
            Matrix piece = Matrix::Zero(setup_.scans, LANES);
            piece.leftCols(w) = setup_.processed.middleCols(first + from, w);
            const Eigen::RowVectorXd mean = piece.leftCols(w).colwise().mean();
            piece.leftCols(w).rowwise() -= mean;
            level_.segment(from, w) = mean.transpose();
            pieces_.push_back(std::move(piece));
        }
        spans_.clear();
        kept_sizes_.assign(setup_.lines.slot_group.size(), 0);
        for (const GroupPlan &group : setup_.groups) {
            // Without a standardisation only the kept groups' own scans matter.
            if (!setup_.standardise && group.slot < 0)
                continue;
            spans_.push_back({ group.first_row, Eigen::Index(group.members.size()), group.slot });
            if (group.slot >= 0)
                kept_sizes_[size_t(group.slot)] = Eigen::Index(group.members.size());
        }
    }

    // Every node's value at the block's channels in replicates [b0, b1), into scratch.nodes.
    void run(int b0, int b1, Scratch &s) const
    {
        const int count = b1 - b0;
        const Eigen::Index kept = Eigen::Index(setup_.lines.slot_group.size());
        s.means.resize(size_t(count));
        s.nodes.resize(size_t(count));
        for (int r = 0; r < count; ++r)
            s.means[size_t(r)].resize(kept, width_);
        if (setup_.fast)
            fast_group_means(b0, b1, s);
        else
            for (int r = 0; r < count; ++r)
                general_group_means(b0 + r, s.means[size_t(r)], s);
        for (int r = 0; r < count; ++r)
            evaluate(s.means[size_t(r)], s.nodes[size_t(r)]);
    }

private:
    void evaluate(const Matrix &means, Matrix &nodes) const
    {
        nodes.resize(Eigen::Index(setup_.lines.nodes.size()), width_);
        for (size_t i = 0; i < setup_.lines.nodes.size(); ++i) {
            const Node &node = setup_.lines.nodes[i];
            auto out = nodes.row(Eigen::Index(i));
            switch (node.kind) {
            case RowDerivation::Kind::Group:
                out = means.row(node.slot);
                break;
            case RowDerivation::Kind::Difference:
                out = nodes.row(node.operands[0]) - nodes.row(node.operands[1]);
                break;
            case RowDerivation::Kind::Average:
            case RowDerivation::Kind::Sum:
                // As the derived-row operation adds: from zero, operand by operand.
                out.setZero();
                for (int operand : node.operands)
                    out += nodes.row(operand);
                if (node.kind == RowDerivation::Kind::Average)
                    out /= double(node.operands.size());
                break;
            }
        }
    }

    std::uint64_t draw_number(const GroupPlan &group, int b) const
    {
        return std::uint64_t(settings_.replicates) * group.draws_before
            + std::uint64_t(b) * group.members.size();
    }

    // The resampled scans of replicate b, group by group, as rows of the processed matrix.
    void resample(int b, Eigen::Index *rows) const
    {
        for (const GroupPlan &group : setup_.groups) {
            // Without a standardisation only the kept groups' own scans matter.
            if (setup_.fast && !setup_.standardise && group.slot < 0)
                continue;
            const int n = int(group.members.size());
            const std::uint64_t k0 = draw_number(group, b);
            Eigen::Index *out = rows + group.first_row;
            for (int j = 0; j < n; ++j)
                out[j] = group.members[size_t(index_of_draw(draw(settings_.seed, k0 + j), n))];
        }
    }

    void fast_group_means(int b0, int b1, Scratch &s) const
    {
        const Eigen::Index scans = setup_.scans;
        const int count = b1 - b0;
        s.rows.resize(size_t(count) * size_t(scans));
        for (int r = 0; r < count; ++r)
            resample(b0 + r, s.rows.data() + size_t(r) * size_t(scans));
        const size_t kept = setup_.lines.slot_group.size();
        s.sums.resize(kept * LANES);
        double total_sum[LANES], squares[LANES];
        const double total = double(scans);
        for (size_t p = 0; p < pieces_.size(); ++p) {
            const Eigen::Index from = Eigen::Index(p) * LANES;
            const Eigen::Index w = std::min<Eigen::Index>(LANES, width_ - from);
            for (int r = 0; r < count; ++r) {
                piece_sums(pieces_[p].data(), s.rows.data() + size_t(r) * size_t(scans),
                    spans_.data(), spans_.size(), s.sums.data(), total_sum, squares);
                Matrix &means = s.means[size_t(r)];
                for (size_t slot = 0; slot < kept; ++slot) {
                    const double n = double(kept_sizes_[slot]);
                    for (Eigen::Index c = 0; c < w; ++c)
                        means(Eigen::Index(slot), from + c) = s.sums[slot * LANES + size_t(c)] / n;
                }
                for (Eigen::Index c = 0; c < w; ++c) {
                    auto column = means.col(from + c).array();
                    if (!setup_.standardise) {
                        column += level_[from + c];
                        continue;
                    }
                    if (scans < 2) {
                        column.setZero();
                        continue;
                    }
                    const double mean = total_sum[c] / total;
                    const double sd = std::sqrt(
                        std::max(0.0, (squares[c] - total_sum[c] * mean) / (total - 1.0)));
                    // Compared as the standardisation does: a flat or undefined spread is zero.
                    if (sd > FLAT_SPREAD)
                        column = (column - mean) / sd;
                    else
                        column.setZero();
                }
            }
        }
    }

    // Any other recipe: the whole replicate matrix through the remaining steps.
    void general_group_means(int b, Matrix &means, Scratch &s) const
    {
        const Matrix &processed = setup_.processed;
        s.rows.resize(size_t(setup_.scans));
        resample(b, s.rows.data());
        s.resampled.resize(setup_.scans, processed.cols());
        for (Eigen::Index i = 0; i < setup_.scans; ++i)
            s.resampled.row(i) = processed.row(s.rows[size_t(i)]);
        const Matrix done = apply_preview_recipe(s.resampled, wavelengths_, setup_.rest, range_key_);
        for (size_t slot = 0; slot < setup_.lines.slot_group.size(); ++slot) {
            const GroupPlan &group = setup_.groups[size_t(setup_.lines.slot_group[slot])];
            const Eigen::Index n = Eigen::Index(group.members.size());
            for (Eigen::Index c = 0; c < width_; ++c) {
                const Eigen::Index channel = channels_[size_t(first_ + c)];
                double sum = 0.0;
                for (Eigen::Index j = 0; j < n; ++j)
                    sum += done(group.first_row + j, channel);
                means(Eigen::Index(slot), c) = sum / double(n);
            }
        }
    }

    const Setup &setup_;
    const Vector &wavelengths_;
    const QString &range_key_;
    const std::vector<Eigen::Index> &channels_;
    const IntervalSettings &settings_;
    Eigen::Index first_ = 0;
    Eigen::Index width_ = 0;
    std::vector<Matrix> pieces_; // scans x LANES, the last one padded with zeros
    Eigen::ArrayXd level_;
    std::vector<GroupSpan> spans_;
    std::vector<Eigen::Index> kept_sizes_;
};

// Mean and sample SD of each row over the masked columns, two passes as SNV takes them.
void masked_row_stats(const Matrix &scans, const ColumnMask &mask, int threads, Vector &mean,
    Vector &sd)
{
    std::vector<Eigen::Index> columns;
    for (Eigen::Index c = 0; c < mask.size(); ++c)
        if (mask[c])
            columns.push_back(c);
    const double k = double(columns.size());
    mean.resize(scans.rows());
    sd.resize(scans.rows());
    const int tasks = int((scans.rows() + 255) / 256);
    run_tasks(tasks, threads, [&](int task) {
        const Eigen::Index end = std::min(scans.rows(), Eigen::Index(task + 1) * 256);
        for (Eigen::Index i = Eigen::Index(task) * 256; i < end; ++i) {
            double total = 0.0;
            for (Eigen::Index c : columns)
                total += scans(i, c);
            const double m = total / k;
            double squares = 0.0;
            for (Eigen::Index c : columns)
                squares += (scans(i, c) - m) * (scans(i, c) - m);
            mean[i] = m;
            sd[i] = std::sqrt(squares / (k - 1.0));
        }
    });
}

Setup make_setup(const SpectralData &data, const DemoRepeatSummary &summary,
    const DemoRecipe &recipe, const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const std::vector<Eigen::Index> &channels, int threads)
{
    const Eigen::Index scans = data.y_data.rows();
    if (data.sample_names.size() != scans)
        throw Error(QStringLiteral("The input has a different number of sample names and scans."));
    std::vector<bool> usable(size_t(scans), true);
    if (recipe.contains(SNV_STEP))
        usable = snv_usable_rows(data.y_data, data.x_vars, range_key);
    std::vector<Eigen::Index> kept;
    std::vector<Eigen::Index> position(size_t(scans), -1);
    for (Eigen::Index i = 0; i < scans; ++i) {
        if (usable[size_t(i)]) {
            position[size_t(i)] = Eigen::Index(kept.size());
            kept.push_back(i);
        }
    }
    if (kept.empty())
        throw Error(QStringLiteral("Standardization requires selected spectra."));

    Setup setup;
    // SNV works on each scan alone, so it gives a resampled scan the values it gave the scan:
    // the steps up to the first other one run once, on the data.
    qsizetype row_wise = 0;
    while (row_wise < recipe.transforms.size() && recipe.transforms.at(row_wise) == SNV_STEP)
        ++row_wise;
    DemoRecipe first { recipe.version, recipe.transforms.mid(0, row_wise),
        recipe.per_transform.mid(0, row_wise) };
    setup.rest = DemoRecipe { recipe.version, recipe.transforms.mid(row_wise),
        recipe.per_transform.mid(row_wise) };
    setup.standardise = setup.rest.transforms == QStringList { STANDARDIZE_STEP };
    setup.fast = setup.rest.transforms.isEmpty() || setup.standardise;
    if (setup.fast && row_wise <= 1) {
        // Only the asked channels are needed, and one SNV needs only each scan's mean and SD.
        Vector mean = Vector::Zero(scans), sd = Vector::Ones(scans);
        if (row_wise == 1)
            masked_row_stats(data.y_data, snv_range_mask(data.x_vars, range_key), threads, mean,
                sd);
        setup.processed.resize(Eigen::Index(kept.size()), Eigen::Index(channels.size()));
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t c = 0; c < channels.size(); ++c)
                setup.processed(Eigen::Index(i), Eigen::Index(c))
                    = (data.y_data(kept[i], channels[c]) - mean[kept[i]]) / sd[kept[i]];
    } else {
        const Matrix usable_scans = Eigen::Index(kept.size()) == scans
            ? data.y_data
            : Matrix(data.y_data(kept, Eigen::all));
        setup.processed = first.transforms.isEmpty()
            ? usable_scans
            : apply_preview_recipe(usable_scans, data.x_vars, first, range_key);
        if (setup.fast)
            setup.processed = Matrix(setup.processed(Eigen::all, channels));
    }
    setup.scans = Eigen::Index(kept.size());

    QHash<QString, int> group_index;
    std::uint64_t before = 0;
    for (const DemoSampleGroup &group : summary.groups) {
        GroupPlan plan;
        for (qsizetype row : group.row_indices)
            if (row >= 0 && row < scans && position[size_t(row)] >= 0)
                plan.members.push_back(position[size_t(row)]);
        if (plan.members.empty())
            continue;
        plan.draws_before = before;
        plan.first_row = Eigen::Index(before);
        before += plan.members.size();
        group_index.insert(group.name, int(setup.groups.size()));
        setup.groups.push_back(std::move(plan));
    }

    LineCompiler compiler(setup.groups, group_index, setup.lines);
    for (const PreviewProcessedRow &row : rows) {
        const std::shared_ptr<const RowDerivation> derivation = derivation_of(row);
        const auto [node, fewest] = derivation ? compiler.compile(derivation.get())
                                               : std::pair<int, int> { -1, 0 };
        setup.lines.line_node.push_back(node);
        setup.lines.line_scans.push_back(fewest);
    }
    return setup;
}

} // namespace

std::uint64_t splitmix64_draw(std::uint64_t seed, std::uint64_t k)
{
    return draw(seed, k);
}

int draw_index(std::uint64_t x, int n)
{
    return index_of_draw(x, n);
}

double linear_quantile(const std::vector<double> &sorted, double q)
{
    const size_t n = sorted.size();
    const double h = double(n - 1) * q;
    const size_t i = std::min(size_t(h), n - 1);
    const double b = i + 1 < n ? sorted[i + 1] : sorted[i];
    return interpolate(sorted[i], b, h - double(i));
}

QString interval_level_text(double level)
{
    return QString::number(level, 'g', 6);
}

IntervalResult compute_intervals(const SpectralData &data, const DemoRepeatSummary &summary,
    const DemoRecipe &recipe, const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const std::vector<Eigen::Index> &channels, const IntervalSettings &settings,
    bool with_overall_mean, const std::atomic<bool> *cancel)
{
    if (settings.replicates < 1)
        throw Error(QStringLiteral("The number of replicates must be at least 1."));
    if (!(settings.level > 0.0 && settings.level < 100.0))
        throw Error(QStringLiteral("The interval level must lie between 0 and 100 %."));
    for (Eigen::Index channel : channels)
        if (channel < 0 || channel >= data.y_data.cols())
            throw Error(QStringLiteral("Interval channels do not match the wavelength grid."));

    const Setup setup
        = make_setup(data, summary, recipe, range_key, rows, channels, settings.threads);
    const int B = settings.replicates;
    const Eigen::Index width = Eigen::Index(channels.size());
    const size_t line_count = rows.size();
    const bool overall = with_overall_mean && line_count > 0;
    bool overall_available = overall;
    for (int node : setup.lines.line_node)
        overall_available = overall_available && node >= 0;
    // The lines that get values, then the overall mean.
    std::vector<size_t> computed;
    for (size_t l = 0; l < line_count; ++l)
        if (setup.lines.line_node[l] >= 0)
            computed.push_back(l);
    const size_t series = computed.size() + (overall_available ? 1 : 0);

    IntervalResult result;
    result.settings = settings;
    result.channels = channels;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto empty_interval = [&](int scans) {
        LineInterval line;
        line.scans = scans;
        line.lower = Vector::Constant(width, nan);
        line.upper = Vector::Constant(width, nan);
        return line;
    };
    for (size_t l = 0; l < line_count; ++l) {
        result.lines.push_back(empty_interval(setup.lines.line_scans[l]));
        result.lines.back().available = setup.lines.line_node[l] >= 0;
    }
    if (overall) {
        int fewest = std::numeric_limits<int>::max();
        for (int scans : setup.lines.line_scans)
            fewest = std::min(fewest, scans);
        result.overall_mean = empty_interval(fewest);
        result.overall_mean->available = overall_available;
    }
    if (series == 0 || width == 0)
        return result;

    const double q_low = (100.0 - settings.level) / 200.0;
    const double q_high = 1.0 - q_low;
    Eigen::Index block_width = Eigen::Index(
        std::max<size_t>(1, VALUE_BUDGET / (series * size_t(B))));
    const Eigen::Index blocks = (width + block_width - 1) / block_width;
    block_width = (width + blocks - 1) / blocks;
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };

    ReplicateRunner runner(setup, data.x_vars, range_key, channels, settings);
    std::vector<double> values;
    for (Eigen::Index first = 0; first < width; first += block_width) {
        const Eigen::Index w = std::min(block_width, width - first);
        runner.start_block(first, w);
        values.assign(series * size_t(w) * size_t(B), 0.0);
        // values[(series · w + channel) · B + replicate]
        const int tasks = (B + REPLICATES_PER_TASK - 1) / REPLICATES_PER_TASK;
        run_tasks(tasks, settings.threads, [&](int task) {
            if (cancelled())
                return;
            Scratch scratch;
            const int b0 = task * REPLICATES_PER_TASK;
            const int b1 = std::min(B, b0 + REPLICATES_PER_TASK);
            runner.run(b0, b1, scratch);
            // A task's replicates of one line and channel lie side by side.
            for (size_t s = 0; s < computed.size(); ++s) {
                const Eigen::Index node = setup.lines.line_node[computed[s]];
                for (Eigen::Index c = 0; c < w; ++c) {
                    double *out = values.data() + (s * size_t(w) + size_t(c)) * size_t(B);
                    for (int b = b0; b < b1; ++b)
                        out[b] = scratch.nodes[size_t(b - b0)](node, c);
                }
            }
            if (overall_available) {
                const size_t s = computed.size();
                for (Eigen::Index c = 0; c < w; ++c) {
                    double *out = values.data() + (s * size_t(w) + size_t(c)) * size_t(B);
                    for (int b = b0; b < b1; ++b) {
                        const Matrix &nodes = scratch.nodes[size_t(b - b0)];
                        double mean = 0.0;
                        for (size_t l : computed)
                            mean += nodes(setup.lines.line_node[l], c);
                        out[b] = mean / double(line_count);
                    }
                }
            }
        });
        if (cancelled())
            return result;
        const int cells = int(series * size_t(w));
        run_tasks((cells + 15) / 16, settings.threads, [&](int task) {
            std::vector<double> heap;
            for (int cell = task * 16; cell < std::min(cells, task * 16 + 16); ++cell) {
                const size_t s = size_t(cell) / size_t(w);
                const Eigen::Index c = first + Eigen::Index(size_t(cell) % size_t(w));
                const double *from = values.data() + size_t(cell) * size_t(B);
                const auto [low, high] = quantile_pair(from, size_t(B), q_low, q_high, heap);
                LineInterval &line
                    = s < computed.size() ? result.lines[computed[s]] : *result.overall_mean;
                line.lower[c] = low;
                line.upper[c] = high;
            }
        });
    }

    const auto mark = [&](LineInterval &line) {
        line.significant.resize(size_t(width));
        for (Eigen::Index c = 0; c < width; ++c)
            line.significant[size_t(c)] = line.lower[c] > 0.0 || line.upper[c] < 0.0;
    };
    for (size_t l : computed)
        if (setup.lines.nodes[size_t(setup.lines.line_node[l])].kind != RowDerivation::Kind::Group)
            mark(result.lines[l]);
    if (overall_available)
        mark(*result.overall_mean);
    return result;
}

std::vector<Eigen::Index> classic_12_channels(const Vector &wavelengths)
{
    std::vector<Eigen::Index> channels;
    for (const WamacsCoordinate &coordinate : CLASSIC_12)
        channels.push_back(nearest_channel(wavelengths, coordinate.target_nm));
    return channels;
}

IntervalResult compute_aquagram_intervals(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const IntervalSettings &settings, const std::atomic<bool> *cancel)
{
    return compute_intervals(data, summarize_demo_repeats(data.sample_names), recipe, range_key,
        rows, classic_12_channels(data.x_vars), settings, true, cancel);
}

IntervalResult compute_spectra_intervals(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const IntervalSettings &settings, const std::atomic<bool> *cancel)
{
    std::vector<Eigen::Index> channels(size_t(data.x_vars.size()));
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c] = Eigen::Index(c);
    return compute_intervals(data, summarize_demo_repeats(data.sample_names), recipe, range_key,
        rows, channels, settings, false, cancel);
}

} // namespace norvessa
