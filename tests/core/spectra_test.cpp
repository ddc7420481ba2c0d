/*
 * Compares the spectra shown and exported for a set of lines with reference numbers from fixtures.
 * Scans are prepared into group rows, from which differences and averages are derived; the same
 * lines then go through the spread calculation, the processing stages and the CSV writer. Two
 * helpers build those lines from the fixture, so its order of names and operands decides what each
 * result is compared with. The last tests give the CSV writer ready-made rows, to check its format
 * apart from the analysis.
 */
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/spectra.h"
#include "analysis_fixtures.h"
#include "error_of.h"
#include "report/spectra_table.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <limits>

namespace norvessa {
namespace {

using namespace norvessa::testing;

// Two steps, each with its own parameter object at the same position; both are empty, so the steps
// run on their defaults.
const DemoRecipe DELIVERED { "t", { "snv_full_range", "standardize_columns" },
    { QJsonObject(), QJsonObject() } };

// The fixture's plotted lines: the groups in an order of their own, then Stone1 − Water.
std::vector<PreviewProcessedRow> plotted_lines(
    const SpectralData &data, const QJsonObject &fixture, const QString &range)
{
    const QStringList order = json_strings(fixture.value("groups"));
    const auto prepared = prepare_preview_groups(data, DELIVERED, order, range);
    std::vector<PreviewProcessedRow> lines;
    // Each name is looked up among the prepared rows, so the lines follow the fixture's order
    // whatever order the preparation returns.
    for (const QString &name : order)
        for (const PreviewProcessedRow &row : prepared)
            if (row.name == name)
                lines.push_back(row);
    // Takes the first two lines as left and right operand, so the fixture must name at least two
    // groups. The result stands last, after the plain groups.
    lines.push_back(create_preview_derived_row("subtract", {}, lines[0], lines[1]));
    return lines;
}

TEST(PreparedSpectra, ValuesSpreadAndSnvSpanMatchNumpy)
{
    const QJsonObject fixture = load_json_fixture("spectra_case.json");
    const SpectralData data = small_case_data(load_json_fixture("small_case.json"));
    // An unreadable or shortened fixture would give an empty loop that checks nothing; the fixed
    // count turns that into a failure.
    ASSERT_EQ(fixture.value("cases").toArray().size(), 2);
    for (const QJsonValue &value : fixture.value("cases").toArray()) {
        const QJsonObject expected = value.toObject();
        const QString range = expected.value("range").toString();
        SCOPED_TRACE(range.toStdString());
        const auto lines = plotted_lines(data, fixture, range);
        // The spread comes from the single scans in the data, not from the lines, which hold one
        // spectrum each; this is why the data, the recipe and the range are passed again.
        const std::vector<Vector> spread = prepared_scan_spread(data, DELIVERED, range, lines);
        const QJsonArray wanted = expected.value("lines").toArray();
        // Both sizes must match before the loop, since it uses one index for the lines, the
        // spreads and the fixture.
        ASSERT_EQ(qsizetype(lines.size()), wanted.size());
        ASSERT_EQ(spread.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const QJsonObject line = wanted.at(qsizetype(i)).toObject();
            SCOPED_TRACE(line.value("name").toString().toStdString());
            EXPECT_EQ(lines[i].name, line.value("name").toString());
            EXPECT_TRUE(agrees(lines[i].values, json_vector(line.value("values"))));
            // A derived line and a group of one scan have no spread.
            if (line.value("spread").isNull())
                EXPECT_EQ(spread[i].size(), 0);
            else
                EXPECT_TRUE(agrees(spread[i], json_vector(line.value("spread"))));
        }
        const auto span = snv_span(data.x_vars, DELIVERED, range);
        ASSERT_TRUE(span.has_value());
        const QJsonArray bounds = expected.value("snv_span").toArray();
        // The bounds are compared exactly, unlike the calculated values, which only have to agree
        // within the fixture helper's measure.
        EXPECT_EQ(span->low, bounds.at(0).toDouble());
        EXPECT_EQ(span->high, bounds.at(1).toDouble());
    }
}

// The fixture's stage lines, named L0, L1, ... as its CSVs name them.
std::vector<PreviewProcessedRow> stage_lines(const SpectralData &data, const QJsonObject &stage)
{
    const QString range = stage.value("range").toString();
    // Prepares all groups the stages may name in one go; the lines then pick their operands from
    // these rows.
    const auto prepared = prepare_preview_groups(data, DELIVERED,
        { "Stone1", "Water", "Single", "Leaf", "Stone2" }, range);
    // Returns a copy of the named row. Fatal assertions are not possible in a function that
    // returns a value, so an unknown name is recorded as a failure and an empty row lets the test
    // go on to its other checks.
    const auto row = [&](const QString &name) {
        for (const PreviewProcessedRow &r : prepared)
            if (r.name == name)
                return r;
        ADD_FAILURE() << "no prepared row " << name.toStdString();
        return PreviewProcessedRow {};
    };
    std::vector<PreviewProcessedRow> lines;
    for (const QJsonValue &value : stage.value("lines").toArray()) {
        const QJsonObject line = value.toObject();
        const QStringList operands = json_strings(line.value("operands"));
        const QString kind = line.value("kind").toString();
        if (kind == "group") {
            lines.push_back(row(operands[0]));
        } else if (kind == "difference") {
            // The operand order gives the sign: the first name minus the second.
            lines.push_back(create_preview_derived_row("subtract", {}, row(operands[0]), row(operands[1])));
        } else {
            // An average takes any number of operands; every kind other than "group" and
            // "difference" ends up here.
            std::vector<PreviewProcessedRow> of;
            for (const QString &name : operands)
                of.push_back(row(name));
            lines.push_back(create_preview_derived_row("average", of));
        }
    }
    // The names change last, once all operands have been looked up under their group names. Only
    // the label is replaced; the third line becomes "L2".
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].name = QStringLiteral("L%1").arg(i);
    return lines;
}

TEST(PreparedSpectra, EveryStageMatchesNumpy)
{
    const QJsonObject fixture = load_json_fixture("spectra_case.json");
    const SpectralData data = small_case_data(load_json_fixture("small_case.json"));
    const QJsonArray stages = fixture.value("stages").toArray();
    ASSERT_EQ(stages.size(), 6);
    for (const QJsonValue &value : stages) {
        const QJsonObject expected = value.toObject();
        const QString range = expected.value("range").toString();
        const auto stage = parse_spectra_stage(expected.value("stage").toString());
        // An unknown stage text gives an empty optional, which must not be dereferenced below.
        ASSERT_TRUE(stage.has_value());
        SCOPED_TRACE((range + " " + expected.value("stage").toString()).toStdString());
        const auto lines = stage_lines(data, expected);
        // The last argument asks for the single scans as well; the values and spreads compared
        // here come per line, in the order of the lines.
        const StagedSpectra got = staged_spectra(data, DELIVERED, range, lines, *stage, true);
        const QJsonArray wanted = expected.value("lines").toArray();
        ASSERT_EQ(got.values.size(), size_t(wanted.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            const QJsonObject line = wanted.at(qsizetype(i)).toObject();
            SCOPED_TRACE(i);
            EXPECT_TRUE(agrees(got.values[i], json_vector(line.value("values"))));
            if (line.value("spread").isNull())
                EXPECT_EQ(got.spread[i].size(), 0);
            else
                EXPECT_TRUE(agrees(got.spread[i], json_vector(line.value("spread"))));
        }
        QStringList left_out; // of the whole file
        for (const LeftOutScan &scan : got.left_out) {
            left_out << scan.name;
            EXPECT_FALSE(scan.missing_values);
        }
        EXPECT_EQ(left_out, json_strings(expected.value("left_out")));
        // The CSV writer takes its numbers from the rows, so the staged values are put into copies
        // of the lines. The copies keep the names L0, L1 and so on for the headings.
        std::vector<PreviewProcessedRow> shown = lines;
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i].values = got.values[i];
        EXPECT_EQ(QString::fromUtf8(
                      spectra_csv_bytes(data.x_vars, shown, nullptr, *stage, &got.spread)),
            expected.value("csv_with_sd").toString());
    }
}

TEST(PreparedSpectra, RawScansAreTheInputsOwnNumbers)
{
    // Not const, because a reading is overwritten further down.
    SpectralData data = small_case_data(load_json_fixture("small_case.json"));
    const auto prepared = prepare_preview_groups(data, DELIVERED, { "Stone2", "Leaf" }, "first_overtone");
    // The scans of each row are listed one after another, so the two groups give 3 + 2 = 5
    // columns.
    const StagedSpectra raw
        = staged_spectra(data, DELIVERED, "first_overtone", prepared, SpectraStage::Raw, true);
    // Row by row, each row's scans in the file's order.
    QStringList names;
    for (const StagedScan &scan : raw.scans)
        names << scan.name;
    EXPECT_EQ(names, QStringList({ "Stone2-1", "Stone2-2", "Stone2-3", "Leaf-1", "Leaf-2" }));
    const QList<QByteArray> records = spectra_scans_csv_bytes(data.x_vars, raw.scans).split('\n');
    ASSERT_EQ(records.size(), data.x_vars.size() + 2); // header, one per wavelength, then ""
    // Splitting at the line feed leaves the carriage return at the end of each record; the data
    // records lose it through trimming below.
    EXPECT_EQ(records[0], QByteArray("Wavelength (nm),Stone2-1,Stone2-2,Stone2-3,Leaf-1,Leaf-2\r"));
    // Rows of the data matrix that hold the five scans, in column order. The scans of a group need
    // not be neighbours: Stone2 has rows 4, 6 and 9, with Leaf's first scan at row 8 between them.
    const int rows[] = { 4, 6, 9, 8, 11 };
    for (Eigen::Index w = 0; w < data.x_vars.size(); ++w) {
        const QList<QByteArray> fields = records[w + 1].trimmed().split(',');
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(fields[0].toDouble(), data.x_vars[w]);
        // Each field must be the input reading itself at ten significant digits, neither averaged
        // nor processed. Column 0 is the wavelength, so scan k stands in field k + 1.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(fields[k + 1], QByteArray::number(data.y_data(rows[k], w), 'g', 10)
                                          .replace("e-0", "e-").replace("e+0", "e+"))
                << w << " " << k;
    }

    // The file's unusable scans are named, a gap in the range with its own reason.
    data.y_data(3, 20) = std::numeric_limits<double>::quiet_NaN();
    // The rows were prepared before the gap was made and are used again as they are; the missing
    // value reaches this call only through the data.
    const StagedSpectra gap
        = staged_spectra(data, DELIVERED, "first_overtone", prepared, SpectraStage::Snv, false);
    // Neither scan belongs to Stone2 or Leaf, the groups asked for: the list covers the whole
    // file. Only Water_1 has the gap, so Flat-1 must be reported with the other reason.
    ASSERT_EQ(gap.left_out.size(), 2u);
    EXPECT_EQ(gap.left_out[0].name, QStringLiteral("Water_1"));
    EXPECT_TRUE(gap.left_out[0].missing_values);
    EXPECT_EQ(gap.left_out[1].name, QStringLiteral("Flat-1"));
    EXPECT_FALSE(gap.left_out[1].missing_values);
    // The single scans were not asked for this time, so the list stays empty although the stage
    // was calculated.
    EXPECT_TRUE(gap.scans.empty());
}

// Without the SNV step there is no span to mark, and the answer is an empty optional, not the
// whole range.
TEST(PreparedSpectra, NoSnvSpanWithoutSnvStep)
{
    const SpectralData data = small_case_data(load_json_fixture("small_case.json"));
    EXPECT_FALSE(snv_span(data.x_vars, DemoRecipe { "t", { "standardize_columns" }, { {} } },
        "first_overtone")
                     .has_value());
}

TEST(SpectraTable, CsvMatchesPythonCsvWriter)
{
    const QJsonObject fixture = load_json_fixture("spectra_case.json");
    const Vector wavelengths = json_vector(load_json_fixture("small_case.json").value("wavelengths"));
    ASSERT_EQ(fixture.value("cases").toArray().size(), 2);
    for (const QJsonValue &value : fixture.value("cases").toArray()) {
        const QJsonObject expected = value.toObject();
        std::vector<PreviewProcessedRow> lines;
        // Fills the name and the values and leaves the other members empty. The numbers come from
        // the fixture, so a failure here points to the writer and not to the analysis.
        for (const QJsonValue &line : expected.value("lines").toArray())
            lines.push_back({ line.toObject().value("name").toString(),
                json_vector(line.toObject().value("values")), {}, {}, {} });
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(QString::fromUtf8(spectra_csv_bytes(wavelengths, lines)),
            expected.value("csv").toString());
    }
}

TEST(SpectraTable, QuotesNamesAndWritesEdgeNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Vector wavelengths(3);
    // Wavelengths are written with as many digits as they need to be read back exactly, and with
    // ".0" when whole: 0.1 + 0.2 shows its 17 digits, 1342 becomes "1342.0".
    wavelengths << 0.1 + 0.2, 1342.0, 1e16;
    Vector a(3), b(3);
    // Values get ten significant digits: a third ends after ten threes, and the eleven digits of
    // 12345678901 are cut to 1.23456789e+10. The second line adds the negative zero, which keeps
    // its sign, and a value that is not a number.
    a << 1.0 / 3.0, -2.5e-7, 12345678901.0;
    b << 0.0, -0.0, nan;
    const std::vector<PreviewProcessedRow> lines { { "Salt, 5% \"fine\"", a, {}, {}, {} },
        { "B", b, {}, {}, {} } };
    // The comma and the quotes in the first name force quoting, with the inner quotes doubled. The
    // colour code is part of the heading, so it stands inside the quotes.
    EXPECT_EQ(spectra_csv_bytes(wavelengths, lines),
        QByteArray("Wavelength (nm),\"Salt, 5% \"\"fine\"\" (#0070c0)\",B (#b06f00)\r\n"
                   "0.30000000000000004,0.3333333333,0\r\n"
                   "1342.0,-2.5e-07,-0\r\n"
                   "1e+16,1.23456789e+10,nan\r\n"));
    // No lines still give a valid table: the wavelength column alone, without trailing commas.
    EXPECT_EQ(spectra_csv_bytes(wavelengths, {}), QByteArray("Wavelength (nm)\r\n0.30000000000000004\r\n1342.0\r\n1e+16\r\n"));
    // Two values against three wavelengths must be refused; writing them would shift or drop
    // fields.
    const std::vector<PreviewProcessedRow> short_line { { "C", Vector::Zero(2), {}, {}, {} } };
    EXPECT_EQ(error_of([&] { spectra_csv_bytes(wavelengths, short_line); }),
        QStringLiteral("A spectrum does not match the wavelength grid."));
}

} // namespace
} // namespace norvessa
