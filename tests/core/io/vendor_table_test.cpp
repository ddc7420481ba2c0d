/*
 * Feeds small in-memory grids to parse_vendor_spectral_table and checks both the data it returns
 * and the sentence it fails with. Tables are written as lists of strings that grid_of turns into a
 * CellGrid, so one notation covers text, number and empty cells. Tests of good input compare
 * fields of the result directly, while the table of bad input goes through error_of, which turns a
 * thrown Error into its message.
 */
#include "io/vendor_table.h"
#include "util/error.h"

#include "qt_printers.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using namespace norvessa;

namespace {

// Rows of text cells; "\x01" marks a workbook cell without a value, a leading "#" a number cell.
CellGrid grid_of(const std::vector<QStringList> &rows)
{
    CellGrid grid;
    for (const QStringList &row : rows) {
        for (const QString &cell : row) {
            // The empty marker must match the whole cell, but a number cell is told by its first
            // character alone, so this notation cannot express a text cell that begins with #.
            if (cell == QStringLiteral("\x01"))
                grid.add_empty_cell();
            else if (cell.startsWith(u'#'))
                grid.add_cell(QStringView(cell).mid(1), CellGrid::Kind::Number);
            else
                grid.add_cell(cell);
        }
        // Runs for an empty list too, so {} gives a row without cells that still takes up a row
        // number.
        grid.end_row();
    }
    return grid;
}

// Only Error is caught, so an exception of another type escapes and fails the test. The file name
// is fixed because some expected messages quote it.
QString error_of(const std::vector<QStringList> &rows)
{
    try {
        parse_vendor_spectral_table(grid_of(rows), QStringLiteral("table.csv"));
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(VendorTable, ReadsTheLayout)
{
    // The header gives three wavelengths, one with a decimal comma, then two metadata columns. The
    // seventh cell of the last row has no header above it and leaves no trace in the result.
    const SpectralData d = parse_vendor_spectral_table(
        grid_of({ { "Sample", "1342", " 1364.5 ", "1384,25", "Site", "Temp" },
            { " Basalt-1 ", "0.1", "0,2", "-3e-1", " north ", "21" }, { "", "1", "2", "3" },
            { "  ", "", "\t" }, { "", "4", "5", "6", "", "", "beyond the header" } }),
        QStringLiteral("table.csv"));
    ASSERT_EQ(d.x_vars.size(), 3);
    EXPECT_EQ(d.x_vars[0], 1342.0);
    EXPECT_EQ(d.x_vars[1], 1364.5);
    EXPECT_EQ(d.x_vars[2], 1384.25);
    ASSERT_EQ(d.y_data.rows(), 3);
    ASSERT_EQ(d.y_data.cols(), 3);
    EXPECT_EQ(d.y_data(0, 1), 0.2);
    EXPECT_EQ(d.y_data(0, 2), -0.3);
    EXPECT_EQ(d.y_data(2, 2), 6.0);
    // Unnamed rows count sample rows only; the blank row is skipped.
    EXPECT_EQ(d.sample_names, (QStringList { "Basalt-1", "Sample_2", "Sample_3" }));
    EXPECT_EQ(d.variable_names, (QStringList { "1342", "1364.5", "1384.25" }));
    EXPECT_FALSE(d.c_labels.has_value());
    EXPECT_FALSE(d.t_meta.demo_source_type.has_value());
    ASSERT_TRUE(d.t_meta.metadata.has_value());
    const auto &meta = *d.t_meta.metadata;
    ASSERT_EQ(meta.size(), 2u);
    EXPECT_EQ(meta[0].first, QStringLiteral("Site"));
    // Metadata keeps its surrounding spaces, unlike sample names, and short rows are filled with
    // empty strings so that values stay aligned with sample_names.
    EXPECT_EQ(meta[0].second, (QStringList { " north ", "", "" }));
    EXPECT_EQ(meta[1].first, QStringLiteral("Temp"));
    EXPECT_EQ(meta[1].second, (QStringList { "21", "", "" }));
}

TEST(VendorTable, FormatsWavelengthNames)
{
    const SpectralData d = parse_vendor_spectral_table(
        grid_of({ { "S", "0.0001", "0.00012345678", "908.123456", "1342.0", "100000", "1234567" },
            { "a", "1", "1", "1", "1", "1", "1" } }),
        QStringLiteral("t.csv"));
    // Names carry six significant digits: 908.123456 becomes 908.123, 100000 just fits, and
    // 1234567 has seven digits and so turns to exponent form.
    EXPECT_EQ(d.variable_names,
        (QStringList { "0.0001", "0.000123457", "908.123", "1342", "100000", "1.23457e+06" }));
}

TEST(VendorTable, NamesMetadataColumns)
{
    // Blank headers are named by their position after the sample column, so the sixth column
    // becomes Metadata_5. A repeated name takes the first free suffix: the second Temp becomes
    // Temp_2, the literal Temp_2 then has to become Temp_2_2, and the last Temp finds _2 taken and
    // gets _3. The headers nan and INF count as names, not as wavelengths.
    const SpectralData d
        = parse_vendor_spectral_table(grid_of({ { "Sample", "1342", "1364", "Temp", "Temp", " ",
                                                    "Temp_2", "nan", "INF", "\x01", "Temp" },
                                          { "a", "1", "2" } }),
            QStringLiteral("t.csv"));
    QStringList names;
    for (const auto &[name, values] : *d.t_meta.metadata) {
        names.push_back(name);
        // Sample a ends after its spectral values, so its metadata is filled in. Qt treats a null
        // QString as equal to an empty one.
        EXPECT_EQ(values, QStringList { QString() });
    }
    EXPECT_EQ(names,
        (QStringList {
            "Temp", "Temp_2", "Metadata_5", "Temp_2_2", "nan", "INF", "Metadata_9", "Temp_3" }));

    const SpectralData none = parse_vendor_spectral_table(
        grid_of({ { "S", "1342", "1364" }, { "a", "1", "2" } }), QStringLiteral("t.csv"));
    EXPECT_FALSE(none.t_meta.metadata.has_value());
}

TEST(VendorTable, ReportsEachDepartureFromTheLayout)
{
    const QString no_rows = QStringLiteral("Input has insufficient data rows: table.csv");
    // The cases also fix which check comes first. A lone valid header fails for its missing rows,
    // and two rows without cells get past that to fail on the columns. "1,342.5" is no number,
    // unlike "1384,25", so it ends the run of wavelengths at once.
    const struct
    {
        // Reported rows and columns count from 1 and include the header and blank rows: sample f
        // follows the header, four samples and a blank row, hence row 7.
        std::vector<QStringList> rows;
        // UTF-16, because one expected message quotes a non-ASCII header. Quoted headers appear
        // trimmed, in double quotes if they contain a single quote, and with backslashes doubled.
        const char16_t *message;
    } cases[] = {
        { {}, u"Input has insufficient data rows: table.csv" },
        { { { "Sample", "1342", "1364" } }, u"Input has insufficient data rows: table.csv" },
        { { { "Sample", "1342" }, { "a", "1" } },
            u"Input requires a sample-name column and at least two wavelength columns." },
        { { {}, {} }, u"Input requires a sample-name column and at least two wavelength columns." },
        { { { "Sample", "1342", "Temp" }, { "a", "1", "2" } },
            u"Input requires at least two numeric wavelength headers after the sample-name "
            u"column." },
        { { { "Sample", "1,342.5", "1364" }, { "a", "1", "2" } },
            u"Input requires at least two numeric wavelength headers after the sample-name "
            u"column." },
        { { { "Sample", "1364", "1342" }, { "a", "1", "2" } },
            u"Input wavelength headers must be strictly increasing before metadata columns." },
        { { { "Sample", "1342", "1342" }, { "a", "1", "2" } },
            u"Input wavelength headers must be strictly increasing before metadata columns." },
        { { { "Sample", "1342", "1364", "Temp", "1384" }, { "a", "1", "2" } },
            u"Metadata header in column 5 must begin with a letter: '1384'" },
        { { { "Sample", "1342", "1364", "", "1384" }, { "a", "1", "2" } },
            u"Metadata header in column 5 must begin with a letter: '1384'" },
        { { { "Sample", "1342", "1364", "\x01", "#1384" }, { "a", "1", "2" } },
            u"Metadata header in column 5 must begin with a letter: '1384'" },
        { { { "Sample", "1342", "1364", "-inf" }, { "a", "1", "2" } },
            u"Metadata header in column 4 must begin with a letter: '-inf'" },
        { { { "Sample", "1342", "1364", " 温度 " }, { "a", "1", "2" } },
            u"Metadata header in column 4 must begin with a letter: '温度'" },
        { { { "Sample", "1342", "1364", "_x" }, { "a", "1", "2" } },
            u"Metadata header in column 4 must begin with a letter: '_x'" },
        { { { "Sample", "1342", "1364", "'quoted'" }, { "a", "1", "2" } },
            u"Metadata header in column 4 must begin with a letter: \"'quoted'\"" },
        { { { "S", "1342", "1364", "\\x" }, { "a", "1", "2" } },
            u"Metadata header in column 4 must begin with a letter: '\\\\x'" },
        { { { "S", "1342", "1364" }, { "a", "1", "2" }, { "b", "1", "2" }, { "c", "1", "2" },
              { "d", "1", "2" }, { "" }, { "f", "1", "" } },
            u"Non-numeric spectral value at row 7, column 3." },
        { { { "S", "1342", "1364" }, { "a", "1", "2" }, { "b", "1" } },
            u"Non-numeric spectral value at row 3, column 3." },
        { { { "S", "1342", "1364" }, { "a", "x", "2" } },
            u"Non-numeric spectral value at row 2, column 2." },
        { { { "S", "1342", "1364" }, { "a", "1", "\x01" } },
            u"Non-numeric spectral value at row 2, column 3." },
        { { { "S", "1342", "1364" }, { "a", "1", "nan" } },
            u"Non-finite spectral value at row 2, column 3." },
        { { { "S", "1342", "1364" }, { "a", "-Infinity", "2" } },
            u"Non-finite spectral value at row 2, column 2." },
        { { { "S", "1342", "1364" }, { "a", "1e999", "2" } },
            u"Non-finite spectral value at row 2, column 2." },
        { { { "S", "1342", "1364" }, {}, { " ", "\t" }, { "\x01" } },
            u"Input has no sample rows: table.csv" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(error_of(c.rows), QString::fromUtf16(c.message));
}

TEST(VendorTable, TakesWorkbookNumberCellsAsTextOrNumbers)
{
    // The same kind of cell serves as wavelength, sample name, spectral value and metadata: "#42"
    // in the first column gives the name "42", while "#1E-3" is read as 0.001.
    const SpectralData d = parse_vendor_spectral_table(
        grid_of({ { "Sample", "#1342", "#1364.5", "Depth" }, { "#42", "#0.25", "#1E-3", "#2.5" },
            { "#0.1", "#1", "#2", "\x01" } }),
        QStringLiteral("t.xlsx"));
    EXPECT_EQ(d.x_vars[1], 1364.5);
    EXPECT_EQ(d.y_data(0, 1), 0.001);
    EXPECT_EQ(d.sample_names, (QStringList { "42", "0.1" }));
    EXPECT_EQ(d.t_meta.metadata->front().second, (QStringList { "2.5", "" }));
}

} // namespace
