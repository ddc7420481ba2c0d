// A workbook table is read cell by cell as its sheet streams; it must give exactly what the
// whole grid of the sheet gives when parsed: the same doubles to the bit, names, metadata and
// error sentences, whatever the sheet holds.
#include "io/vendor_table.h"
#include "io/xlsx/xlsx_reader.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include "qt_printers.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace norvessa {
namespace {

using testing::Book;

struct Outcome
{
    // Empty when the load went through. After a refusal data stays as it was constructed, so two
    // refusals differ in nothing but their messages.
    QString error;
    SpectralData data;
};

// Turns an Error into a value, so that a refusal can be compared like a result. Other exception
// types are not caught here and fail the test.
template <typename Load> Outcome outcome_of(Load load)
{
    Outcome outcome;
    try {
        outcome.data = load();
    } catch (const Error &e) {
        outcome.error = e.message();
    }
    return outcome;
}

// The message check does not stop the function, so a mismatch there still shows how the tables
// differ. The shape checks do stop it, because the byte comparison takes its length from a and
// reads that many bytes from both. An ASSERT leaves only this function, not the test that called
// it.
void expect_same(const Outcome &streamed, const Outcome &grid, const std::string &what)
{
    EXPECT_EQ(streamed.error, grid.error) << what;
    const SpectralData &a = streamed.data;
    const SpectralData &b = grid.data;
    EXPECT_EQ(a.x_vars, b.x_vars) << what;
    ASSERT_EQ(a.y_data.rows(), b.y_data.rows()) << what;
    ASSERT_EQ(a.y_data.cols(), b.y_data.cols()) << what;
    // Bytes are compared instead of values, so 0.0 and -0.0 count as different and two equal NaN
    // patterns as the same. Eight is the size of a double. An empty matrix is skipped, since its
    // data pointer may be null and memcmp must not be given one.
    if (a.y_data.size() > 0)
        EXPECT_EQ(std::memcmp(a.y_data.data(), b.y_data.data(), size_t(a.y_data.size()) * 8), 0)
            << what;
    EXPECT_EQ(a.sample_names, b.sample_names) << what;
    EXPECT_EQ(a.variable_names, b.variable_names) << what;
    EXPECT_EQ(a.t_meta.metadata, b.t_meta.metadata) << what;
}

// Both routes on one file.
void expect_routes_agree(const QString &path, const std::string &what)
{
    const QString name = QStringLiteral("book.xlsx");
    const Outcome streamed = outcome_of([&] { return load_vendor_spectral_table(path); });
    const Outcome grid = outcome_of(
        [&] { return parse_vendor_spectral_table(read_xlsx_active_sheet(path), name); });
    expect_same(streamed, grid, what);
}

// The text goes in unescaped, so callers must pass it ready for XML. The cell has no reference and
// takes the column after the cell before it. The preserve attribute marks blanks as content, which
// the cases with blank cells rely on.
std::string inline_cell(const std::string &text)
{
    return "<c t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

// Shared strings 0..: "Sample", "Site", "  Basalt-1  ", "0,5", " ", "Site", "Lake".
const char *STRINGS = "<si><t>Sample</t></si><si><t>Site</t></si>"
                      "<si><t xml:space=\"preserve\">  Basalt-1  </t></si><si><t>0,5</t></si>"
                      "<si><t xml:space=\"preserve\"> </t></si><si><t>Site</t></si>"
                      "<si><t>Lake</t></si>";
// Cell style 1 shows dates.
const char *STYLES = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
// Columns A to E are Sample, 1342, 1364.5, Site and Temp: a name column, two spectral columns and
// two metadata columns. Shared cells hold positions in STRINGS, so a string inserted at the front
// of that list would change this row and the cases below.
const std::string HEADER = "<row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>1342</v></c>"
                           "<c><v>1364.5</v></c><c t=\"s\"><v>1</v></c>"
    + inline_cell("Temp") + "</row>";

struct SheetCase
{
    const char *name;
    std::string rows; // the rows of <sheetData>
};

void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxRoutesTest : public ::testing::TestWithParam<SheetCase>
{
};

// No case says whether its sheet should load or what it should hold. It passes when both routes
// give the same table or refuse with the same sentence.
TEST_P(XlsxRoutesTest, AgreeOnAwkwardSheets)
{
    Book book;
    book.sheets = { GetParam().rows };
    book.shared_strings = STRINGS;
    book.styles = STYLES;
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    testing::write_zip(path, testing::book_parts(book));
    expect_routes_agree(path, GetParam().name);
}

// Row 1048576 is the last one a sheet can have, so that case leaves over a million rows out
// between the header and the fault. UnusualNumberTexts holds 12 in fullwidth digits and a number
// with an underscore, which two parsers could judge differently. 1e999 is beyond the range of a
// double.
INSTANTIATE_TEST_SUITE_P(Sheets, XlsxRoutesTest,
    ::testing::Values(
        // Shared names with blanks, numbers and dates as names and metadata, booleans, gaps,
        // cells beyond the header, rows that hold only blanks or cells without a value.
        SheetCase { "Layout",
            HEADER
                + "<row r=\"2\"><c t=\"s\"><v>2</v></c><c><v>0.25</v></c><c t=\"s\"><v>3</v></c>"
                  "<c t=\"s\"><v>6</v></c><c><v>21.5</v></c></row>"
                  "<row r=\"4\"><c><v>42</v></c><c><v> 1e-3 </v></c><c><v>2</v></c>"
                  "<c r=\"E4\" t=\"b\"><v>1</v></c><c r=\"H4\"><v>9</v></c></row>"
                  "<row r=\"5\"><c t=\"s\"><v>4</v></c><c r=\"C5\"/>"
                + inline_cell("\t") + "</row>"
                + "<row r=\"6\"><c s=\"1\"><v>45366</v></c><c><v>1</v></c><c><v>2</v></c>"
                  "<c s=\"1\"><v>45366.5</v></c></row>"
                  "<row r=\"7\"><c t=\"s\"><v>2</v></c><c><v>3</v></c><c><v>4</v></c>"
                  "<c t=\"s\"><v>4</v></c>"
                + inline_cell("") + "</row><row r=\"9\"/>" },
        SheetCase { "UnnamedRowsCountSampleRowsOnly",
            HEADER + "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c></row>"
                + "<row r=\"3\"><c t=\"s\"><v>4</v></c></row>" + "<row r=\"5\">" + inline_cell(" ")
                + "<c><v>3</v></c><c><v>4</v></c></row>" },
        SheetCase { "NoHeaderRow", "<row r=\"2\"><c><v>1</v></c></row>" },
        SheetCase { "HeaderAlone", HEADER },
        SheetCase { "HeaderAndAnEmptyRow", HEADER + "<row r=\"3\"/>" }, SheetCase { "NoRows", "" },
        SheetCase { "HeaderCutShortByTheNextRow",
            "<row r=\"1\"><c><v>1342</v></c></row><row r=\"2\"><c><v>1</v></c></row>" },
        SheetCase { "MetadataHeaders",
            "<row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>1342</v></c><c><v>1364</v></c>"
            "<c t=\"s\"><v>1</v></c><c t=\"s\"><v>5</v></c><c r=\"G1\" t=\"s\"><v>1</v></c>"
            "<c t=\"b\"><v>0</v></c></row>"
            "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><v>1</v></c><c><v>2</v></c>"
            "<c r=\"H2\" t=\"s\"><v>6</v></c></row>" },
        SheetCase { "NumericMetadataHeader",
            "<row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>1342</v></c><c><v>1364</v></c>"
            "<c t=\"s\"><v>1</v></c><c t=\"s\"><v>3</v></c></row>" },
        SheetCase { "DecreasingWavelengths",
            "<row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>1364</v></c><c><v>1342</v></c></row>"
            "<row r=\"2\"><c><v>1</v></c></row>" },
        SheetCase { "DateInASpectralCell",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c s=\"1\"><v>45366</v></c></row>" },
        SheetCase { "BooleanInASpectralCell",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><v>1</v></c><c t=\"b\"><v>1</v></c>"
                + "</row>" },
        SheetCase { "FormulaWithoutResult",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><f>1/0</f></c></row>" },
        SheetCase { "GapInTheSpectralCells",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c r=\"C2\"><v>1</v></c></row>" },
        SheetCase { "RowShorterThanTheSpectra",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><v>1</v></c></row>" },
        SheetCase {
            "OnlyACellBeyondTheHeader", HEADER + "<row r=\"2\"><c r=\"Z2\"><v>1</v></c></row>" },
        SheetCase { "NonFiniteNumbers",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><v>1</v></c><c><v>1e999</v></c>"
                + "</row>" },
        SheetCase { "NonFiniteText",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c>" + inline_cell("-Infinity")
                + "<c><v>1</v></c></row>" },
        SheetCase { "UnusualNumberTexts",
            HEADER + "<row r=\"2\"><c t=\"s\"><v>6</v></c><c><v>&#xFF11;&#xFF12;</v></c>"
                + "<c><v>+1_5</v></c></row>"
                + "<row r=\"3\"><c t=\"s\"><v>6</v></c><c t=\"str\"><v>7</v></c>"
                + "<c t=\"e\"><v>#N/A</v></c></row>" },
        SheetCase { "ErrorAtTheLastRowOfTheSheet",
            HEADER + "<row r=\"1048576\"><c t=\"s\"><v>6</v></c><c><v>1</v></c>" + inline_cell("x")
                + "</row>" },
        // A table error comes first, but the sheet is broken further on: the sheet's own
        // message wins, on both routes.
        SheetCase { "TableErrorThenRowsOutOfOrder",
            HEADER + "<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"/>" },
        SheetCase { "TableErrorThenAnUnknownCellType",
            HEADER + "<row r=\"2\"><c><v>1</v></c></row><row r=\"3\"><c t=\"q\"/></row>" },
        SheetCase { "HeaderErrorThenABadSharedString",
            "<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c t=\"s\"><v>99</v></c></row>" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(XlsxRoutes, AgreeOnRealWorkbooks)
{
    for (const char *path : { NORVESSA_FIXTURES_DIR "/xlsx/libreoffice.xlsx",
             NORVESSA_FIXTURES_DIR "/xlsx/openpyxl_second_sheet_active.xlsx",
             NORVESSA_FIXTURES_DIR "/xlsx/openpyxl_first_sheet_active.xlsx",
             NORVESSA_SOURCE_DIR "/resources/demo-data/DEMO_1.xlsx",
             NORVESSA_SOURCE_DIR "/resources/demo-data/DEMO_2.xlsx" })
        expect_routes_agree(QString::fromUtf8(path), path);
}

// Sheets of random cells of every kind, mostly tables that read, with a fault here and there
// and rows and cells left out at random.
TEST(XlsxRoutes, AgreeOnGeneratedSheets)
{
    // The fixed seed repeats the same sheets on each run, so a failure can be reproduced. A draw
    // added or removed below shifts those after it and gives a different set of sheets.
    std::mt19937 random(20261221);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Shared strings: numbers as text first, then names, then blanks and faults.
    const std::vector<std::string> texts = { "0,5", "1_342", " 7 ", "-0.25e1", "Lake-1", " Lake-1 ",
        "Quartz", "\xE6\xB0\xB4-2", "Site", "Temp", "", " ", "nan", "x" };
    // Later code picks from this list by position: 0 to 3 are numbers as text, 4 to 9 names, with
    // Site and Temp at 8 and 9, then 10 and 11 blanks, 12 and 13 faults. An entry added in the
    // middle would move those ranges.
    std::string strings;
    for (const std::string &t : texts)
        strings += "<si><t xml:space=\"preserve\">" + t + "</t></si>";
    // One letter serves for columns 0 to 25. The highest column asked for is 4 + 2 + 3 = 9, which
    // is J.
    const auto ref = [](int column, int row) {
        return " r=\"" + std::string(1, char('A' + column)) + std::to_string(row) + "\"";
    };
    // first + count must not pass the 14 strings, or a cell could point at none. The widest call
    // starts at 4 with a count of 10 and reaches exactly the last one.
    const auto shared = [&](const std::string &r, int first, int count) {
        return "<c" + r + " t=\"s\"><v>" + std::to_string(first + pick(count)) + "</v></c>";
    };
    const auto inline_text = [&](const std::string &r, const std::string &text) {
        return "<c" + r + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text
            + "</t></is></c>";
    };
    const auto number = [&](const std::string &r) {
        char value[40];
        switch (pick(6)) {
        case 0:
            std::snprintf(value, sizeof value, "%d", pick(2000) - 1000);
            break;
        case 1:
            std::snprintf(value, sizeof value, " %.3f ", double(pick(1000)) / 7);
            break;
        case 2:
            std::snprintf(value, sizeof value, "%.3E", double(pick(1000)) / 7);
            break;
        default:
            // Half of the number cells take this form. 17 significant digits name one double
            // exactly, so a route that rounds differently shows up in the byte comparison. The
            // values lie between -0.3 and about 0.774.
            std::snprintf(value, sizeof value, "%.17g", double(random()) / 4e9 - 0.3);
            break;
        }
        return "<c" + r + "><v>" + value + "</v></c>";
    };
    // A cell of any kind, faults included.
    const auto any = [&](const std::string &r) {
        switch (pick(10)) {
        case 0:
            return "<c" + r + "/>";
        case 1:
            return "<c" + r + " t=\"b\"><v>" + std::to_string(pick(2)) + "</v></c>";
        case 2:
            return "<c" + r + " s=\"1\"><v>" + std::to_string(40000 + pick(1000)) + "</v></c>";
        case 3:
            // Exponents run from 300 to 319. A double ends near 1.8e308, so 1e308 still reads as a
            // finite number and 1e309 does not.
            return "<c" + r + "><v>1e" + std::to_string(300 + pick(20)) + "</v></c>";
        case 4:
            return inline_text(r, texts[size_t(pick(int(texts.size())))]);
        case 5:
            return "<c" + r + " t=\"str\"><v>" + texts[size_t(pick(int(texts.size())))]
                + "</v></c>";
        case 6:
        case 7:
            return shared(r, 0, int(texts.size()));
        default:
            return number(r);
        }
    };
    // A spectral cell: a number in one of its forms, rarely a fault.
    const auto spectral = [&](const std::string &r) {
        // Of 40 draws, 35 give a plain number, three a number stored as text, one an infinity and
        // one a cell of any kind. Faults have to be this rare because a sheet has many spectral
        // cells and a single fault can end its reading.
        switch (pick(40)) {
        case 0:
            return any(r);
        case 1:
        case 2:
            return shared(r, 0, 4);
        case 3:
            return inline_text(r, texts[size_t(pick(4))]);
        case 4:
            return inline_text(r, pick(2) ? "inf" : "-Infinity");
        default:
            return number(r);
        }
    };

    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    int read = 0;
    for (int round = 0; round < 400; ++round) {
        const int wavelengths = 2 + pick(3);
        const int metadata = pick(3);
        std::string rows = "<row r=\"1\">" + any(ref(0, 1));
        // The wavelengths rise by 10 from 1300. About one in 40 is lowered by 50, which breaks the
        // order unless it is the first, as in 1300, 1310, 1270.
        for (int w = 0; w < wavelengths; ++w)
            rows += "<c" + ref(1 + w, 1) + "><v>"
                + std::to_string(1300 + 10 * w + (pick(40) == 0 ? -50 : 0)) + "</v></c>";
        for (int m = 0; m < metadata; ++m) {
            const std::string r = ref(1 + wavelengths + m, 1);
            rows += pick(15) == 0 ? any(r) : pick(4) == 0 ? "<c" + r + "/>" : shared(r, 8, 2);
        }
        rows += "</row>";
        int row = 1;
        for (int n = pick(12); n > 0; --n) {
            // Rises by at least 1, so row numbers stay in order. About one row in five may skip up
            // to two more, which leaves rows out.
            row += 1 + (pick(5) == 0 ? pick(3) : 0);
            rows += "<row r=\"" + std::to_string(row) + "\">";
            if (pick(8) == 0) {
                // Blank, or nothing but blanks and cells without a value.
                for (int c = pick(4); c > 0; --c)
                    rows += pick(2) ? shared(ref(c, row), 10, 2) : "<c" + ref(c, row) + "/>";
                if (pick(5) == 0) // and perhaps something beyond the header
                    rows += pick(2) ? any(ref(wavelengths + metadata + 3, row))
                                    : shared(ref(wavelengths + metadata + 3, row), 4, 10);
            } else {
                // Five of six such rows get a name from texts 4 to 9. Lake-1 occurs there with and
                // without blanks around it, so names can differ in their blanks alone.
                rows += pick(6) == 0 ? any(ref(0, row)) : shared(ref(0, row), 4, 6);
                // A full row has 1 + wavelengths + metadata cells. Some rows run two cells past
                // the header, and some stop two short, which cuts into the spectral cells when
                // there are fewer than two metadata columns.
                const int width
                    = 1 + wavelengths + metadata + (pick(6) == 0 ? 2 : 0) - (pick(20) == 0 ? 2 : 0);
                for (int c = 1; c < width; ++c) {
                    if (pick(60) == 0)
                        continue; // a cell left out
                    const std::string r = ref(c, row);
                    rows += c <= wavelengths ? spectral(r) : any(r);
                }
            }
            rows += "</row>";
        }
        Book book;
        book.sheets = { rows };
        book.shared_strings = strings;
        book.styles = STYLES;
        testing::write_zip(path, testing::book_parts(book));
        const Outcome streamed = outcome_of([&] { return load_vendor_spectral_table(path); });
        const Outcome grid = outcome_of([&] {
            return parse_vendor_spectral_table(
                read_xlsx_active_sheet(path), QStringLiteral("book.xlsx"));
        });
        expect_same(streamed, grid, rows);
        read += grid.error.isEmpty();
        // An ASSERT in expect_same leaves just that function, so the loop has to look for failures
        // itself. It stops at the first bad sheet, whose whole markup is printed as the label.
        if (::testing::Test::HasFailure())
            break;
    }
    // The faults are rare enough that many sheets read through to their end.
    EXPECT_GT(read, 80);
}

} // namespace
} // namespace norvessa

namespace norvessa {
namespace {

// One long shared string shown by the name and a metadata cell of many rows: the grid holds
// it once, and so must the table read from the grid, or only that route passes the bound.
TEST(XlsxRoutes, AgreeOnALongSharedStringInManyCells)
{
    std::string rows = "<row r=\"1\"><c t=\"s\"><v>1</v></c><c><v>1342</v></c>"
                       "<c><v>1364</v></c><c t=\"s\"><v>2</v></c></row>";
    for (int r = 2; r <= 201; ++r)
        rows += "<row r=\"" + std::to_string(r)
            + "\"><c t=\"s\"><v>0</v></c><c><v>0.5</v></c><c><v>0.6</v></c>"
              "<c t=\"s\"><v>0</v></c></row>";
    Book book;
    book.sheets = { rows };
    // The text is a blank and 2,097,152 letters, shown by two cells in each of 200 rows. At two
    // bytes a character in a QString, 400 separate copies would need about 1.6 GB, while one
    // shared copy needs about 4 MB. Because of the leading blank, a route that trims names cannot
    // simply hand on the stored string.
    book.shared_strings = "<si><t xml:space=\"preserve\"> " + std::string(2 << 20, 'n')
        + "</t></si><si><t>Sample</t></si><si><t>Site</t></si>";
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    testing::write_zip(path, testing::book_parts(book));
    const Outcome grid = outcome_of([&] {
        return parse_vendor_spectral_table(read_xlsx_active_sheet(path), QStringLiteral("book.xlsx"));
    });
    // Checked before the routes are compared, because two equal refusals would count as agreement
    // although no table was built.
    EXPECT_EQ(grid.error, QString());
    EXPECT_EQ(grid.data.sample_names.size(), 200);
    expect_routes_agree(path, "a long shared string");
}

} // namespace
} // namespace norvessa
