#pragma once

// The replicates of the bootstrap intervals: the plan of groups and rows, and the runner that
// gives every row's value in each replicate. Used by analysis/intervals alone.

#include "analysis/intervals.h"
#include "analysis/preprocessing.h"
#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "model/spectral_data.h"
#include "util/parallel_tasks.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace norvessa::interval_detail {

constexpr double FLAT_SPREAD = 1e-12;
constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;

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
    int node = -1;                     // its node among the lines' nodes, once one names it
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

// One replicate over one piece of LANES channels: each kept group's sum of its resampled scans
// into sums[slot · LANES …], and the sum and sum of squares of all of them.
void piece_sums(const double *piece, const Eigen::Index *rows, const GroupSpan *groups,
    size_t count, double *sums, double *total_out, double *squares_out);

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

} // namespace norvessa::interval_detail
