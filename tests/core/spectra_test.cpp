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

const DemoRecipe DELIVERED { "t", { "snv_full_range", "standardize_columns" },
    { QJsonObject(), QJsonObject() } };

// The fixture's plotted lines: the groups in an order of their own, then Stone1 − Water.
std::vector<PreviewProcessedRow> plotted_lines(
    const SpectralData &data, const QJsonObject &fixture, const QString &range)
{
    const QStringList order = json_strings(fixture.value("groups"));
    const auto prepared = prepare_preview_groups(data, DELIVERED, order, range);
    std::vector<PreviewProcessedRow> lines;
    for (const QString &name : order)
        for (const PreviewProcessedRow &row : prepared)
            if (row.name == name)
                lines.push_back(row);
    lines.push_back(create_preview_derived_row("subtract", {}, lines[0], lines[1]));
    return lines;
}

TEST(PreparedSpectra, ValuesSpreadAndSnvSpanMatchNumpy)
{
    const QJsonObject fixture = load_json_fixture("spectra_case.json");
    const SpectralData data = small_case_data(load_json_fixture("small_case.json"));
    ASSERT_EQ(fixture.value("cases").toArray().size(), 2);
    for (const QJsonValue &value : fixture.value("cases").toArray()) {
        const QJsonObject expected = value.toObject();
        const QString range = expected.value("range").toString();
        SCOPED_TRACE(range.toStdString());
        const auto lines = plotted_lines(data, fixture, range);
        const std::vector<Vector> spread = prepared_scan_spread(data, DELIVERED, range, lines);
        const QJsonArray wanted = expected.value("lines").toArray();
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
        EXPECT_EQ(span->low, bounds.at(0).toDouble());
        EXPECT_EQ(span->high, bounds.at(1).toDouble());
    }
}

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
    wavelengths << 0.1 + 0.2, 1342.0, 1e16;
    Vector a(3), b(3);
    a << 1.0 / 3.0, -2.5e-7, 12345678901.0;
    b << 0.0, -0.0, nan;
    const std::vector<PreviewProcessedRow> lines { { "Salt, 5% \"fine\"", a, {}, {}, {} },
        { "B", b, {}, {}, {} } };
    EXPECT_EQ(spectra_csv_bytes(wavelengths, lines),
        QByteArray("Wavelength (nm),\"Salt, 5% \"\"fine\"\" (#0070c0)\",B (#b06f00)\r\n"
                   "0.30000000000000004,0.3333333333,0\r\n"
                   "1342.0,-2.5e-07,-0\r\n"
                   "1e+16,1.23456789e+10,nan\r\n"));
    EXPECT_EQ(spectra_csv_bytes(wavelengths, {}), QByteArray("Wavelength (nm)\r\n0.30000000000000004\r\n1342.0\r\n1e+16\r\n"));
    const std::vector<PreviewProcessedRow> short_line { { "C", Vector::Zero(2), {}, {}, {} } };
    EXPECT_EQ(error_of([&] { spectra_csv_bytes(wavelengths, short_line); }),
        QStringLiteral("A spectrum does not match the wavelength grid."));
}

} // namespace
} // namespace norvessa
