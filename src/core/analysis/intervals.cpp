/*
 * Computes bootstrap intervals for rows: scans are drawn again with replacement within their
 * groups, each row is rebuilt from the new group means, and two quantiles of the rebuilt values
 * become its bounds. make_setup does once what all replicates share, and LineCompiler turns the
 * rows' derivations into a list of nodes. compute_intervals then works through blocks of channels,
 * calling the runner's start_block before its run, and takes quantiles when a block's replicates
 * are complete. A draw depends on the seed, the group and the replicate alone, so threads may take
 * the tasks in any order.
 */
#include "analysis/intervals.h"

#include "analysis/interval_replicates.h"

#include "analysis/aquagram_engine.h"
#include "analysis/preprocessing.h"
#include "model/wamacs.h"
#include "util/error.h"
#include "util/parallel_tasks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace norvessa {

using namespace interval_detail;

namespace {

// Replicates per task: a task is the unit the threads share, fixed so that the work, and with it
// every sum, is the same at any thread count.
constexpr int REPLICATES_PER_TASK = 8;
// Replicate values held at once (doubles); wider requests run in blocks of channels.
constexpr size_t VALUE_BUDGET = size_t(8) << 20;

// numpy's linear interpolation between two neighbouring order statistics.
inline double interpolate(double a, double b, double g)
{
    // Each half is measured from its nearer end, so g = 0 gives exactly a and g = 1 exactly b.
    // With a = 2, b = 4, g = 0.75 the result is 4 − 2 · 0.25 = 3.5.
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
    // The front is the last, in `before` order, of the values kept, so a new value matters only if
    // it comes before the front. For 5, 1, 4, 2, 3 with k = 1 the heap goes from {5, 1, 4} to {1,
    // 2, 4} to {1, 2, 3}.
    heap.assign(values, values + k + 2);
    std::make_heap(heap.begin(), heap.end(), before);
    for (size_t i = k + 2; i < n; ++i)
        if (before(values[i], heap.front())) {
            std::pop_heap(heap.begin(), heap.end(), before);
            heap.back() = values[i];
            std::push_heap(heap.begin(), heap.end(), before);
        }
    // Moves statistic k + 1 to the back and leaves statistic k at the front: 2 and 3 in the
    // example above.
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
    // Counts from whichever end is nearer, to keep the heap small. From the top, x[i + 1] has rank
    // n − 2 − i and comes first: with n = 10 and i = 7, ranks 1 and 2 are x[8] and x[7], hence the
    // swap on return.
    if (i + 2 <= n / 2)
        return neighbours(values, n, i, std::less<double>(), heap);
    const auto [above, below] = neighbours(values, n, n - 2 - i, std::greater<double>(), heap);
    return { below, above };
}

// The two quantiles of `values`, as linear_quantile gives them on the sorted values.
std::pair<double, double> quantile_pair(
    const double *values, size_t n, double q_low, double q_high, std::vector<double> &heap)
{
    // For 1000 values and q = 0.025, h is 24.975: the result lies 0.975 of the way from x[24] to
    // x[25].
    const auto at = [&](double q) {
        const double h = double(n - 1) * q;
        const size_t i = std::min(size_t(h), n - 1);
        const auto [a, b] = sorted_pair(values, n, i, heap);
        return interpolate(a, b, h - double(i));
    };
    return { at(q_low), at(q_high) };
}

// Turns derivation trees into the plan's flat node list. Operands are compiled before their user
// is added, so one forward pass can evaluate the nodes. It also writes slot and node into the
// shared groups, so both the groups and the plan must outlive it.
class LineCompiler
{
public:
    LineCompiler(std::vector<GroupPlan> &groups, const DemoRepeatSummary &summary,
        const std::vector<int> &group_index, LinePlan &plan)
        : groups_(groups)
        , summary_(summary)
        , group_index_(group_index)
        , plan_(plan)
    {
    }

    // The node of a derivation and the fewest scans under it; node −1 when it cannot be built.
    std::pair<int, int> compile(const RowDerivation *d)
    {
        // A prepared row's derivation is made afresh at each call, so a group is known by its
        // name, never by where its node happens to lie.
        if (d->kind == RowDerivation::Kind::Group)
            return compile_group(d->group);
        // Keyed by address, which holds because a derived row owns its tree throughout the
        // compilation. A subtree shared by many rows is compiled once, and failures are remembered
        // too.
        if (const auto found = done_.find(d); found != done_.end())
            return found->second;
        std::pair<int, int> result { -1, 0 };
        Node node { d->kind, -1, {} };
        int scans = std::numeric_limits<int>::max();
        bool complete = !d->operands.empty()
            && (d->kind != RowDerivation::Kind::Difference || d->operands.size() == 2);
        // The loop goes on after a failed operand, so that the fewest scans are taken over all of
        // them; a null operand counts as zero scans.
        for (const auto &operand : d->operands) {
            const auto [child, child_scans]
                = operand ? compile(operand.get()) : std::pair<int, int> { -1, 0 };
            scans = std::min(scans, child_scans);
            complete = complete && child >= 0;
            node.operands.push_back(child);
        }
        result.second = d->operands.empty() ? 0 : scans;
        if (complete)
            result.first = add(std::move(node));
        done_.emplace(d, result);
        return result;
    }

private:
    std::pair<int, int> compile_group(const QString &name)
    {
        const qsizetype found = summary_.find_group(name);
        const int g = found < 0 ? -1 : group_index_[size_t(found)];
        if (g < 0)
            return { -1, 0 };
        GroupPlan &group = groups_[size_t(g)];
        const int n = int(group.members.size());
        // Resampling a single scan can only return that scan, so such a group gets no interval,
        // though its count is still reported.
        if (n <= 1)
            return { -1, n };
        // A slot is given the first time a row names the group. Groups that no row names keep slot
        // −1, and their means are not kept.
        if (group.node < 0) {
            group.slot = int(plan_.slot_group.size());
            plan_.slot_group.push_back(g);
            group.node = add({ RowDerivation::Kind::Group, group.slot, {} });
        }
        return { group.node, n };
    }

    // Returns the new node's index, which is higher than those of its operands.
    int add(Node node)
    {
        plan_.nodes.push_back(std::move(node));
        return int(plan_.nodes.size()) - 1;
    }

    std::vector<GroupPlan> &groups_;
    const DemoRepeatSummary &summary_;
    const std::vector<int> &group_index_; // per group of the summary: its plan, or -1
    LinePlan &plan_;
    std::unordered_map<const RowDerivation *, std::pair<int, int>> done_;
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
    // Rows go in batches of 256, rounded up: 300 rows make two tasks, 0 to 255 and 256 to 299.
    // Each task writes its own rows of mean and sd.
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

// Prepares what the replicates share: the usable scans after the leading SNV steps, the steps
// still to run on each replicate, the groups with their place in the draw sequence, and the
// compiled rows. It throws if names and scans differ in number or if no scan is usable.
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
    // Maps a scan of the file to its row in `processed`, −1 if dropped. With scan 1 of four
    // unusable, kept is 0, 2, 3 and position is 0, −1, 1, 2.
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
    // For SNV followed by standardisation this stops at 1: SNV runs once here, and the
    // standardisation is left for each replicate, since its mean and SD depend on which scans were
    // drawn.
    while (row_wise < recipe.transforms.size() && recipe.transforms.at(row_wise) == SNV_STEP)
        ++row_wise;
    DemoRecipe first { recipe.version, recipe.transforms.mid(0, row_wise),
        recipe.per_transform.mid(0, row_wise) };
    setup.rest = DemoRecipe { recipe.version, recipe.transforms.mid(row_wise),
        recipe.per_transform.mid(row_wise) };
    setup.standardise = setup.rest.transforms == QStringList { STANDARDIZE_STEP };
    setup.fast = setup.rest.transforms.isEmpty() || setup.standardise;
    // Two or more SNV steps cannot take this path, because the second needs the first one's output
    // over the whole range, not just at the asked channels.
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
        // On the fast path columns are numbered by position in `channels`. Otherwise every column
        // stays, as the remaining steps get the full grid, and the runner picks the channels
        // afterwards.
        if (setup.fast)
            setup.processed = Matrix(setup.processed(Eigen::all, channels));
    }
    setup.scans = Eigen::Index(kept.size());

    // Through the summary's own name index: a Qt hash that cannot grow ends the program.
    std::vector<int> group_index(size_t(summary.group_count()), -1);
    // Counts the usable scans of the groups so far, which fixes both a group's rows in a replicate
    // and its stretch of draws. Groups of 3, 0 and 2 scans start at 0, nowhere and 3; with 1000
    // replicates the last one's draws begin at number 3000. Every usable group counts, so the
    // choice of rows does not shift the draws.
    std::uint64_t before = 0;
    for (qsizetype g = 0; g < summary.group_count(); ++g) {
        GroupPlan plan;
        for (qsizetype row : summary.group_rows(g))
            if (row >= 0 && row < scans && position[size_t(row)] >= 0)
                plan.members.push_back(position[size_t(row)]);
        if (plan.members.empty())
            continue;
        plan.draws_before = before;
        plan.first_row = Eigen::Index(before);
        before += plan.members.size();
        group_index[size_t(g)] = int(setup.groups.size());
        setup.groups.push_back(std::move(plan));
    }

    // Created once the groups are complete, because it writes slots and nodes into them by index.
    LineCompiler compiler(setup.groups, summary, group_index, setup.lines);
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

// Number k, from 0, of the SplitMix64 sequence that starts at `seed`. It is computed directly from
// k, so no earlier draw is needed.
std::uint64_t splitmix64_draw(std::uint64_t seed, std::uint64_t k)
{
    return draw(seed, k);
}

// Scales the top 53 bits to a fraction in [0, 1) and multiplies by n: 0.5 with n = 3 gives index
// 1. The result is capped at n − 1 in case of rounding; n must be at least 1.
int draw_index(std::uint64_t x, int n)
{
    return index_of_draw(x, n);
}

// `sorted` must be ascending and hold at least one value. For 10, 20, 30, 40 and q = 0.25, h is
// 0.75, which gives 17.5.
double linear_quantile(const std::vector<double> &sorted, double q)
{
    const size_t n = sorted.size();
    const double h = double(n - 1) * q;
    const size_t i = std::min(size_t(h), n - 1);
    const double b = i + 1 < n ? sorted[i + 1] : sorted[i];
    return interpolate(sorted[i], b, h - double(i));
}

// Up to six significant digits without trailing zeros: 95 gives "95" and 97.5 gives "97.5".
QString interval_level_text(double level)
{
    return QString::number(level, 'g', 6);
}

// Result lines follow the order of `rows`. Bounds start as NaN and stay so for a row that cannot
// be rebuilt or has a group with fewer than two usable scans, and for channels not reached before
// a cancel.
IntervalResult compute_intervals(const SpectralData &data, const DemoRepeatSummary &summary,
    const DemoRecipe &recipe, const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const std::vector<Eigen::Index> &channels, const IntervalSettings &settings,
    bool with_overall_mean, const std::atomic<bool> *cancel)
{
    if (settings.replicates < 1)
        throw Error(QStringLiteral("The number of replicates must be at least 1."));
    // Written as a negated condition so that a NaN level is rejected as well.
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
    // One row without a node withholds the overall mean, which would otherwise be a mean over
    // fewer rows than asked.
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

    // A level of 95 gives 0.025 and 0.975.
    const double q_low = (100.0 - settings.level) / 200.0;
    const double q_high = 1.0 - q_low;
    // With 10 series and 1000 replicates the budget allows 838 channels at a time, and at least
    // one is always taken.
    Eigen::Index block_width = Eigen::Index(
        std::max<size_t>(1, VALUE_BUDGET / (series * size_t(B))));
    const Eigen::Index blocks = (width + block_width - 1) / block_width;
    // Evens out the blocks: 1000 channels become two blocks of 500 rather than 838 and 162.
    block_width = (width + blocks - 1) / blocks;
    const auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };

    ReplicateRunner runner(setup, data.x_vars, range_key, channels, settings);
    std::vector<double> values;
    for (Eigen::Index first = 0; first < width; first += block_width) {
        const Eigen::Index w = std::min(block_width, width - first);
        // Must come before the tasks start: it sets the runner's block state, which all of them
        // then read.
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
                    // Each task writes only its own replicates b0 to b1 − 1 of a cell, so tasks
                    // need no lock, and a cell's B values end up contiguous for the quantiles.
                    double *out = values.data() + (s * size_t(w) + size_t(c)) * size_t(B);
                    for (int b = b0; b < b1; ++b)
                        out[b] = scratch.nodes[size_t(b - b0)](node, c);
                }
            }
            if (overall_available) {
                // The overall mean is the last series. It is averaged within each replicate, so
                // rows that share groups vary together; averaging the rows' bounds would lose
                // that. Here `computed` holds every row, which makes line_count the right divisor.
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
        // Checked before the quantiles, since skipped tasks leave zeros in `values`. Blocks
        // already finished keep their bounds, and no line gets its significance flags.
        if (cancelled())
            return result;
        const int cells = int(series * size_t(w));
        run_tasks((cells + 15) / 16, settings.threads, [&](int task) {
            std::vector<double> heap;
            for (int cell = task * 16; cell < std::min(cells, task * 16 + 16); ++cell) {
                // Undoes the layout of `values`: with w = 500, cell 1203 is series 2, channel 203
                // of the block, and `first` turns that into a position in `channels`.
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

    // Significant means that the interval lies wholly on one side of zero; a bound of exactly zero
    // does not count, nor does NaN.
    const auto mark = [&](LineInterval &line) {
        line.significant.resize(size_t(width));
        for (Eigen::Index c = 0; c < width; ++c)
            line.significant[size_t(c)] = line.lower[c] > 0.0 || line.upper[c] < 0.0;
    };
    // A row that is simply a group gets no flags, so its `significant` stays empty; sums, averages
    // and differences are marked.
    for (size_t l : computed)
        if (setup.lines.nodes[size_t(setup.lines.line_node[l])].kind != RowDerivation::Kind::Group)
            mark(result.lines[l]);
    if (overall_available)
        mark(*result.overall_mean);
    return result;
}

// Keeps the order of the coordinates. Two coordinates nearest to the same channel both return it,
// so an index can repeat on a coarse grid.
std::vector<Eigen::Index> classic_12_channels(const Vector &wavelengths)
{
    std::vector<Eigen::Index> channels;
    for (const WamacsCoordinate &coordinate : CLASSIC_12)
        channels.push_back(nearest_channel(wavelengths, coordinate.target_nm));
    return channels;
}

// Groups come from the sample names, and the overall mean over the rows is asked for as well.
IntervalResult compute_aquagram_intervals(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const IntervalSettings &settings, const std::atomic<bool> *cancel)
{
    return compute_intervals(data, summarize_demo_repeats(data.sample_names), recipe, range_key,
        rows, classic_12_channels(data.x_vars), settings, true, cancel);
}

// Takes every column of the grid, so channel c of the result is wavelength c, and asks for no
// overall mean.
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
