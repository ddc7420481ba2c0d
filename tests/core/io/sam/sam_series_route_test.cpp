// A folder of MicroNIR files through the whole route, against numpy over the same scans
// (tests/fixtures/analysis/make_series_expected.py wrote both the files and the numbers).
#include "analysis/aquagram.h"
#include "analysis/preprocessing.h"
#include "analysis/spectra.h"
#include "analysis_fixtures.h"
#include "io/input.h"
#include "qt_printers.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

using namespace norvessa::testing;

// Two steps, each paired by position with an empty JSON object. Both the preview rows and the
// spread below must use this same recipe for their numbers to belong together.
const DemoRecipe DELIVERED { "series-test", { "snv_full_range", "standardize_columns" },
    { QJsonObject(), QJsonObject() } };

TEST(SamSeriesRoute, AFolderOfScansAgreesWithNumpy)
{
    // The fixture names its own folder of scans, so files and expected numbers are replaced
    // together. Loaded data is compared by plain equality, while computed values go through
    // agrees().
    const QJsonObject expected = load_json_fixture(QStringLiteral("series_expected.json"));
    const QString folder = analysis_fixture(expected.value("folder").toString());
    const SpectralData data = load_demo_inputs({ folder });

    EXPECT_EQ(data.sample_names, json_strings(expected.value("names")));
    EXPECT_EQ(data.x_vars, json_vector(expected.value("wavelengths")));
    EXPECT_EQ(data.y_data, json_matrix(expected.value("spectra")));
    // A series opened as a folder is named after the folder with a slash behind it, not after one
    // of its files.
    EXPECT_EQ(data.t_meta.source_name, expected.value("folder").toString() + u'/');
    EXPECT_EQ(data.t_meta.serial, expected.value("serial").toString());
    ASSERT_TRUE(data.t_meta.series.has_value());
    EXPECT_EQ(data.t_meta.series->file_count, 35);
    EXPECT_EQ(data.t_meta.series->ignored_files, expected.value("ignored_files").toInt());

    const QStringList groups = json_strings(expected.value("groups"));
    for (const QJsonValue &value : expected.value("cases").toArray()) {
        const QJsonObject c = value.toObject();
        const QString range = c.value("range").toString();
        SCOPED_TRACE(range.toStdString());
        // These rows feed both prepared_scan_spread() and generate_preview_aquagram() below, so a
        // wrong grouping here shows up in all three comparisons.
        const auto rows = prepare_preview_groups(data, DELIVERED, groups, range);
        const QJsonArray wanted = c.value("rows").toArray();
        ASSERT_EQ(qsizetype(rows.size()), wanted.size());
        const std::vector<Vector> spread = prepared_scan_spread(data, DELIVERED, range, rows);
        // The loop indexes spread by the row number, so a differing size has to end the test here.
        ASSERT_EQ(spread.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const QJsonObject want = wanted.at(qsizetype(i)).toObject();
            SCOPED_TRACE(want.value("name").toString().toStdString());
            EXPECT_EQ(rows[i].name, want.value("name").toString());
            EXPECT_EQ(rows[i].repeat_count, want.value("repeat_count").toInt());
            EXPECT_TRUE(agrees(rows[i].values, json_vector(want.value("values"))));
            EXPECT_TRUE(agrees(spread[i], json_vector(want.value("spread"))));
        }
        const DemoAnalysis analysis = generate_preview_aquagram(data, DELIVERED, rows, {});
        // The measured coordinates must match the expected ones exactly; the aquagram's data is
        // held to agrees().
        EXPECT_EQ(analysis.coordinates_nm, json_vector(c["aquagram"]["measured_nm"]));
        EXPECT_TRUE(agrees(analysis.data, json_matrix(c["aquagram"]["data"])));
        EXPECT_EQ(analysis.source_name, QStringLiteral("Run 7/"));
    }
}

} // namespace
} // namespace norvessa
