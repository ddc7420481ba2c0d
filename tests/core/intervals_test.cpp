/*
 * Tests bootstrap intervals for aquagram and spectra lines against stored results, hand-worked
 * values and a simulated coverage rate. The fixture is turned into cases that carry their own
 * data, recipe, range, settings and rows, and the comparison, threading and cancellation tests
 * draw on these. The random stream and the quantile rule are tested on their own too, which helps
 * to locate a mismatch in the full calculation. Seeds are fixed throughout, so results can be
 * compared for exact equality where the same draws are expected.
 */
#include "analysis/intervals.h"

#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/repeat_groups.h"

#include "analysis_fixtures.h"
#include "qt_printers.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

using namespace norvessa::testing;

// A line of the fixture rebuilt through the program's own row operations.
PreviewProcessedRow build_row(
    const QJsonObject &expr, const QHash<QString, PreviewProcessedRow> &prepared)
{
    // QHash::value gives a default-constructed row for an unknown group instead of failing; the
    // name check in fixture_cases is what would show it.
    if (expr.contains("group"))
        return prepared.value(expr.value("group").toString());
    std::vector<PreviewProcessedRow> operands;
    // Operands are built depth first, so an expression can nest to any depth the fixture holds.
    for (const QJsonValue &operand : expr.value("operands").toArray())
        operands.push_back(build_row(operand.toObject(), prepared));
    const QString op = expr.value("op").toString();
    // The order matters here, first minus second, and at() throws if the fixture gives fewer than
    // two operands.
    if (op == QLatin1String("subtract"))
        return create_preview_derived_row(op, {}, operands.at(0), operands.at(1));
    return create_preview_derived_row(op, operands);
}

struct FixtureCase
{
    SpectralData data;
    DemoRecipe recipe;
    QString range;
    IntervalSettings settings;
    std::vector<PreviewProcessedRow> rows;
    // Holds the whole JSON object of the case, its inputs as well as the expected lines and
    // overall mean.
    QJsonObject expected;
};

std::vector<FixtureCase> fixture_cases()
{
    const QJsonObject fixture = load_json_fixture(QStringLiteral("intervals_case.json"));
    std::vector<FixtureCase> cases;
    for (const QJsonValue &value : fixture.value("cases").toArray()) {
        FixtureCase c;
        c.expected = value.toObject();
        c.data = small_case_data(fixture);
        c.recipe = recipe_of(json_strings(c.expected.value("transforms")));
        c.range = c.expected.value("range").toString();
        c.settings.replicates = c.expected.value("replicates").toInt();
        c.settings.level = c.expected.value("level").toDouble();
        // Stored as text because a double holds integers exactly only up to 2^53, while the seed
        // uses 64 bits.
        c.settings.seed = c.expected.value("seed").toString().toULongLong();
        // Keyed by row name, which must equal the group name used in the expressions.
        QHash<QString, PreviewProcessedRow> prepared;
        for (const PreviewProcessedRow &row : prepare_preview_groups(
                 c.data, c.recipe, { "A", "B", "C", "W", "S" }, c.range))
            prepared.insert(row.name, row);
        for (const QJsonValue &line : fixture.value("lines").toArray()) {
            c.rows.push_back(build_row(line.toObject().value("expr").toObject(), prepared));
            EXPECT_EQ(c.rows.back().name, line.toObject().value("name").toString());
        }
        cases.push_back(std::move(c));
    }
    // Guards the tests that loop over the cases: with an empty fixture they would pass without
    // checking anything.
    EXPECT_EQ(cases.size(), 5u);
    return cases;
}

::testing::AssertionResult matches(const LineInterval &line, const QJsonObject &expected)
{
    if (!line.available)
        return ::testing::AssertionFailure() << "no interval";
    auto lower = agrees(line.lower, json_vector(expected.value("lower")));
    // Returns the failed result itself, so the details from agrees are kept and only the side is
    // added.
    if (!lower)
        return lower << " (lower)";
    auto upper = agrees(line.upper, json_vector(expected.value("upper")));
    if (!upper)
        return upper << " (upper)";
    std::vector<bool> significant;
    for (const QJsonValue &flag : expected.value("significant").toArray())
        significant.push_back(flag.toBool());
    // Vector comparison covers the length too, so a missing or extra flag counts as a difference.
    if (line.significant != significant)
        return ::testing::AssertionFailure() << "significance differs";
    return ::testing::AssertionSuccess();
}

TEST(Intervals, AgreeWithAnIndependentNumpyBootstrap)
{
    for (const FixtureCase &c : fixture_cases()) {
        SCOPED_TRACE(c.expected.value("range").toString().toStdString() + " "
            + json_strings(c.expected.value("transforms")).join('+').toStdString());
        const IntervalResult all
            = compute_aquagram_intervals(c.data, c.recipe, c.range, c.rows, c.settings);
        const QJsonArray expected = c.expected.value("lines").toArray();
        ASSERT_EQ(all.lines.size(), size_t(expected.size()));
        for (size_t i = 0; i < all.lines.size(); ++i) {
            SCOPED_TRACE(c.rows[i].name.toStdString());
            // The fixture marks a line that can have no interval with null.
            if (expected.at(qsizetype(i)).isNull()) {
                // The one-scan group: no interval, and none for the mean over it either.
                EXPECT_FALSE(all.lines[i].available);
                EXPECT_EQ(all.lines[i].scans, 1);
            } else {
                EXPECT_TRUE(matches(all.lines[i], expected.at(qsizetype(i)).toObject()));
            }
        }
        ASSERT_TRUE(all.overall_mean);
        EXPECT_FALSE(all.overall_mean->available);

        // Without the one-scan line the overall mean has its interval; the other lines keep
        // theirs, since the draws do not depend on which lines are asked for.
        std::vector<PreviewProcessedRow> rows = c.rows;
        // Relies on the fixture placing the line over the one-scan group last.
        rows.pop_back();
        const IntervalResult some
            = compute_aquagram_intervals(c.data, c.recipe, c.range, rows, c.settings);
        ASSERT_TRUE(some.overall_mean);
        EXPECT_TRUE(matches(*some.overall_mean, c.expected.value("overall_mean").toObject()))
            << "overall mean";
        // Compared for exact equality rather than through agrees, because identical draws must
        // give identical bounds.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(some.lines[i].lower, all.lines[i].lower) << i;
    }
}

TEST(Intervals, StreamIsSplitMix64AndDrawsAnIndexBelowN)
{
    // The published first outputs of SplitMix64 seeded with 1234567.
    const std::uint64_t expected[] = { 6457827717110365317ULL, 3203168211198807973ULL,
        9817491932198370423ULL, 4593380528125082431ULL, 16408922859458223821ULL };
    // Each output is asked for by its position k, with no generator state carried from one call to
    // the next.
    for (std::uint64_t k = 0; k < 5; ++k)
        EXPECT_EQ(splitmix64_draw(1234567, k), expected[k]) << k;
    // The index is the whole part of x * n / 2^64. For 2^63 and n = 4 that is 2, and one less
    // gives 1. A remainder would differ: the top value is divisible by 3 and would give 0, not 2.
    const std::uint64_t top = ~std::uint64_t(0);
    const struct
    {
        std::uint64_t x;
        int n;
        int index;
    } draws[] = { { 0, 7, 0 }, { top, 1, 0 }, { top, 3, 2 }, { top, 1000003, 1000002 },
        { std::uint64_t(1) << 63, 4, 2 }, { (std::uint64_t(1) << 63) - 1, 4, 1 } };
    for (const auto &d : draws)
        EXPECT_EQ(draw_index(d.x, d.n), d.index) << d.x << " of " << d.n;
}

TEST(Intervals, QuantileFollowsNumpysLinearRule)
{
    // numpy.quantile([1, 2, 4, 8, 16], q) for these q, by hand: h = 4q.
    const std::vector<double> sorted { 1, 2, 4, 8, 16 };
    // For q = 0.6, h = 2.4, so the result is 4 + 0.4 * (8 - 4) = 5.6. For q = 1, h = 4 is the last
    // index and there is no next element to move towards.
    const struct
    {
        double q, expected;
    } cases[] = { { 0.0, 1.0 }, { 0.1, 1.4 }, { 0.25, 2.0 }, { 0.6, 5.6 }, { 0.975, 15.2 },
        { 1.0, 16.0 } };
    for (const auto &c : cases)
        EXPECT_NEAR(linear_quantile(sorted, c.q), c.expected, 1e-15) << c.q;
}

TEST(Intervals, SameAtOneTwoAndAllThreadsAndAtEveryChannel)
{
    const FixtureCase c = fixture_cases().front();
    IntervalSettings settings = c.settings;
    settings.replicates = 1000;
    std::vector<IntervalResult> runs;
    // Zero asks for all threads. Exact equality below means that splitting the work must not
    // change a single bit.
    for (int threads : { 1, 2, 0 }) {
        settings.threads = threads;
        runs.push_back(compute_spectra_intervals(c.data, c.recipe, c.range, c.rows, settings));
    }
    // The last line, over the one-scan group, has no values to compare.
    for (size_t r = 1; r < runs.size(); ++r)
        for (size_t i = 0; i + 1 < c.rows.size(); ++i) {
            EXPECT_EQ(runs[r].lines[i].lower, runs[0].lines[i].lower) << r << " " << i;
            EXPECT_EQ(runs[r].lines[i].upper, runs[0].lines[i].upper) << r << " " << i;
        }
    // The spectra view's band at a coordinate's channel is the aquagram's interval there.
    settings.threads = 0;
    const IntervalResult aquagram
        = compute_aquagram_intervals(c.data, c.recipe, c.range, c.rows, settings);
    // Entry j is the data column for coordinate j, which links the aquagram's short vectors to the
    // full-width spectra bounds.
    const std::vector<Eigen::Index> channels = classic_12_channels(c.data.x_vars);
    for (size_t i = 0; i + 1 < c.rows.size(); ++i)
        for (size_t j = 0; j < channels.size(); ++j) {
            EXPECT_EQ(aquagram.lines[i].lower[Eigen::Index(j)],
                runs[0].lines[i].lower[channels[j]]);
            EXPECT_EQ(aquagram.lines[i].upper[Eigen::Index(j)],
                runs[0].lines[i].upper[channels[j]]);
        }
}

// Normal deviates from SplitMix64 by Box–Muller, so the data are the same on every platform.
class Normals
{
public:
    explicit Normals(std::uint64_t seed)
        : seed_(seed)
    {
    }
    double next()
    {
        // The shift keeps the top 53 bits, as many as a double holds exactly. Adding 1 puts u1 in
        // (0, 1], so the logarithm never sees zero; u2 may be zero. Separate statements fix which
        // draw goes to which variable.
        const double u1 = (double(splitmix64_draw(seed_, k_++) >> 11) + 1.0) * 0x1.0p-53;
        const double u2 = double(splitmix64_draw(seed_, k_++) >> 11) * 0x1.0p-53;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }

private:
    std::uint64_t seed_;
    std::uint64_t k_ = 0;
};

TEST(Intervals, NinetyFivePercentIntervalsCoverTheTrueStandardisedMean)
{
    // Groups G and H of 30 scans, one channel, values normal with SD 1 and means ±delta: the
    // standardised mean of G over the whole file tends to delta / sqrt(1 + delta²).
    const DemoRecipe standardise = recipe_of({ "standardize_columns" });
    const struct
    {
        double delta;
    } cases[] = { { 0.0 }, { 0.5 }, { 1.5 } };
    for (const auto &c : cases) {
        // The pooled mean is 0 and the pooled variance is 1 plus the squared distance of the group
        // means from it. For delta = 1.5 this gives 1.5 / sqrt(3.25), about 0.83.
        const double truth = c.delta / std::sqrt(1.0 + c.delta * c.delta);
        int covered = 0;
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            // Data seeds run from 1001 to 1200 and interval seeds from 1 to 200, so the two ranges
            // never overlap.
            Normals normals(1000 + seed);
            SpectralData data;
            data.x_vars = Vector::LinSpaced(2, 1000.0, 1001.0);
            data.y_data.resize(60, 2);
            for (int i = 0; i < 60; ++i) {
                const bool g = i < 30;
                // Gives G-1 to G-30 and then H-1 to H-30, so the repeats fall into two groups by
                // the part before the hyphen.
                data.sample_names.append(QStringLiteral("%1-%2").arg(g ? "G" : "H").arg(i % 30 + 1));
                data.y_data(i, 0) = (g ? c.delta : -c.delta) + normals.next();
                data.y_data(i, 1) = normals.next();
            }
            const std::vector<PreviewProcessedRow> rows
                = prepare_preview_groups(data, standardise, { "G" }, QStringLiteral("full"));
            IntervalSettings settings;
            settings.seed = seed;
            // Only channel 0 is requested, so the bounds are read at index 0; the second channel
            // is pure noise.
            const IntervalResult result = compute_intervals(data,
                summarize_demo_repeats(data.sample_names), standardise, QStringLiteral("full"),
                rows, { 0 }, settings, false);
            ASSERT_TRUE(result.lines.at(0).available);
            covered += result.lines[0].lower[0] <= truth && truth <= result.lines[0].upper[0];
        }
        // At 95 percent, 190 of 200 intervals should cover the truth, with a standard deviation of
        // about 3. The upper limit matters as well, since intervals that are too wide would cover
        // nearly every time.
        EXPECT_GE(covered, 180) << "delta " << c.delta;
        EXPECT_LE(covered, 198) << "delta " << c.delta;
    }
}

TEST(Intervals, CancelledWorkStopsWithoutValues)
{
    const FixtureCase c = fixture_cases().front();
    // Already set before the call, so the outcome does not depend on timing.
    const std::atomic<bool> cancel { true };
    const IntervalResult result
        = compute_aquagram_intervals(c.data, c.recipe, c.range, c.rows, c.settings, &cancel);
    // A cancelled result still has its lines and vectors, filled with NaN here, so a caller can't
    // tell from the sizes that the work was stopped.
    EXPECT_TRUE(std::isnan(result.lines.at(0).lower[0]));
}

} // namespace
} // namespace norvessa
