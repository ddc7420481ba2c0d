/*
 * Checks the Aquagram from channel choice up to the finished result record. Synthetic grids show
 * which measured wavelength stands for each coordinate, and numpy fixtures check the values after
 * group preparation. The fixture tests follow one order: load the spectra, prepare the group rows
 * with a recipe, then generate the analysis from those rows with the same data and recipe. The
 * remaining tests cover labels, fallback names, error texts and the order of the coordinate table.
 */
#include "analysis/aquagram.h"

#include "analysis/aquagram_engine.h"
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "model/wamacs.h"
#include "analysis_fixtures.h"
#include "error_of.h"
#include "io/input.h"
#include "qt_printers.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

using namespace norvessa::testing;

// Evenly spaced wavelengths with both ends included. Adding 0.5 before truncation rounds the step
// count, so a quotient just under a whole number does not lose the last point: 1342 to 1500 by 2
// gives 79 steps and 80 points. The end is recomputed from the count to keep the spacing equal to
// step.
Vector grid(double first, double step, double last)
{
    const Eigen::Index n = Eigen::Index((last - first) / step + 0.5) + 1;
    return Vector::LinSpaced(n, first, first + step * double(n - 1));
}

// Two steps and two empty option objects, matched by position. The first field is the version that
// the result record must repeat.
const DemoRecipe DELIVERED { "preview-test", { "snv_full_range", "standardize_columns" },
    { QJsonObject(), QJsonObject() } };


// Each spectrum value is made from its own wavelength, so the output reveals which channel was
// read. An interpolated result would show the target instead, such as 1452 where the odd grid has
// to give 1451.
TEST(AquagramEngine, NearestChannelWithoutInterpolation)
{
    struct Case
    {
        Vector wavelengths;
        // Shorter than twelve when targets lie outside the grid. A channel serving two targets is
        // listed twice, so the 20 nm case still has twelve entries.
        std::vector<double> measured; // per coordinate found, in Classic-12 order
    };
    const std::vector<Case> cases = {
        { grid(1000, 1, 1700),
            { 1342, 1364, 1374, 1384, 1412, 1426, 1440, 1452, 1462, 1476, 1488, 1512 } },
        // Halfway targets take the shorter wavelength (1451 for 1452 on an odd grid).
        { grid(1301, 2, 1601),
            { 1341, 1363, 1373, 1383, 1411, 1425, 1439, 1451, 1461, 1475, 1487, 1511 } },
        // 20 nm steps: 1440 and 1452 choose 1440 and 1460, and 1462 shares 1460.
        { grid(1300, 20, 1700),
            { 1340, 1360, 1380, 1380, 1420, 1420, 1440, 1460, 1460, 1480, 1480, 1520 } },
        // Ends at 1500: 1512 is outside and skipped; the bounds themselves are inclusive.
        { grid(1342, 2, 1500),
            { 1342, 1364, 1374, 1384, 1412, 1426, 1440, 1452, 1462, 1476, 1488 } },
        { grid(1600, 10, 1700), {} },
    };
    for (const Case &c : cases) {
        Matrix rows(2, c.wavelengths.size());
        rows.row(0) = c.wavelengths.transpose();
        // A second row with another scale shows that the channel choice applies to all rows and
        // that values come through unscaled.
        rows.row(1) = -2.0 * c.wavelengths.transpose();
        const AquagramEngineResult result = compute_aquagram(rows, c.wavelengths);
        // A view of the case's own numbers without a copy; it stays valid because the case list
        // outlives the loop body. For the last grid it has length 0, and the result must then have
        // two rows and no columns.
        const Eigen::Map<const Vector> want(c.measured.data(), Eigen::Index(c.measured.size()));
        EXPECT_EQ(result.measured_nm, want);
        ASSERT_EQ(result.values.rows(), 2);
        ASSERT_EQ(result.values.cols(), Eigen::Index(c.measured.size()));
        // Exact comparison, because values must be taken from a channel and not computed.
        EXPECT_EQ(result.values.row(0), want.transpose());
        EXPECT_EQ(result.values.row(1), -2.0 * want.transpose());
        EXPECT_EQ(result.labels.size(), qsizetype(c.measured.size()));
    }
}

TEST(AquagramEngine, LabelsAreTargetAndAssignment)
{
    const Vector wl = grid(1300, 1, 1600);
    // Zero spectra are enough here, since the labels are checked and not the values. The grid
    // covers all targets, so label positions equal the positions in the Classic-12 table.
    const QStringList labels = compute_aquagram(Matrix::Zero(1, wl.size()), wl).labels;
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels[0], QString::fromUtf8("1342\n(\u03bd1+\u03bd3 free water)"));
    EXPECT_EQ(labels[1], QString::fromUtf8("1364\n(OH-(H\u2082O)1,2,4)"));
    EXPECT_EQ(labels[11], QString::fromUtf8("1512\n(\u03bd1+\u03bd2 strongly bound)"));
}

// Runs preparation and generation together on two inputs: the small case with a selection of
// groups, and the workbook twin with all its groups under several ranges.
TEST(AquagramEngine, MatchesNumpyOnBothFixtures)
{
    const QJsonObject small = load_json_fixture("small_case.json");
    const SpectralData data = small_case_data(small);
    // The fixture's derived_from is passed where the twin below passes its range.
    const auto rows = prepare_preview_groups(data, DELIVERED, json_strings(small.value("selected")),
        small.value("derived_from").toString());
    const DemoAnalysis analysis
        = generate_preview_aquagram(data, DELIVERED, rows, json_strings(small.value("selected")));
    // Coordinates are wavelengths picked from the input, so they must match exactly; the prepared
    // values get the tolerance of agrees.
    EXPECT_EQ(analysis.coordinates_nm, json_vector(small["aquagram"]["measured_nm"]));
    EXPECT_TRUE(agrees(analysis.data, json_matrix(small["aquagram"]["data"])));

    const QJsonObject twin = load_json_fixture("workbook_twin_expected.json");
    const SpectralData twin_data = workbook_twin_data();
    // Rows are prepared anew for each case because the range is an input of the preparation. The
    // failure message names the range.
    for (const QJsonValue &value : twin.value("cases").toArray()) {
        const QJsonObject c = value.toObject();
        const auto twin_rows = prepare_preview_groups(
            twin_data, DELIVERED, json_strings(twin.value("groups")), c.value("range").toString());
        const DemoAnalysis result = generate_preview_aquagram(twin_data, DELIVERED, twin_rows, {});
        EXPECT_EQ(result.coordinates_nm, json_vector(c["aquagram"]["measured_nm"]));
        EXPECT_TRUE(agrees(result.data, json_matrix(c["aquagram"]["data"])))
            << c.value("range").toString().toStdString();
    }
}

// Prepared rows are checked before the chart values, so a failure shows whether the preparation or
// the Aquagram step differs.
TEST(AquagramGeneration, BundledDemoWorkbookAgreesWithNumpy)
{
    // The whole route on the shipped DEMO_1.xlsx, against numpy on the same doubles.
    const QJsonObject expected = load_json_fixture("demo_1_expected.json");
    const SpectralData data = load_demo_input(bundled_demo_path(QStringLiteral("demo_1")));
    const auto rows = prepare_preview_groups(
        data, DELIVERED, json_strings(expected.value("groups")), QStringLiteral("first_overtone"));
    const QJsonArray expected_rows = expected.value("rows").toArray();
    // Both lists are walked with one index below, so a different count has to end the test here.
    ASSERT_EQ(rows.size(), size_t(expected_rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QJsonObject want = expected_rows.at(qsizetype(i)).toObject();
        EXPECT_EQ(rows[i].name, want.value("name").toString());
        EXPECT_EQ(rows[i].formula(), want.value("formula").toString());
        EXPECT_EQ(rows[i].repeat_count, want.value("repeat_count").toInt());
        // Both vectors are turned into single rows, so a reported position (0, c) gives the
        // channel as its column.
        EXPECT_TRUE(agrees(rows[i].values.transpose(), json_vector(want["values"]).transpose()))
            << rows[i].name.toStdString();
    }
    const DemoAnalysis analysis = generate_preview_aquagram(data, DELIVERED, rows, {});
    EXPECT_EQ(analysis.coordinates_nm, json_vector(expected["aquagram"]["measured_nm"]));
    EXPECT_TRUE(agrees(analysis.data, json_matrix(expected["aquagram"]["data"])));
}

TEST(AquagramGeneration, BuildsTheResultRecord)
{
    const QJsonObject small = load_json_fixture("small_case.json");
    SpectralData data = small_case_data(small);
    // Rows do not come back in the order of this list: Water is named first, yet rows[0] is
    // Stone1, as the group names expected below show.
    const auto rows = prepare_preview_groups(data, DELIVERED, { "Water", "Stone1" });
    const auto diff = create_preview_derived_row("subtract", {}, rows[0], rows[1]);
    // The same row is plotted twice on purpose. Duplicates must stay separate entries, and the
    // equality of data rows 0 and 2 below confirms that they get the same values.
    const std::vector<PreviewProcessedRow> plotted = { rows[0], diff, rows[0] };

    struct Case
    {
        std::optional<QString> source_name, source_type;
        QStringList names;
        const char *want_name, *want_type;
    };
    // The source name falls back in steps: the recorded name, then the first sample name, then
    // "Input". The type has a single fallback, "MicroNIR input".
    const Case cases[] = {
        { "run.csv", "Vendor CSV", data.sample_names, "run.csv", "Vendor CSV" },
        { {}, {}, data.sample_names, "Stone1-1", "MicroNIR input" },
        { {}, {}, {}, "Input", "MicroNIR input" },
    };
    for (const Case &c : cases) {
        // Source metadata and sample names are all that change between cases, so the rows prepared
        // above can be reused.
        data.t_meta.source_name = c.source_name;
        data.t_meta.demo_source_type = c.source_type;
        data.sample_names = c.names;
        const DemoAnalysis analysis
            = generate_preview_aquagram(data, DELIVERED, plotted, { "Water", "Stone1" });
        EXPECT_EQ(analysis.source_name, QString::fromUtf8(c.want_name));
        EXPECT_EQ(analysis.source_type, QString::fromUtf8(c.want_type));
        EXPECT_EQ(analysis.recipe_version, QStringLiteral("preview-test"));
        EXPECT_EQ(analysis.group_names,
            QStringList({ "Stone1", QString::fromUtf8("Stone1 \u2212 Water"), "Stone1" }));
        // Stone1 averages three scans, while a derived row counts as 1 whatever its two sources
        // hold.
        EXPECT_EQ(analysis.group_repeat_counts, std::vector<int>({ 3, 1, 3 }));
        ASSERT_EQ(analysis.processed_formulas.size(), 3u);
        EXPECT_EQ(QStringList({ analysis.processed_formula(0), analysis.processed_formula(1),
                      analysis.processed_formula(2) }),
            QStringList({ rows[0].formula(), diff.formula(), rows[0].formula() }));
        // An index past the last row gives an empty string and no error.
        EXPECT_EQ(analysis.processed_formula(3), QString());
        // The selection is recorded as passed in, in its own order and apart from the names of the
        // plotted rows.
        EXPECT_EQ(analysis.selected_group_names, QStringList({ "Water", "Stone1" }));
        ASSERT_EQ(analysis.data.rows(), 3);
        ASSERT_EQ(analysis.data.cols(), 12);
        EXPECT_EQ(analysis.coordinate_labels.size(), 12);
        EXPECT_EQ(analysis.data.row(0), analysis.data.row(2));
    }
}

TEST(AquagramGeneration, MessagesWordForWord)
{
    SpectralData data;
    // The grid ends at 1500, so 1512 is out of reach and eleven of the twelve coordinates remain.
    // compute_aquagram accepts such a grid, but generate_preview_aquagram must refuse it.
    data.x_vars = grid(1342, 2, 1500);
    data.y_data = Matrix::Ones(1, data.x_vars.size());
    PreviewProcessedRow row;
    row.name = "R";
    row.values = Vector::Ones(data.x_vars.size());
    // The grid is too short in this call as well, so the message also shows that missing rows are
    // reported before missing coverage.
    EXPECT_EQ(error_of([&] { generate_preview_aquagram(data, DELIVERED, {}, {}); }),
        QString::fromUtf8("Select at least one processed row for the Aquagram\u00ae."));
    EXPECT_EQ(error_of([&] { generate_preview_aquagram(data, DELIVERED, { row }, {}); }),
        QStringLiteral("Input does not cover all 12 Classic WAMACS coordinates."));
}

// The order matters beyond the table itself: the tests above find labels and measured wavelengths
// by position.
TEST(Wamacs, Classic12TargetsInOrder)
{
    const int targets[]
        = { 1342, 1364, 1374, 1384, 1412, 1426, 1440, 1452, 1462, 1476, 1488, 1512 };
    for (size_t i = 0; i < CLASSIC_12.size(); ++i)
        EXPECT_EQ(CLASSIC_12[i].target_nm, targets[i]);
    // Entry 10 is the 1488 nm target. The text comes without the wavelength and the parentheses
    // that the Aquagram labels put around it.
    EXPECT_EQ(assignment_text(CLASSIC_12[10]), QString::fromUtf8("\u03bd2+\u03bd3 protonated"));
}

} // namespace
} // namespace norvessa
