/*
 * Runs the workbook reader end to end and compares the whole grid it returns with expected rows. A
 * test takes a workbook saved on disk, or fills a Book, turns it into named parts, alters those if
 * need be and zips them into a temporary folder; read_xlsx_active_sheet then opens the path.
 * describe turns the grid into strings, "T:" before a text, "N:" before a number and "-" for a
 * cell without a value. The table-driven suites pair a case struct with a one-test class and list
 * their cases in an instantiation. The last test needs no workbook and calls number_cell_text
 * directly.
 */
#include "io/xlsx/xlsx_reader.h"
#include "qt_printers.h"
#include "util/error.h"
#include "util/number_format.h"
#include "xlsx_test_grid.h"
#include "xlsx_test_zip.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace norvessa {
namespace {

using testing::Book;
using testing::describe;

QString fixture(const char *name)
{
    // The folder macro has to expand to a string literal: the compiler joins it to "/xlsx/" before
    // QStringLiteral sees it. The name goes through Latin-1, so plain ASCII file names are what it
    // suits.
    return QStringLiteral(NORVESSA_FIXTURES_DIR "/xlsx/") + QString::fromLatin1(name);
}

// --- Workbooks saved by real programs (tests/fixtures/xlsx/README.md) -------------------------
// Expected values: what make_fixtures.py put in, as openpyxl reads them back.

struct FixtureCase
{
    // Also the source of the test's name, which is the part before the first dot, so two files
    // must not share that part.
    const char *file;
    // One list per sheet row, starting at row 1, with {} for a row that has no cells. The lists
    // are compared whole, so trailing "-" entries count too: the "T:Sea-1" row must have exactly
    // four of them.
    std::vector<QStringList> rows;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// struct. Without it, test listings and failures would show the case as raw bytes.
void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file;
}

class XlsxFixtureTest : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(XlsxFixtureTest, ReadsTheActiveSheetByValue)
{
    // Goes straight to the saved file without the zip helpers, so the reader meets archives and
    // XML laid out by other programs.
    EXPECT_EQ(describe(read_xlsx_active_sheet(fixture(GetParam().file))), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, XlsxFixtureTest,
    ::testing::Values(
        // Shared strings with a rich-text run, a custom date format, booleans, formulas with
        // cached results, a blank row 3 that the file leaves out, and a gap in row 4.
        FixtureCase { "libreoffice.xlsx",
            { { "T:Sample", "N:1342", "N:1364.5", "T:Measured", "T:Wet", "T:Sum" },
                { "T:Tap water-1", "N:0.5", "N:0.25", "T:2024-03-15 00:00:00", "T:True", "N:0.75" },
                {},
                { "T:Tap water-2", "N:0.123456789012345", "-", "-", "T:False",
                    "N:0.24691357802469" } } },
        // The second sheet is the active one; a formula saved without a result has no value.
        FixtureCase { "openpyxl_second_sheet_active.xlsx",
            { { "T:Sample", "N:1342", "N:1364", "N:1384.25", "T:Site", "T:Taken", "T:Checked" },
                { "T:River-1", "N:0.1", "N:0.2", "N:0.3", "T:North", "T:2024-03-15 12:30:00",
                    "T:True" },
                { "T:River-2", "N:-1.5e-05", "N:2", "N:3e+20", "-", "T:1900-02-28 00:00:00",
                    "T:False" },
                { "T:Sea-1", "-", "-", "-", "-" } } },
        // The data sits on the second sheet, but the first was active when saved.
        FixtureCase { "openpyxl_first_sheet_active.xlsx",
            { { "T:See the next sheet" }, {}, { "-", "-", "N:7" } } }),
    [](const auto &info) {
        // GoogleTest refuses a dot in a test name, so the extension is cut off: "libreoffice.xlsx"
        // becomes "libreoffice". A name without a dot would be kept whole, as find then returns
        // npos and substr runs to the end.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// --- Cells as the sheet XML writes them ---------------------------------------------------------

struct SheetCase
{
    // Becomes the last part of the test's name as it stands, so it must be unique in the suite and
    // hold only letters, digits and underscores.
    const char *name;
    Book book;
    // The expected cells in the notation of describe. Numbers are compared as text, which is why
    // 1342 and 1342.0 are different results here.
    std::vector<QStringList> rows;
};

void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxSheetTest : public ::testing::TestWithParam<SheetCase>
{
};

// Among the date cases, a serial below 1 reads as a time alone (0.25 gives 06:00:00). Serial 60
// stands for 29 February 1900, a day that never existed, and reads as the 28th just like 59, while
// 61 is 1 March. Fractions round to milliseconds: .123456789 of a day is 10666.66657 seconds, so
// 02:57:46.667. A serial too large for a date, 1e12, stays a number despite its date style.
TEST_P(XlsxSheetTest, ReadsCells)
{
    // The folder is deleted with this object, so it has to live until the workbook has been read.
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    testing::write_zip(path, testing::book_parts(GetParam().book));
    // Gaps show up in the expected rows. With C2 as the first cell, row 2 starts with two "-"; the
    // next cell has no reference and takes the following column, D. A row without a number follows
    // the one before it, so it is row 3, and its valueless B3 still stretches that row to two
    // cells. AA is column 27, hence 26 "-" before its value.
    EXPECT_EQ(describe(read_xlsx_active_sheet(path)), GetParam().rows);
}

// Date styles: 0 General, 1 built-in 14 (m/d/yyyy), 2 custom date-time, 3 custom text with a
// quoted "d", 4 a colour and a number, 5 elapsed hours, 6 AM/PM.
const char *DATE_STYLES
    = R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd hh:mm"/>)"
      R"(<numFmt numFmtId="165" formatCode="0.00&quot;d&quot;"/>)"
      R"(<numFmt numFmtId="166" formatCode="[Red]0.00"/><numFmt numFmtId="167" formatCode="[h]:mm"/>)"
      R"(<numFmt numFmtId="168" formatCode="AM/PM h"/></numFmts>)"
      R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
      R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>)"
      R"(<xf numFmtId="166"/><xf numFmtId="167"/><xf numFmtId="168"/></cellXfs>)";

// Makes a book of one sheet. The sheet argument holds only row elements, the strings only si items
// and the styles only what belongs inside the style sheet, with no root element around them.
// Settings such as the active tab or the date system keep the defaults of Book until the caller
// changes them.
Book book_with(std::string sheet, std::string strings = {}, std::string styles = {})
{
    Book b;
    b.sheets = { std::move(sheet) };
    b.shared_strings = std::move(strings);
    b.styles = std::move(styles);
    return b;
}

// Expected date texts: openpyxl.utils.datetime.from_excel(value) printed with str().
INSTANTIATE_TEST_SUITE_P(Cells, XlsxSheetTest,
    ::testing::Values(
        SheetCase { "Types",
            book_with(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1"><v>1342</v></c>)"
                      R"(<c r="C1" t="n"><v>1342.0</v></c><c r="D1" t="b"><v>1</v></c>)"
                      R"(<c r="E1" t="b"><v>0</v></c><c r="F1" t="e"><v>#N/A</v></c>)"
                      R"(<c r="G1" t="str"><f>A1&amp;"x"</f><v>Tempx</v></c>)"
                      R"(<c r="H1" t="inlineStr"><is><t>Inline</t></is></c>)"
                      R"(<c r="I1"><f>1/0</f></c><c r="J1" t="s"><v>0</v></c></row>)",
                "<si><t>Temp</t></si><si><t>Sample</t></si>"),
            { { "T:Sample", "N:1342", "N:1342.0", "T:True", "T:False", "T:#N/A", "T:Tempx",
                "T:Inline", "-", "T:Temp" } } },
        SheetCase { "GapsAndMissingReferences",
            book_with(R"(<row r="2"><c r="C2"><v>1</v></c><c><v>2</v></c></row>)"
                      R"(<row><c r="B3" s="0"/></row><row r="6"/>)"
                      R"(<row r="7"><c r="AA7"><v>3</v></c></row>)"),
            { {}, { "-", "-", "N:1", "N:2" }, { "-", "-" }, {}, {}, {},
                QStringList(26, QStringLiteral("-")) << "N:3" } },
        SheetCase { "RichAndPhoneticText",
            book_with(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is>)"
                      R"(<r><rPr><b/></rPr><t>Lake </t></r><r><t xml:space="preserve">)"
                      R"( B</t></r><rPh sb="0" eb="1"><t>ミズ</t></rPh></is></c></row>)",
                R"(<si><r><t>水</t></r><r><rPr><i/></rPr><t>道</t></r>)"
                R"(<rPh sb="0" eb="2"><t>スイドウ</t></rPh><phoneticPr fontId="1"/></si>)"),
            { { "T:水道", "T:Lake  B" } } },
        SheetCase { "XmlEscapesCdataCommentsAndOfficeEscapes",
            book_with(
                R"(<row r="1"><!-- note --><?pi x?><c r="A1" t="inlineStr"><is><t>)"
                R"(a&lt;b&amp;c&gt;&quot;&apos;&#65;&#x3bb;&#x1F600;</t></is></c>)"
                R"(<c r="B1" t="inlineStr"><is><t><![CDATA[<raw & text>]]></t></is></c>)"
                R"(<c r="C1" t="s"><v>0</v></c><c r="D1" t="inlineStr"><is><t>)"
                R"(line_x000D__x000A_two_x005F_x0041_</t></is></c><c r="E1" t="inlineStr"><is><t>a)"
                "\r\n"
                R"(b&#13;c</t>)"
                R"(</is></c></row>)",
                "<si><t>x &amp; y</t></si>"),
            { { "T:a<b&c>\"'Aλ😀", "T:<raw & text>", "T:x & y", "T:line\r\ntwo_x0041_",
                "T:a\nb\rc" } } },
        SheetCase { "Dates1900",
            book_with(R"(<row r="1"><c s="1"><v>45366</v></c><c s="1"><v>60</v></c>)"
                      R"(<c s="1"><v>59</v></c><c s="1"><v>61</v></c><c s="1"><v>1</v></c>)"
                      R"(<c s="1"><v>0.25</v></c><c s="2"><v>45366.5</v></c>)"
                      R"(<c s="2"><v>45366.123456789</v></c><c s="2"><v>-1.5</v></c>)"
                      R"(<c s="2"><v>2958465.9999999</v></c><c s="2"><v>1e12</v></c></row>)",
                {}, DATE_STYLES),
            { { "T:2024-03-15 00:00:00", "T:1900-02-28 00:00:00", "T:1900-02-28 00:00:00",
                "T:1900-03-01 00:00:00", "T:1900-01-01 00:00:00", "T:06:00:00",
                "T:2024-03-15 12:00:00", "T:2024-03-15 02:57:46.667000", "T:1899-12-28 12:00:00",
                "T:9999-12-31 23:59:59.991000", "N:1e12" } } },
        SheetCase { "NumberFormatsThatAreNotDates",
            book_with(R"(<row r="1"><c s="0"><v>45366</v></c><c s="3"><v>45366</v></c>)"
                      R"(<c s="4"><v>45366</v></c><c s="5"><v>1.5</v></c>)"
                      R"(<c s="6"><v>45366.75</v></c><c s="99"><v>5</v></c></row>)",
                {}, DATE_STYLES),
            { { "N:45366", "N:45366", "N:45366", "T:1900-01-01 12:00:00", "T:2024-03-15 18:00:00",
                "N:5" } } },
        SheetCase { "IsoDateCell",
            book_with(R"(<row r="1"><c t="d"><v>2024-03-15T08:05:00Z</v></c>)"
                      R"(<c t="d"><v>2024-03-15</v></c></row>)"),
            { { "T:2024-03-15 08:05:00", "T:2024-03-15 00:00:00" } } },
        SheetCase { "PrefixedElements",
            [] {
                // A case is a single initializer expression, so the book that needs one more field
                // set is built in a lambda called on the spot.
                Book b = book_with(R"(<x:row r="1"><x:c r="B1"><x:v>2.5</x:v></x:c></x:row>)");
                // Must be the same prefix as the one written in the row above.
                b.sheet_prefix = "x:";
                return b;
            }(),
            { { "-", "N:2.5" } } }),
    [](const auto &info) { return std::string(info.param.name); });

// The same serials mean other days in this system: 1 is 2 January 1904 here but 1 January 1900 in
// the default one. Serial 0 has no whole day in it and so reads as the bare time 00:00:00, not as
// New Year's Day.
TEST(XlsxDates, The1904SystemCountsFromNewYear1904)
{
    // s counts from zero into cellXfs, not cellStyleXfs: s="1" is the second xf there, with number
    // format 14, a date. Without a date style these cells would read as plain numbers.
    Book book = book_with(R"(<row r="1"><c s="1"><v>0</v></c><c s="1"><v>1</v></c>)"
                          R"(<c s="1"><v>1.5</v></c></row>)",
        {}, DATE_STYLES);
    book.date1904 = true;
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    testing::write_zip(path, testing::book_parts(book));
    // openpyxl.utils.datetime.from_excel(v, CALENDAR_MAC_1904)
    EXPECT_EQ(describe(read_xlsx_active_sheet(path)),
        (std::vector<QStringList> {
            { "T:00:00:00", "T:1904-01-02 00:00:00", "T:1904-01-02 12:00:00" } }));
}

// --- Which sheet, and where its part lives ------------------------------------------------------

TEST(XlsxWorkbook, ActiveTabPicksTheSheetInWorkbookOrder)
{
    Book book;
    // Each sheet holds its own position as its value, so the number read back tells which sheet
    // was opened.
    book.sheets = { R"(<row r="1"><c><v>1</v></c></row>)", R"(<row r="1"><c><v>2</v></c></row>)",
        R"(<row r="1"><c><v>3</v></c></row>)" };
    QTemporaryDir dir;
    // -1 has no sheet of its own and must lead to the first one, the same result as 0.
    for (int active : { -1, 0, 1, 2 }) {
        book.active = active;
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(active));
        testing::write_zip(path, testing::book_parts(book));
        // Tabs count from 0 and the values from 1: active 2 expects "N:3", while -1 expects "N:1".
        const QString expected = QStringLiteral("N:%1").arg(active < 0 ? 1 : active + 1);
        EXPECT_EQ(
            describe(read_xlsx_active_sheet(path)), (std::vector<QStringList> { { expected } }))
            << "activeTab " << active;
    }
}

// Moves the parts of a finished book one by one, each move paired with a change to the
// relationship that leads to it. The 9 can be read only if the reader follows the relationships
// instead of assuming the usual paths.
TEST(XlsxWorkbook, FollowsAbsoluteAndRelativeTargets)
{
    Book book = book_with(R"(<row r="1"><c><v>9</v></c></row>)");
    auto parts = testing::book_parts(book);
    // The workbook moved to another folder, its sheet referred to from the archive root.
    testing::part_named(parts, "_rels/.rels")->data
        = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="a" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument" Target="/book/main.xml"/></Relationships>)";
    testing::part_named(parts, "xl/workbook.xml")->name = "book/main.xml";
    // The relationships of a part live in a _rels folder beside it, under the part's own file name
    // plus ".rels". They therefore have to move and be renamed along with the workbook.
    testing::part_named(parts, "xl/_rels/workbook.xml.rels")->name = "book/_rels/main.xml.rels";
    // Looked up by its new name, so this must come after the renaming above. It is a reference, so
    // the edit below changes the part itself.
    auto &rels = testing::part_named(parts, "book/_rels/main.xml.rels")->data;
    // 21 is the length of "worksheets/sheet1.xml", so just that path is replaced. The new target
    // starts at the archive root and contains a "..", which must be resolved to data/s.xml, the
    // name given to the sheet below.
    rels.replace(rels.find("worksheets/sheet1.xml"), 21, "/data/../data/s.xml");
    testing::part_named(parts, "xl/worksheets/sheet1.xml")->name = "data/s.xml";
    QTemporaryDir dir;
    const QString path = dir.filePath("moved.xlsx");
    testing::write_zip(path, parts);
    EXPECT_EQ(describe(read_xlsx_active_sheet(path)), (std::vector<QStringList> { { "N:9" } }));
}

// --- The shared-string part, in the forms XML allows -------------------------------------------

struct SharedStringsCase
{
    const char *name;
    std::string part; // the whole shared-string XML
    // UTF-8 text, or nullptr in a case that expects an error. Exactly one of this and error is set
    // in a case.
    const char *shown; // what the cell showing string number 1 reads, or ...
    const char *error = nullptr; // ... a telling part of the sentence the part is refused with
};

void PrintTo(const SharedStringsCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxSharedStringsTest : public ::testing::TestWithParam<SharedStringsCase>
{
};

// Puts the case's XML in place of the shared-string part of a working book, so that part alone
// decides the outcome. The reader must either give the expected text or throw an Error whose
// message contains the expected words.
TEST_P(XlsxSharedStringsTest, ReadsTheTextOrRefusesThePart)
{
    auto parts = testing::book_parts([] {
        Book b;
        // Strings are numbered from 0, so this cell shows the second item of the part. That is why
        // many cases begin with an empty <si/>: it takes number 0.
        b.sheets = { R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)" };
        // Overwritten below before the book is zipped, so the reader never sees this text.
        b.shared_strings = "<si><t>placeholder</t></si>";
        return b;
    }());
    testing::part_named(parts, "xl/sharedStrings.xml")->data = GetParam().part;
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    testing::write_zip(path, parts);
    try {
        const CellGrid grid = read_xlsx_active_sheet(path);
        // Has to stop the test, not just record a failure: a case that expects an error has no
        // shown text to compare with.
        ASSERT_EQ(GetParam().error, nullptr) << "read though it should fail";
        // Stops before cell(0, 0) is asked for if the grid came back with no rows.
        ASSERT_EQ(grid.row_count(), 1);
        EXPECT_EQ(grid.view(grid.cell(0, 0)), QString::fromUtf8(GetParam().shown));
    } catch (const Error &e) {
        // Also guards the search below. A null error would turn into an empty string, which is
        // found at position 0 of any message, and an unexpected failure would then pass.
        ASSERT_NE(GetParam().error, nullptr) << e.message().toStdString();
        // Only a part of the sentence is looked for, but its punctuation matters: "not well-formed
        // XML." with the full stop matches only a message that gives no reason in brackets after
        // "XML".
        EXPECT_NE(e.message().indexOf(QString::fromUtf8(GetParam().error)), -1)
            << e.message().toStdString();
    }
}

// The root's start tag only. Cases add the closing tag themselves, or leave it off to get a part
// that is cut short.
const std::string SST = std::string("<sst xmlns=\"") + testing::MAIN_NS + "\">";

// CDataLineEndsReferencesAndEscapes depends on the order of decoding. A raw "\r\n" and a lone "\r"
// both become "\n", but the "\r" written as _x000D_ must survive, so line ends have to be settled
// before that escape is decoded.
INSTANTIATE_TEST_SUITE_P(Forms, XlsxSharedStringsTest,
    ::testing::Values(
        SharedStringsCase { "RichRunsAfterAnEmptyItem",
            SST + "<si/><si><r><rPr><b/></rPr><t>Tap </t></r><r><t>water</t></r></si></sst>",
            "Tap water" },
        SharedStringsCase { "DeclarationCommentsAndInstructions",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- a > b -->"
                + SST + "<si><t/></si><si><!-- x --><t>a<?pi ?>b</t></si></sst><!-- end -->",
            "ab" },
        SharedStringsCase { "PrefixedElementsAndQuotedMarkup",
            "<x:sst xmlns:x=\"" + std::string(testing::MAIN_NS)
                + "\"><x:si><x:t>a</x:t></x:si><x:si><x:t a='>' b=\"</x:t>\">1 &lt; 2</x:t>"
                  "</x:si></x:sst>",
            "1 < 2" },
        SharedStringsCase { "CDataLineEndsReferencesAndEscapes",
            SST + "<si><t>a</t></si><si><t xml:space=\"preserve\"><![CDATA[<&>]]>\r\n&#x1F600;"
                  "_x000D_&amp;\r</t></si></sst>",
            "<&>\n\U0001F600\r&\n" },
        SharedStringsCase { "PhoneticReadingsLeftOut",
            SST + "<si/><si><t>水</t><rPh sb=\"0\" eb=\"1\"><t>ミズ</t></rPh></si></sst>", "水" },
        SharedStringsCase { "EndTagOfAnotherElement",
            SST + "<si/><si><t>a</si></t></sst>", nullptr,
            "its part xl/sharedStrings.xml is not well-formed XML (an end tag does not match" },
        SharedStringsCase { "TextBeforeTheRoot", "x" + SST + "<si/><si/></sst>", nullptr,
            "its part xl/sharedStrings.xml is not well-formed XML." },
        SharedStringsCase { "ASecondRoot", SST + "<si/><si/></sst><sst/>", nullptr,
            "its part xl/sharedStrings.xml is not well-formed XML." },
        SharedStringsCase { "BrokenCharacterReference", SST + "<si/><si><t>&#xD800;</t></si></sst>",
            nullptr, "is not well-formed XML (an invalid character reference)." },
        SharedStringsCase { "CutInsideAString", SST + "<si/><si><t>abc", nullptr,
            "its part xl/sharedStrings.xml ends before its XML is complete." },
        SharedStringsCase { "CutInsideATag", SST + "<si/><si><t x=\"1", nullptr,
            "its part xl/sharedStrings.xml ends before its XML is complete." },
        SharedStringsCase { "NoElement", "<?xml version=\"1.0\"?>  ", nullptr,
            "its part xl/sharedStrings.xml holds no XML element." }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Number cells as the program shows them -----------------------------------------------------

TEST(NumberCellText, IntegersKeepTheirDigitsRealsTheirShortestText)
{
    // Text made only of digits and a sign is an integer: it loses a plus sign and leading zeros
    // but no other digit, even at 12345678901234567890, which is beyond a signed 64-bit integer
    // and would be rounded as a double. A point or an exponent makes it a real, which still looks
    // like one when whole: 1E3 gives 1000.0. Spaces around a number are dropped, and text that is
    // no number, such as 1.2.3, comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        { "1342", "1342" },
        { "-7", "-7" },
        { "007", "7" },
        { "-0", "0" },
        { "+5", "5" },
        { "0", "0" },
        { "1342.0", "1342.0" },
        { "1342.5", "1342.5" },
        { "0.1", "0.1" },
        { "1E3", "1000.0" },
        { "-1.5e-05", "-1.5e-05" },
        { "3e+20", "3e+20" },
        { "0.30000000000000004", "0.30000000000000004" },
        { "12345678901234567890", "12345678901234567890" },
        { " 12 ", "12" },
        { "1.2.3", "1.2.3" },
        { "abc", "abc" },
    };
    for (const auto &[raw, shown] : cases)
        EXPECT_EQ(number_cell_text(QString::fromLatin1(raw)), QString::fromLatin1(shown)) << raw;
}

} // namespace
} // namespace norvessa
