/*
 * Checks spectral preprocessing at three levels: the range mask and usable-row test, the single
 * SNV and standardization steps, and the preparation that turns a file's scans into one averaged
 * row per chosen group. Expected values come from JSON fixtures, from small matrices worked out by
 * hand, or from the same steps run more slowly over the usable scans. Comparisons use a tolerance
 * where rounding may differ, and exact equality or a byte comparison where the result must not
 * depend on the route or the thread count. Error sentences are compared word for word, so a
 * changed message must be changed here too.
 */
#include "analysis/preprocessing.h"

#include "analysis/repeat_groups.h"

#include "analysis_fixtures.h"
#include "error_of.h"
#include "qt_printers.h"
#include "util/error.h"
#include "util/parallel_tasks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace norvessa {
namespace {

using namespace norvessa::testing;

// The order of the steps matters: SNV works along each scan first, then standardization works down
// each wavelength over the scans that SNV could use.
const DemoRecipe DELIVERED = recipe_of({ "snv_full_range", "standardize_columns" });


// Stacks the prepared rows so that one comparison covers them all. The width comes from the first
// row, so the rows must be equally long; no rows give a 0 by 0 matrix without touching rows[0].
Matrix rows_matrix(const std::vector<PreviewProcessedRow> &rows)
{
    Matrix m(Eigen::Index(rows.size()), rows.empty() ? 0 : rows[0].values.size());
    for (size_t i = 0; i < rows.size(); ++i)
        m.row(Eigen::Index(i)) = rows[i].values.transpose();
    return m;
}

// Keeps the scans whose flag is true, in file order. There may be no more flags than scans,
// because each position is used directly as a row index.
Matrix usable_part(const Matrix &spectra, const QJsonArray &usable)
{
    std::vector<Eigen::Index> kept;
    for (qsizetype i = 0; i < usable.size(); ++i)
        if (usable.at(i).toBool())
            kept.push_back(i);
    return spectra(kept, Eigen::all);
}

// For each case the stages are checked in the order in which they build on each other: the usable
// mask, SNV alone, the whole recipe, then the averaged groups. The first stage to fail therefore
// shows where a difference begins.
TEST(Preprocessing, MatchesNumpyOnTheSmallFixture)
{
    const QJsonObject fixture = load_json_fixture("small_case.json");
    const SpectralData data = small_case_data(fixture);
    const QStringList selected = json_strings(fixture.value("selected"));
    // A missing or misspelt key in the fixture reads as an empty array, and the loop below would
    // then pass without checking anything. Fixing the number of cases rules that out.
    ASSERT_EQ(fixture.value("cases").toArray().size(), 5);
    for (const QJsonValue &value : fixture.value("cases").toArray()) {
        const QJsonObject c = value.toObject();
        const DemoRecipe recipe = recipe_of(json_strings(c.value("recipe")));
        const QString range = c.value("range").toString();
        SCOPED_TRACE(recipe.transforms.join('+').toStdString() + " " + range.toStdString());

        // The mask and the SNV values are compared only for recipes that hold the SNV step, since
        // without it no scan is left out for lack of spread.
        if (recipe.contains(SNV_STEP)) {
            const std::vector<bool> usable = snv_usable_rows(data.y_data, data.x_vars, range);
            const QJsonArray expected_usable = c.value("usable").toArray();
            ASSERT_EQ(usable.size(), size_t(expected_usable.size()));
            ASSERT_EQ(usable.size(), size_t(data.y_data.rows()));
            for (qsizetype i = 0; i < expected_usable.size(); ++i)
                EXPECT_EQ(usable[size_t(i)], expected_usable.at(i).toBool()) << "row " << i;
            // The unusable scans have to go first, because snv_selected_range raises an error on a
            // flat scan instead of skipping it.
            const Matrix part = usable_part(data.y_data, expected_usable);
            EXPECT_TRUE(
                agrees(snv_selected_range(part, data.x_vars, range), json_matrix(c.value("snv"))));
        }
        // The steps are given the scans that the fixture marks as usable, not those found by
        // snv_usable_rows, so a wrong mask does not also spoil this comparison.
        const Matrix part = usable_part(data.y_data, c.value("usable").toArray());
        EXPECT_TRUE(agrees(apply_preview_recipe(part, data.x_vars, recipe, range),
            json_matrix(c.value("processed"))));

        // This call gets the whole file, unusable scans included, and must leave them out by
        // itself to reach the expected values.
        const std::vector<PreviewProcessedRow> rows
            = prepare_preview_groups(data, recipe, selected, range);
        const QJsonArray expected = c.value("rows").toArray();
        ASSERT_EQ(rows.size(), size_t(expected.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const QJsonObject e = expected.at(qsizetype(i)).toObject();
            EXPECT_EQ(rows[i].name, e.value("name").toString());
            EXPECT_EQ(rows[i].formula(), e.value("formula").toString());
            EXPECT_EQ(rows[i].repeat_count, e.value("repeat_count").toInt());
            EXPECT_EQ(rows[i].source_groups(), QStringList { rows[i].name });
            EXPECT_TRUE(agrees(rows[i].values, json_vector(e.value("values")))) << i;
        }
    }
}

// Runs the delivered recipe over a larger file, 48 scans by 125 wavelengths, where each chosen
// group has four repeats. Names and counts are checked row by row, the values in one matrix
// comparison.
TEST(Preprocessing, MatchesNumpyOnTheWorkbookTwin)
{
    const QJsonObject expected = load_json_fixture("workbook_twin_expected.json");
    const SpectralData data = workbook_twin_data();
    ASSERT_EQ(data.y_data.rows(), 48);
    ASSERT_EQ(data.y_data.cols(), 125);
    const QStringList groups = json_strings(expected.value("groups"));
    ASSERT_EQ(expected.value("cases").toArray().size(), 3);
    for (const QJsonValue &value : expected.value("cases").toArray()) {
        const QJsonObject c = value.toObject();
        const QString range = c.value("range").toString();
        SCOPED_TRACE(range.toStdString());
        const std::vector<PreviewProcessedRow> rows
            = prepare_preview_groups(data, DELIVERED, groups, range);
        const QJsonArray e = c.value("rows").toArray();
        ASSERT_EQ(rows.size(), size_t(e.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, e.at(qsizetype(i))["name"].toString());
            EXPECT_EQ(rows[i].repeat_count, 4);
        }
        // Sized by the expected rows and the file's wavelengths, so an expected row of another
        // length cannot be assigned to it unnoticed.
        Matrix want(e.size(), data.x_vars.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            want.row(i) = json_vector(e.at(i)["values"]).transpose();
        EXPECT_TRUE(agrees(rows_matrix(rows), want));
    }
}

// `groups` groups G0, G1, … of `repeats` scans over `points` wavelengths, smooth and all
// different, large enough to be shared among threads.
SpectralData wavy_file(int groups, int repeats, int points)
{
    SpectralData data;
    data.x_vars = Vector::LinSpaced(points, 1100.0, 1700.0);
    data.y_data.resize(groups * repeats, points);
    for (int r = 0; r < groups * repeats; ++r) {
        // Rows of one group lie next to each other and repeats count from 1. With three repeats,
        // row 7 is named G2-2: 7 / 3 is 2, and 7 % 3 + 1 is 2.
        data.sample_names << QStringLiteral("G%1-%2").arg(r / repeats).arg(r % repeats + 1);
        // The 0.7 * r term shifts the wave from scan to scan, so no two neighbouring rows are
        // alike, and the last term adds a small ripple of 0 to 0.006.
        for (int c = 0; c < points; ++c)
            data.y_data(r, c) = 0.4 + 0.3 * std::sin(0.05 * c + 0.7 * r) + 1e-3 * ((r * c) % 7);
    }
    return data;
}

// A file large enough that its rows and columns are shared among threads gives what the same
// steps give one scan and one wavelength at a time (to rounding: a row's sum is taken in an
// order that depends on where in memory the row sits), and to the bit what the general steps
// give over a copy of the usable scans (128 wavelengths, so a row sits alike in both).
TEST(Preprocessing, LargeFilesGiveTheValuesOfOneScanAtATime)
{
    // Gives 2400 scans. Row 5, flattened below, is the third repeat of G1.
    constexpr int groups = 800, repeats = 3, points = 128;
    SpectralData data = wavy_file(groups, repeats, points);
    data.y_data.row(5).setConstant(0.25); // flat: group G1 cannot be chosen, its scan is left out
    QStringList chosen;
    // Takes G0, G3, G6 and so on up to G798, which makes 267 groups. G1 is never among them, so
    // its flat scan is left out of the work without raising an error.
    for (int g = 0; g < groups; g += 3)
        chosen << QStringLiteral("G%1").arg(g);

    const DemoRecipe snv_alone = recipe_of({ "snv_full_range" });
    // The delivered recipe runs over two ranges, and SNV alone covers the route without
    // standardization.
    for (const auto &[recipe, range] : { std::pair { DELIVERED, "first_overtone" },
             std::pair { DELIVERED, "full" }, std::pair { snv_alone, "combination" } }) {
        SCOPED_TRACE(recipe.transforms.join('+').toStdString() + " " + range);
        const std::vector<PreviewProcessedRow> rows
            = prepare_preview_groups(data, recipe, chosen, range);
        // To the bit what the recipe's steps give over the usable scans, each group's mean then
        // summed in file order: the quicker route for the delivered recipe only shares the work.
        std::vector<Eigen::Index> usable_scans;
        // Leaves out the flat scan alone, so 2399 scans remain in file order, and each scan after
        // it moves up by one.
        for (Eigen::Index r = 0; r < data.y_data.rows(); ++r)
            if (r != 5)
                usable_scans.push_back(r);
        const Matrix stepped = apply_preview_recipe(
            data.y_data(usable_scans, Eigen::all), data.x_vars, recipe, range);
        // Chosen group i's mean of these scans (one a row, the flat scan left out), in order.
        const auto group_mean = [&](const Matrix &scans, size_t i) {
            // Turns a group's name back into its first row among the kept scans. G3 starts at file
            // row 9, which is row 8 once row 5 is gone; G0 starts at row 0 and does not move. G1,
            // the group that would straddle the gap, is not chosen.
            const int first = repeats * chosen[qsizetype(i)].mid(1).toInt();
            // The sum runs in file order and is divided once at the end. Adding in another order,
            // or dividing each scan first, could round differently and break the exact comparison
            // below.
            Vector sum = Vector::Zero(points);
            for (int k = 0; k < repeats; ++k)
                sum += scans.row(first + k - (first > 5 ? 1 : 0)).transpose();
            return Vector(sum / double(repeats));
        };
        ASSERT_EQ(rows.size(), size_t(chosen.size()));
        // Exact equality, with no tolerance: the prepared row must match the stepwise mean in each
        // double.
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].values, group_mean(stepped, i)) << rows[i].name.toStdString();

        Matrix scans(groups * repeats - 1, points);
        // The counter `kept` advances only when a row is written, so the 2399 rows fill the matrix
        // without a gap.
        for (int r = 0, kept = 0; r < groups * repeats; ++r)
            if (r != 5)
                scans.row(kept++)
                    = snv_selected_range(data.y_data.row(r), data.x_vars, range).row(0);
        // Standardizing one column at a time must agree with doing them together, because a
        // column's mean and SD depend on that column alone.
        if (recipe.contains(STANDARDIZE_STEP))
            for (int c = 0; c < points; ++c)
                scans.col(c) = standardize_columns(scans.col(c));
        // A tolerance is needed here, since these scans were normalised singly and their sums may
        // have been taken in another order.
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_TRUE(agrees(rows[i].values, group_mean(scans, i))) << rows[i].name.toStdString();
    }
}

// Compares bytes rather than numbers: 0.0 and -0.0 count as different, and a NaN equals the same
// NaN. The sizes are compared first, because memcmp would otherwise read past the end of the
// smaller matrix.
bool same_bits(const Matrix &a, const Matrix &b)
{
    return a.rows() == b.rows() && a.cols() == b.cols()
        && std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(double)) == 0;
}

// How many threads share the work changes nothing in the prepared values, to the bit: a sum
// over the scans taken in per-thread pieces would round differently at another count.
TEST(Preprocessing, PreparedValuesAreTheSameBitsAtEveryThreadCount)
{
    constexpr int groups = 700;
    const SpectralData data = wavy_file(groups, 3, 130);
    QStringList chosen;
    for (int g = 0; g < groups; g += 2)
        chosen << QStringLiteral("G%1").arg(g);
    // Read before any override is set, so that it holds the normal thread count and not one of the
    // counts tried below.
    const int all = task_threads();
    // SNV and standardization are also run singly, so that a difference between thread counts can
    // be traced to one of them.
    for (const auto &[recipe, range] : { std::pair { DELIVERED, "first_overtone" },
             std::pair { recipe_of({ "snv_full_range" }), "full" },
             std::pair { recipe_of({ "standardize_columns" }), "full" } }) {
        SCOPED_TRACE(recipe.transforms.join('+').toStdString() + " " + range);
        Matrix first_rows, first_stepped;
        // One thread has to come first, because its results are the reference for the counts that
        // follow.
        for (const int threads : { 1, 2, 3, all }) {
            SCOPED_TRACE(threads);
            // Holds for this pass of the loop; its destructor restores the count before the next
            // one is set.
            const TaskThreadsOverride on(threads);
            const Matrix rows = rows_matrix(prepare_preview_groups(data, recipe, chosen, range));
            const Matrix stepped = apply_preview_recipe(data.y_data, data.x_vars, recipe, range);
            // Every second one of 700 groups is chosen, so 350 rows must come back. Without this
            // check, results that were empty at each count would pass as equal.
            ASSERT_EQ(rows.rows(), chosen.size());
            if (threads == 1) {
                first_rows = rows;
                first_stepped = stepped;
            }
            EXPECT_TRUE(same_bits(rows, first_rows));
            EXPECT_TRUE(same_bits(stepped, first_stepped));
        }
    }
}

TEST(Preprocessing, FormulaOfTheDeliveredRecipeOnTheFirstOvertone)
{
    const QJsonObject fixture = load_json_fixture("small_case.json");
    const auto rows = prepare_preview_groups(
        small_case_data(fixture), DELIVERED, { "Stone1" }, QStringLiteral("first_overtone"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].formula(),
        QString::fromUtf8("SNV (First overtone 1300\u20131600 nm) + standardization average "
                          "(Stone1)"));
}

TEST(Preprocessing, RangeMasksAndLabels)
{
    // The wavelengths sit on and just beside the edges. The first overtone takes 1298.0 and 1601.0
    // but not 1297.9 or 1601.5, a little wider than the 1300–1600 in its label; the combination
    // band takes 1100.0 and 1300.0 themselves.
    Vector wl(8);
    wl << 1097.0, 1100.0, 1297.9, 1298.0, 1300.0, 1601.0, 1601.5, 1700.0;
    struct Case
    {
        const char *key;
        std::vector<bool> mask;
        const char *label;
    };
    const Case cases[] = {
        { "full", { 1, 1, 1, 1, 1, 1, 1, 1 }, "Full range" },
        { "first_overtone", { 0, 0, 0, 1, 1, 1, 0, 0 }, "First overtone 1300\u20131600 nm" },
        { "combination", { 0, 1, 1, 1, 1, 0, 0, 0 }, "Combination 1100\u20131300 nm" },
    };
    for (const Case &c : cases) {
        const ColumnMask mask = snv_range_mask(wl, c.key);
        ASSERT_EQ(mask.size(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(mask[i], c.mask[size_t(i)]) << c.key << " column " << i;
        EXPECT_EQ(snv_range_label(c.key), QString::fromUtf8(c.label));
    }
}

// Each input breaks one rule, so the message shows which check answered.
TEST(Preprocessing, OperationMessagesWordForWord)
{
    Vector wl(4);
    // Only 1200 lies within the combination band of 1100 to 1300, one column short of the two that
    // SNV needs for a spread.
    wl << 1000.0, 1200.0, 1400.0, 1600.0;
    Matrix spectra(2, 4);
    // The second scan is flat, which is enough to fail the whole call although the first is fine.
    spectra << 1, 2, 3, 4, 2, 2, 2, 2;
    // Three columns against four wavelengths, for the mismatch message.
    Matrix narrow(2, 3);
    narrow.setOnes();
    struct Case
    {
        std::function<void()> call;
        const char *message;
    };
    // Range keys are matched with their case, so "First_Overtone" is unknown. The lambdas hold
    // references to the matrices above and run inside this test, while those still exist.
    const Case cases[] = {
        { [&] { snv_range_mask(wl, "First_Overtone"); }, "Unknown SNV range: First_Overtone" },
        { [&] { snv_range_mask(wl, "combination"); },
            "The selected SNV range needs at least two spectral columns." },
        { [&] { snv_selected_range(narrow, wl, "full"); },
            "SNV input does not match the spectral wavelength range." },
        { [&] { snv_selected_range(spectra, wl, "full"); },
            "SNV cannot process a spectrum with zero variance in the selected range." },
        { [&] { standardize_columns(Matrix(0, 4)); },
            "Standardization requires selected spectra." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(error_of(c.call), QString::fromUtf8(c.message));
}

TEST(Preprocessing, UsableRowsNeedFiniteValuesAndSpreadInTheRange)
{
    Vector wl(5);
    // The column at 1000 lies outside the first overtone and the other four inside, so a fault in
    // column 0 matters to the full range alone.
    wl << 1000.0, 1300.0, 1400.0, 1500.0, 1600.0;
    const double inf = HUGE_VAL, nan = std::nan("");
    // The SD divides by n - 1. For 0, 2e-12, 0, 2e-12 the mean is 1e-12 and the squares sum to
    // 4e-24; a third of that has the root 1.15e-12, just above the limit of 1e-12. Dividing by n
    // would give about 1e-12 and leave no margin.
    Matrix spectra(7, 5);
    spectra << 1, 2, 3, 4, 5, // plain
        1, nan, 3, 4, 5, // NaN in the range
        inf, 2, 3, 4, 5, // infinity outside the first overtone
        1, 7, 7, 7, 7, // flat in the range only
        0, 0, 2e-12, 0, 2e-12, // SD 1.15e-12
        0, 0, 1.5e-12, 0, 1.5e-12, // SD 0.87e-12
        0, -inf, inf, 0, 1; // both infinities
    EXPECT_EQ(snv_usable_rows(spectra, wl, "first_overtone"),
        std::vector<bool>({ true, false, true, false, true, false, false }));
    // Against the first overtone two answers change places: the infinity at 1000 now counts, and
    // the scan that was flat in the range gains spread from its first value.
    EXPECT_EQ(snv_usable_rows(spectra, wl, "full"),
        std::vector<bool>({ true, false, false, true, true, false, false }));
}

// A scan is usable only with an SD greater than 1e-12: one whose SD is exactly 1e-12 is not.
// Over three columns, -d, 0, d has mean 0 and sample SD sqrt(d * d) = d to the bit.
TEST(Preprocessing, AScanWithASpreadOfExactly1e12IsNotUsable)
{
    const double edge = 1e-12;
    // The smallest double above the limit, so the pair tells "greater than" from "greater than or
    // equal".
    const double above = std::nextafter(edge, 1.0);
    SpectralData data;
    data.x_vars = Vector(3);
    data.x_vars << 1300.0, 1400.0, 1500.0;
    data.y_data.resize(3, 3);
    data.y_data << -edge, 0.0, edge, // SD exactly 1e-12
        -above, 0.0, above, // the next double up
        0.1, 0.2, 0.4;
    data.sample_names = { "Edge-1", "Above-1", "Plain-1" };
    // The three wavelengths lie in both ranges, so the same columns are used and the same answers
    // are expected twice.
    for (const char *range : { "full", "first_overtone" }) {
        SCOPED_TRACE(range);
        EXPECT_EQ(snv_usable_rows(data.y_data, data.x_vars, range),
            std::vector<bool>({ false, true, true }));
        // The unusable Edge scan is in the file but not chosen, so it must not stop the other two
        // groups.
        EXPECT_EQ(prepare_preview_groups(data, DELIVERED, { "Above", "Plain" }, range).size(), 2u);
        EXPECT_EQ(error_of([&] { prepare_preview_groups(data, DELIVERED, { "Edge" }, range); }),
            QStringLiteral("Edge contains a scan with no variation across the selected SNV range, "
                           "so it cannot be normalised. Deselect that group or choose a different "
                           "range."));
        // Called directly, the SNV step knows no group names and gives its own shorter sentence
        // instead of the one that names the group.
        EXPECT_EQ(error_of([&] { snv_selected_range(data.y_data.topRows(1), data.x_vars, range); }),
            QStringLiteral(
                "SNV cannot process a spectrum with zero variance in the selected range."));
    }
}

// Values whose squares pass the largest double overflow the spread; that is no lack of
// variation, and the sentence says what it is. 1e150 still squares to a finite sum.
TEST(Preprocessing, ValuesTooLargeForSnvAreNamedAsSuch)
{
    SpectralData data;
    data.x_vars = Vector(3);
    data.x_vars << 1300.0, 1400.0, 1500.0;
    data.y_data.resize(4, 3);
    // The largest double is about 1.8e308. Deviations near 1e300 square to about 1e600, which
    // becomes infinity, while those near 1e150 square to about 1e300 and stay finite.
    data.y_data << 1e300, 2e300, 4e300, // deviations of 1e300 square to infinity
        1.7e308, -1.7e308, 0.0, // a mean that overflows
        1e150, 2e150, 4e150, // still within range
        0.1, 0.1, 0.1; // flat
    data.sample_names = { "Big-1", "Edge-1", "Large-1", "Flat-1" };
    const QString overflow = QStringLiteral("SNV overflows: values too large to normalise in %1. "
                                            "Deselect that group or rescale the file's values.");
    // The text "(no error)" is what error_of gives when the call raises nothing.
    const struct
    {
        const char *group;
        QString said;
    } cases[] = {
        { "Big", overflow.arg("Big") },
        { "Edge", overflow.arg("Edge") },
        { "Large", QStringLiteral("(no error)") },
        { "Flat",
            QStringLiteral("Flat contains a scan with no variation across the selected SNV range, "
                           "so it cannot be normalised. Deselect that group or choose a different "
                           "range.") },
    };
    // One group is chosen at a time while all four scans stay in the file. Large must therefore
    // succeed beside scans that overflow, and each message must name the chosen group.
    for (const auto &c : cases)
        EXPECT_EQ(error_of([&] { prepare_preview_groups(data, DELIVERED, { c.group }, "full"); }),
            c.said)
            << c.group;
}

TEST(Preprocessing, StandardisationOfFewOrFlatRows)
{
    // A single row has no sample SD, as n - 1 is 0; the result is zeros instead of a division by
    // zero.
    Matrix one(1, 3);
    one << 1.0, 5.0, 9.0;
    EXPECT_EQ(standardize_columns(one), Matrix::Zero(1, 3));
    // Column 0 is flat and column 1 holds NaN: both become zeros; column 2 has SD 1.
    Matrix three(3, 3);
    // Values fill the matrix row by row, so column 1 reads 1, NaN, 3 and column 2 reads 1, 2, 3,
    // with mean 2.
    three << 2.0, 1.0, 1.0, 2.0, std::nan(""), 2.0, 2.0, 3.0, 3.0;
    Matrix want(3, 3);
    want << 0, 0, -1, 0, 0, 0, 0, 0, 1;
    // NaN never equals anything, so this exact comparison also shows that none is left in the
    // result.
    EXPECT_EQ(standardize_columns(three), want);
}

// Loads the small fixture afresh for each test, so one that alters its data cannot affect another.
class PrepareGroups : public ::testing::Test
{
protected:
    void SetUp() override { data_ = small_case_data(load_json_fixture("small_case.json")); }
    SpectralData data_;
};

TEST_F(PrepareGroups, FailureMessagesWordForWord)
{
    SpectralData one_combination_point = data_;
    // A shifted copy, so that data_ itself keeps its wavelengths for the other cases. The cases
    // hold pointers to both, which must outlive them.
    one_combination_point.x_vars = data_.x_vars.array() + 190.0; // only 1290 lies in 1100–1300
    struct Case
    {
        const SpectralData *data;
        DemoRecipe recipe;
        QStringList selected;
        QString range;
        const char *message;
    };
    // Unknown names are listed once each and sorted by code point: Alpha is given twice but shown
    // once, and U+FF21 comes before U+1F600. Sorting by UTF-16 units would swap those two, because
    // the emoji begins with the surrogate 0xD83D. Stone1 exists and is not listed.
    const Case cases[] = {
        { &data_, DELIVERED, {}, "full", "Select at least one sample group before continuing." },
        { &data_, DELIVERED, { "Zeta", "Stone1", "Alpha", "\U0001F600x", "\uFF21", "Alpha" },
            "full", "Unknown sample group selection: Alpha, Zeta, \uFF21, \U0001F600x" },
        { &data_, DELIVERED, { "Stone1" }, "bogus", "Unknown SNV range: bogus" },
        { &one_combination_point, DELIVERED, { "Stone1" }, "combination",
            "The selected SNV range needs at least two spectral columns." },
        { &data_, DELIVERED, { "Stone1", "Flat" }, "first_overtone",
            "Flat contains a scan with no variation across the selected SNV range, so it cannot be "
            "normalised. Deselect that group or choose a different range." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(error_of([&] { prepare_preview_groups(*c.data, c.recipe, c.selected, c.range); }),
            QString::fromUtf8(c.message));
    // The full range still works where the combination band has a single point.
    EXPECT_EQ(
        prepare_preview_groups(one_combination_point, DELIVERED, { "Stone1" }, "full").size(), 1u);
}

TEST_F(PrepareGroups, RecipesWithoutSnvSkipTheRangeAndUsableRowTests)
{
    // Neither the unknown range "bogus" nor the flat scan raises an error here, because both
    // matter to SNV alone.
    const auto rows = prepare_preview_groups(
        data_, recipe_of({ "standardize_columns" }), { "Flat", "Stone1" }, "bogus");
    ASSERT_EQ(rows.size(), 2u);
    // Flat was asked for first, yet Stone1 leads: the rows do not follow the order of the
    // selection.
    EXPECT_EQ(rows[0].name, QStringLiteral("Stone1"));
    EXPECT_EQ(rows[1].formula(), QStringLiteral("standardization average (Flat)"));
    // Without steps a prepared row is the plain average of its raw scans.
    const auto raw = prepare_preview_groups(data_, recipe_of({}), { "Single", "Water" });
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].name, QStringLiteral("Water"));
    EXPECT_TRUE(
        agrees(raw[0].values, ((data_.y_data.row(3) + data_.y_data.row(7)) / 2).transpose()));
    // A group of one scan is its own mean, so the values must match exactly, without a tolerance.
    EXPECT_EQ(raw[1].values, data_.y_data.row(12).transpose());
    EXPECT_EQ(raw[1].repeat_count, 1);
    EXPECT_EQ(raw[1].formula(), QStringLiteral("No preprocessing average (Single)"));
}

TEST_F(PrepareGroups, OnlyOneUsableScanStandardisesToZeros)
{
    SpectralData data;
    data.x_vars = data_.x_vars;
    data.y_data = data_.y_data.topRows(2);
    // A constant scan has no spread, so SNV leaves it out and standardization sees the Good scan
    // alone.
    data.y_data.row(1).setConstant(3.0);
    data.sample_names = { "Good-1", "Bad-1" };
    // The range is left to its default. One remaining scan has no SD to divide by, hence a row of
    // zeros and no error.
    const auto rows = prepare_preview_groups(data, DELIVERED, { "Good" });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values, Vector::Zero(data.x_vars.size()));
}

TEST_F(PrepareGroups, RepeatedStepsRunAgain)
{
    const DemoRecipe twice = recipe_of({ "snv_full_range", "snv_full_range" });
    // The chosen range governs the step even though its key reads snv_full_range.
    const Matrix once = snv_selected_range(data_.y_data.topRows(3), data_.x_vars, "combination");
    const Matrix again
        = apply_preview_recipe(data_.y_data.topRows(3), data_.x_vars, twice, "combination");
    EXPECT_TRUE(agrees(again, snv_selected_range(once, data_.x_vars, "combination")));
    // The label names SNV once although the step runs twice.
    EXPECT_EQ(preview_workflow_label(twice, "combination"),
        QString::fromUtf8("SNV (Combination 1100\u20131300 nm)"));
}

// Names from a file or a recipe stand in a message cut to 80 characters, so a name of a
// million characters still makes a short sentence.
TEST_F(PrepareGroups, LongNamesInMessagesAreCut)
{
    const QString long_name(1'000'000, u'g');
    // Eighty characters of the name, then one ellipsis to show the cut.
    const QString cut = QString(80, u'g') + QChar(0x2026);
    EXPECT_EQ(error_of([&] { prepare_preview_groups(data_, DELIVERED, { long_name }, "full"); }),
        QStringLiteral("Unknown sample group selection: ") + cut);
    // Both lists are replaced together, so the recipe still holds one set of settings for its one
    // step.
    DemoRecipe unknown_step = DELIVERED;
    unknown_step.transforms = { long_name };
    unknown_step.per_transform = { QJsonObject() };
    EXPECT_EQ(
        error_of([&] { apply_preview_recipe(data_.y_data, data_.x_vars, unknown_step, "full"); }),
        QStringLiteral("Unknown preprocessing step: ") + cut);
}

} // namespace
} // namespace norvessa
