#pragma once

// Bootstrap confidence intervals of plotted rows.
//
// A replicate resamples, within every group of the file (checked or not), that group's usable
// scans with replacement, as many as the group has; runs the recipe on the resampled matrix (so
// the file-wide standardisation is recomputed on the replicate); takes each group's mean; and
// rebuilds every derived row from its operands by its own formula (average, sum, difference,
// nested as the rows nest). A row's replicate value is read at the same channel as the row.
//
// The interval at level L is the percentile interval of the B replicate values: the quantiles
// q = (100 − L) / 200 and 1 − q, each taken as numpy's default `quantile` does: with the values
// sorted as x[0] ≤ … ≤ x[B − 1], h = (B − 1) q, i = floor(h), g = h − i, d = x[i + 1] − x[i]
// (x[i + 1] is x[i] at the end), the quantile is x[i] + d g when g < 0.5, else x[i + 1] − d (1 − g).
//
// The resampling stream, so that anyone can reproduce an interval in a few lines elsewhere:
// SplitMix64 with the state set to the seed; draw k (from 0) is
//     z = seed + (k + 1) · 0x9E3779B97F4A7C15   (mod 2^64)
//     z = (z ^ (z >> 30)) · 0xBF58476D1CE4E5B9;  z = (z ^ (z >> 27)) · 0x94D049BB133111EB
//     x = z ^ (z >> 31)
// Draws go group by group in the repeat summary's group order, replicate by replicate, scan by
// scan: a group with n usable scans takes B · n draws, and a group without a usable scan none.
// A draw's index among the group's usable scans (in file order) is floor(u · n) with
// u = (x >> 11) · 2^−53, computed in 64-bit floating point. So draw k of replicate b of scan s of
// group g is k = B · (usable scans of the groups before g) + b · n + s, whichever thread runs it.
//
// A row built from a group of one usable scan has no interval. A coordinate of a derived row is
// significant when its interval excludes 0.

#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "model/interval_limits.h"
#include "model/spectral_data.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace norvessa {

// Draw k (from 0) of the SplitMix64 stream seeded with `seed`.
std::uint64_t splitmix64_draw(std::uint64_t seed, std::uint64_t k);
// The index among n scans that draw x picks: floor(((x >> 11) · 2^−53) · n).
int draw_index(std::uint64_t x, int n);

// The quantile of sorted values by numpy's default (linear) rule; `sorted` must not be empty.
double linear_quantile(const std::vector<double> &sorted, double q);

struct IntervalSettings
{
    int replicates = CI_REPLICATES_DEFAULT;
    double level = CI_LEVEL_DEFAULT; // percent
    std::uint64_t seed = CI_SEED_DEFAULT;
    int threads = 0; // at most this many threads of the task pool; 0: as many as it has
};

// The level as the program writes it in labels: "95", "99.9".
QString interval_level_text(double level);

struct LineInterval
{
    bool available = false; // false: built from a group of one usable scan, or not rebuildable
    int scans = 0;          // the fewest usable scans of the groups the line is built from
    Vector lower;           // one value per channel asked for
    Vector upper;
    // Derived rows and the overall mean: per channel, whether the interval excludes 0. Empty for
    // a prepared group.
    std::vector<bool> significant;
};

struct IntervalResult
{
    IntervalSettings settings;
    std::vector<Eigen::Index> channels; // the channels the values are read at
    std::vector<LineInterval> lines;     // parallel to the rows asked for
    std::optional<LineInterval> overall_mean; // the mean of all rows, when asked for
};

// The intervals of `rows` at `channels` (indices into the input's wavelengths). Throws an Error
// for a bad input, as the preparation does. When `cancel` becomes true the work stops early and
// the result is not to be used.
IntervalResult compute_intervals(const SpectralData &data, const DemoRepeatSummary &summary,
    const DemoRecipe &recipe, const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const std::vector<Eigen::Index> &channels, const IntervalSettings &settings,
    bool with_overall_mean, const std::atomic<bool> *cancel = nullptr);

// The channels of the twelve Classic-12 coordinates on a wavelength grid, in table order.
std::vector<Eigen::Index> classic_12_channels(const Vector &wavelengths);

// At the aquagram's twelve channels, with the overall mean.
IntervalResult compute_aquagram_intervals(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const IntervalSettings &settings, const std::atomic<bool> *cancel = nullptr);

// At every channel of the grid, without the overall mean (the spectra view).
IntervalResult compute_spectra_intervals(const SpectralData &data, const DemoRecipe &recipe,
    const QString &range_key, const std::vector<PreviewProcessedRow> &rows,
    const IntervalSettings &settings, const std::atomic<bool> *cancel = nullptr);

} // namespace norvessa
