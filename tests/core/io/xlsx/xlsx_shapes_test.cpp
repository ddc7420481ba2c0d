// Workbooks whose XML has a hostile shape (deep, wide, long tags, long texts, many formats):
// each is read or refused with one short sentence, in a child process whose address space may
// grow only by the case's budget, so a reader that buffers or nests without bound fails here.
#include "io/vendor_table.h"
#include "memory_probe.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace norvessa {
namespace {

using testing::Book;
using testing::part_named;
using testing::ZipPart;

// Reserving the full length up front keeps the large shapes from being copied again as they grow:
// repeat("<a>", 2'000'000) fills one block of 6,000,000 bytes. A count of 0 gives an empty string.
std::string repeat(const std::string &unit, size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Needs no shared strings, since its one text is inline. The cells carry no r attribute, so their
// columns follow from their order alone.
const std::string HEADER = "<row r=\"1\"><c t=\"inlineStr\"><is><t>Sample</t></is></c>"
                           "<c><v>1342</v></c><c><v>1364</v></c></row>";
// Only the first cell of row 2 varies, so a case can put its hostile text there, or a shared
// string index, while the two values stay ordinary numbers.
std::string sample(const std::string &name_cell)
{
    return "<row r=\"2\">" + name_cell + "<c><v>0.5</v></c><c><v>0.6</v></c></row>";
}
const std::string TABLE = HEADER + sample("<c t=\"inlineStr\"><is><t>S-1</t></is></c>");
// The name cell holds index 0 into the shared strings, so the sheet depends on that part. Cases
// that damage the shared strings use these rows; TABLE would never refer to them.
const std::string SHARED_NAME = HEADER + sample("<c t=\"s\"><v>0</v></c>");

// Each argument is the XML inside one part, so a case changes one part and leaves the others
// ordinary. The order is styles, strings, rows; a case about strings passes {} for the styles.
std::vector<ZipPart> table_book(const std::string &styles = {}, const std::string &strings = {},
    const std::string &rows = TABLE)
{
    Book book;
    book.sheets = { rows };
    book.styles = styles;
    book.shared_strings = strings;
    return testing::book_parts(book);
}

// The part's XML with `inner` put just inside its root element (after the root's start tag).
void insert_in_root(std::vector<ZipPart> &parts, const char *part, const std::string &inner)
{
    // A reference into the vector's own element, so the insert below changes the part that will be
    // written.
    std::string &xml = part_named(parts, part)->data;
    size_t root = xml.find('<');
    // Steps over the XML declaration and any instruction before the root: in <?xml ...?><worksheet
    // ...> the first '<' is followed by '?', so the search moves on to the second. A comment ahead
    // of the root would be taken for the root itself.
    while (xml[root + 1] == '?')
        root = xml.find('<', root + 1);
    // The first '>' after the root's '<' is taken as the end of its start tag. This relies on a
    // root that is not self-closing and has no '>' inside an attribute value.
    xml.insert(xml.find('>', root) + 1, inner);
}

// The table with `inner` put just inside the worksheet's root, before its cells.
std::vector<ZipPart> sheet_with(const std::string &inner)
{
    auto parts = table_book();
    insert_in_root(parts, "xl/worksheets/sheet1.xml", inner);
    return parts;
}

// Elements nested `levels` deep, never closed: the shape whose stack of open elements grows.
std::string deep(size_t levels)
{
    // deep(3) is <a><a><a>. With 2,000,000 levels the text is only 6,000,000 bytes, so it is the
    // depth and not the size that strains a reader.
    return repeat("<a>", levels);
}

// Numbered names, a0, a1 and so on, keep the attributes distinct; a repeated name would itself
// make the XML malformed. Each begins with a space, so the result can follow a tag name directly.
// 100,000 of them come to 1,088,890 bytes, far past the tag bound of 65,536.
std::string attributes(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += " a" + std::to_string(i) + "=\"1\"";
    return out;
}

struct ShapeCase
{
    // Also becomes the last piece of the gtest name, so it must be unique in the suite and made of
    // letters and digits.
    const char *name;
    // A function and not a finished list, so that a workbook of many megabytes is built when its
    // own test runs and not for every case when the suite is registered.
    std::function<std::vector<ZipPart>()> parts;
    std::string said; // the sentence, or "read" for a table that opens
    // Raised by the few cases that must get through a lot of legitimate text before the bound
    // under test is reached.
    std::int64_t budget_mib = 96;
    const char *patched_entry = nullptr; // an entry whose directory understates its size
};

// Without this overload gtest would print the raw bytes of the struct when a case fails. It is
// found through the argument's type, so it has to stay in the namespace of ShapeCase.
void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

// Builds the workbook, writes it, optionally falsifies one declared size, then loads it in the
// child and compares the one string that comes back. A refusal and a successful read are judged
// the same way, through that string.
TEST_P(XlsxShapeTest, IsReadOrRefusedInBoundedMemory)
{
    const ShapeCase &c = GetParam();
    // Deletes the directory when it goes out of scope, so it has to outlive the child's run.
    QTemporaryDir dir;
    const QString path = dir.filePath("shape.xlsx");
    // The workbook is built here, ahead of the child, so the code run under the budget is the
    // loading and not the making of the shape.
    testing::write_zip(path, c.parts());
    if (c.patched_entry != nullptr)
        testing::patch_declared_size(path, c.patched_entry, 1000);
    // Just Error becomes a sentence here. Running out of memory throws std::bad_alloc, which this
    // handler does not catch, so it cannot pass for a refusal.
    const testing::ChildOutcome outcome = testing::run_in_child(c.budget_mib, [&] {
        try {
            const SpectralData d = load_vendor_spectral_table(path);
            // A load that succeeds without a single row gives "empty", which no case expects, so
            // "read" proves that data came through.
            return std::string(d.y_data.rows() > 0 ? "read" : "empty");
        } catch (const Error &e) {
            return e.message().toStdString();
        }
    });
    EXPECT_EQ(outcome.said, c.said);
    // Counted after decoding from UTF-8, so a curly quote or an ellipsis is one character and not
    // three bytes. It keeps text from the file from swelling a message.
    EXPECT_LT(QString::fromStdString(outcome.said).size(), 300);
}

// A std::string, because the sentences below join it between two literals, and two literals cannot
// be added with +.
const std::string MIB16 = "16 MiB";

// The last argument names each test after its case, as in
// Workbooks/XlsxShapeTest.IsReadOrRefusedInBoundedMemory/DeepStyles. Most refused counts and
// lengths sit just past a bound or far past it; where a shape breaks two bounds, the expected
// sentence fixes which one answers.
INSTANTIATE_TEST_SUITE_P(Workbooks, XlsxShapeTest,
    ::testing::Values(
        // Tens of thousands of formats are read in one pass; past the caps they are refused.
        ShapeCase { "ManyNumberAndCellFormats",
            [] {
                std::string formats, cells;
                // Each cell format points to a number format of its own, ids 164 to 40,163, so a
                // lookup that scans the list for each one would take some 800 million steps. The
                // codes run from 2 to 21 characters, and 40,000 is under both caps.
                for (int i = 0; i < 40'000; ++i) {
                    formats += "<numFmt numFmtId=\"" + std::to_string(164 + i)
                        + "\" formatCode=\"0." + std::string(size_t(i % 20), '0') + "\"/>";
                    cells += "<xf numFmtId=\"" + std::to_string(164 + i) + "\"/>";
                }
                return table_book(
                    "<numFmts>" + formats + "</numFmts><cellXfs>" + cells + "</cellXfs>");
            },
            "read" },
        ShapeCase { "TooManyNumberFormats",
            [] {
                std::string formats;
                // One more than the cap of 65,536. No cell format uses them, so the refusal has to
                // come from counting the number formats themselves.
                for (int i = 0; i < 65'537; ++i)
                    formats += "<numFmt numFmtId=\"" + std::to_string(164 + i)
                        + "\" formatCode=\"0.0\"/>";
                return table_book("<numFmts>" + formats + "</numFmts>");
            },
            "The workbook part xl/styles.xml holds more than 65,536 number formats, more than "
            "Norvessa reads." },
        ShapeCase { "TooManyCellFormats",
            [] { return table_book("<cellXfs>" + repeat("<xf/>", 262'145) + "</cellXfs>"); },
            "The workbook part xl/styles.xml holds more than 262,144 cell formats, more than "
            "Norvessa reads." },
        // One long code shown by many cell formats was once judged again for every one.
        ShapeCase { "LongNumberFormatCode",
            [] {
                // One character past the bound of 512, in a tag still far shorter than 65,536
                // bytes, so the rule on code length is the one that answers.
                return table_book("<numFmts><numFmt numFmtId=\"164\" formatCode=\""
                    + std::string(513, '0') + "\"/></numFmts><cellXfs>"
                    + repeat("<xf numFmtId=\"164\"/>", 40'000) + "</cellXfs>");
            },
            "The workbook part xl/styles.xml holds a number format code longer than 512 "
            "characters, which no workbook needs." },
        ShapeCase { "NumberFormatCodeOfAQuarterMegabyte",
            [] {
                // 256 << 10 is 262,144 characters, which breaks the rule on code length too. The
                // tag bound is expected to answer, as it must act before the tag is handed on
                // whole.
                return table_book("<numFmts><numFmt numFmtId=\"164\" formatCode=\""
                    + std::string(256 << 10, '0') + "\"/></numFmts><cellXfs>"
                    + repeat("<xf numFmtId=\"164\"/>", 40'000) + "</cellXfs>");
            },
            "The workbook part xl/styles.xml holds an XML tag longer than 65,536 bytes, more "
            "than Norvessa reads." },
        // The XML reader checks a tag's attributes for repeats in quadratic time.
        ShapeCase { "ManyAttributesOnAStylesTag",
            [] { return table_book("<cellXfs><xf" + attributes(100'000) + "/></cellXfs>"); },
            "The workbook part xl/styles.xml holds an XML tag longer than 65,536 bytes, more "
            "than Norvessa reads." },
        ShapeCase { "ManyAttributesOnARelationship",
            [] {
                auto parts = table_book();
                std::string &rels = part_named(parts, "xl/_rels/workbook.xml.rels")->data;
                // The space in the search text keeps it from matching the root, <Relationships.
                // Offset 13 is that space, after '<' and the 12 letters, so the new attributes
                // land between the name and the first existing attribute, and both sides stay
                // separated.
                rels.insert(rels.find("<Relationship ") + 13, attributes(100'000));
                return parts;
            },
            "The workbook part xl/_rels/workbook.xml.rels holds an XML tag longer than 65,536 "
            "bytes, more than Norvessa reads." },
        ShapeCase { "ManyAttributesInTheSharedStrings",
            [] {
                return table_book(
                    {}, "<si" + attributes(100'000) + "><t>S-1</t></si>", SHARED_NAME);
            },
            "The workbook part xl/sharedStrings.xml holds an XML tag longer than 65,536 bytes, "
            "more than Norvessa reads." },
        // Each open element costs the XML reader a place on its stack.
        ShapeCase { "DeepSharedStrings",
            [] { return table_book({}, "<si><t>S-1</t></si><si>" + deep(2'000'000), SHARED_NAME); },
            "The workbook part xl/sharedStrings.xml nests its XML elements more than 256 levels "
            "deep, more than Norvessa reads." },
        ShapeCase { "DeepStyles", [] { return table_book(deep(2'000'000)); },
            "The workbook part xl/styles.xml nests its XML elements more than 256 levels deep, "
            "more than Norvessa reads." },
        ShapeCase { "DeepWorkbook",
            [] {
                auto parts = table_book();
                // The elements are never closed, so the part is also malformed. The depth bound
                // must stop the reader at level 257, long before the end of the part could show
                // that.
                insert_in_root(parts, "xl/workbook.xml", deep(2'000'000));
                return parts;
            },
            "The workbook part xl/workbook.xml nests its XML elements more than 256 levels deep, "
            "more than Norvessa reads." },
        ShapeCase { "DeepRelationships",
            [] {
                auto parts = table_book();
                insert_in_root(parts, "xl/_rels/workbook.xml.rels", deep(2'000'000));
                return parts;
            },
            "The workbook part xl/_rels/workbook.xml.rels nests its XML elements more than 256 "
            "levels deep, more than Norvessa reads." },
        ShapeCase { "DeepSheet",
            [] {
                auto parts = table_book();
                insert_in_root(parts, "xl/worksheets/sheet1.xml", deep(2'000'000));
                return parts;
            },
            "The workbook part xl/worksheets/sheet1.xml nests its XML elements more than 256 "
            "levels deep, more than Norvessa reads." },
        ShapeCase { "ManyElementsInTheStyles", [] { return table_book(repeat("<a/>", 1'000'001)); },
            "The workbook part xl/styles.xml holds more than 1,000,000 XML elements, more than "
            "Norvessa reads from one part." },
        // Unclosed elements among the rows, as a row left open is.
        ShapeCase { "ElementsLeftOpenInTheSheetData",
            [] { return table_book({}, {}, TABLE + deep(3)); },
            "The workbook is damaged: its part xl/worksheets/sheet1.xml is not well-formed XML "
            "(an element is left open)." },
        ShapeCase { "ManyElementsLeftOpenInTheSheetData",
            [] { return table_book({}, {}, TABLE + deep(2'000'000)); },
            "The workbook part xl/worksheets/sheet1.xml nests its XML elements more than 256 "
            "levels deep, more than Norvessa reads." },
        // The XML reader holds a whole run of text, twice its bytes, before it hands it on.
        ShapeCase { "OneLongRunOfSharedText",
            [] {
                // 16,777,217 spaces, one byte past 16 MiB. Text of nothing but blanks counts like
                // any other.
                return table_book({},
                    "<si><t xml:space=\"preserve\">" + std::string((16 << 20) + 1, ' ')
                        + "</t></si>",
                    SHARED_NAME);
            },
            "The workbook part xl/sharedStrings.xml holds a run of text longer than " + MIB16
                + ", more than Norvessa reads in one piece." },
        ShapeCase { "SharedStringsLyingAboutTheirSize",
            [] {
                // The entry unpacks to more than 20 MiB but is patched to declare 1000 bytes. The
                // sentence is that of an honest entry, so the bound must rest on the bytes that
                // really arrive. The budget is written out only because the patched entry comes
                // after it.
                return table_book(
                    {}, "<si><t>" + std::string(20 << 20, 'x') + "</t></si>", SHARED_NAME);
            },
            "The workbook part xl/sharedStrings.xml holds a run of text longer than " + MIB16
                + ", more than Norvessa reads in one piece.",
            96, "xl/sharedStrings.xml" },
        ShapeCase { "ALongCommentInTheWorkbook",
            [] {
                auto parts = table_book();
                // Apostrophes open no quoted value inside a comment, so the run has to be measured
                // as text and not as part of a tag.
                insert_in_root(
                    parts, "xl/workbook.xml", "<!--" + std::string((16 << 20) + 1, '\'') + "-->");
                return parts;
            },
            "The workbook part xl/workbook.xml holds a run of text longer than " + MIB16
                + ", more than Norvessa reads in one piece.",
            192 },
        // The worksheet is held to the bounds of every other part, the quick route for its
        // cells included.
        ShapeCase { "ALongTagInTheSheet",
            [] { return sheet_with("<x a=\"" + std::string(40 << 20, 'a') + "\"/>"); },
            "The workbook part xl/worksheets/sheet1.xml holds an XML tag longer than 65,536 "
            "bytes, more than Norvessa reads." },
        ShapeCase { "ALongCommentInTheSheet",
            [] { return sheet_with("<!--" + std::string((16 << 20) + 1, 'c') + "-->"); },
            "The workbook part xl/worksheets/sheet1.xml holds a run of text longer than " + MIB16
                + ", more than Norvessa reads in one piece." },
        ShapeCase { "ALongInstructionInTheSheet",
            [] { return sheet_with("<?pi " + std::string((16 << 20) - 2, 'i') + "?>"); },
            "The workbook part xl/worksheets/sheet1.xml holds a run of text longer than " + MIB16
                + ", more than Norvessa reads in one piece." },
        ShapeCase { "ALongNumberAfterALongComment",
            [] {
                // The comment of 15 MiB is within the text bound and has to be let through; only
                // then does the number of 20 MiB meet the bound on a cell.
                return table_book({}, {},
                    "<!--" + std::string(15 << 20, 'c') + "-->" + HEADER
                        + sample("<c><v>" + std::string(20 << 20, '1') + "</v></c>"));
            },
            "The worksheet has a cell of more than 16 MiB of text, more than Norvessa reads.",
            160 },
        // Texts of many runs count as they are collected, not once they are whole.
        ShapeCase { "InlineStringOfManyRuns",
            [] {
                // Each run is far below the text bound, so only the running total can refuse the
                // cell: 16 MiB is 16,777,216 bytes, and the 16,778th run of 1000 passes it.
                const std::string run = "<r><t>" + std::string(1000, 'x') + "</t></r>";
                return table_book({}, {},
                    HEADER + sample("<c t=\"inlineStr\"><is>" + repeat(run, 17'000) + "</is></c>"));
            },
            "The worksheet has a cell of more than 16 MiB of text, more than Norvessa reads." },
        ShapeCase { "SharedStringOfManyRuns",
            [] {
                const std::string run = "<r><t>" + std::string(1000, 'x') + "</t></r>";
                // 70,000,000 characters would also break the bound on all shared strings together.
                // The bound on one string is reached first, at run 16,778, and is the one
                // reported.
                return table_book({}, "<si>" + repeat(run, 70'000) + "</si>", SHARED_NAME);
            },
            "The workbook holds a shared string of more than 16 MiB of text, more than Norvessa "
            "reads." },
        ShapeCase { "SharedStringsPastTheCharacterBound",
            [] {
                // No single string is long here. The total passes 67,108,864 in the 67,109th
                // string, and the 140,000 elements stay well under the cap of 1,000,000.
                return table_book({},
                    repeat("<si><t>" + std::string(1000, 'x') + "</t></si>", 70'000), SHARED_NAME);
            },
            "The shared strings of the workbook hold more than 67,108,864 characters, more than "
            "Norvessa reads.",
            256 },
        // Names from the file stand in the sentence cut short.
        ShapeCase { "LongSheetNameInAMessage",
            [] {
                auto parts = table_book();
                std::string &workbook = part_named(parts, "xl/workbook.xml")->data;
                // The 13 characters replaced are name="Sheet1" with its quotes. The new name of
                // 10,000 letters still fits the tag bound, so the workbook part itself is
                // accepted.
                workbook.replace(workbook.find("name=\"Sheet1\""), 13,
                    "name=\"" + std::string(10'000, 'N') + "\"");
                // Renaming the sheet's part leaves the relationship pointing at nothing, which
                // brings out a message that quotes the sheet's name: its first 80 letters, then an
                // ellipsis.
                part_named(parts, "xl/worksheets/sheet1.xml")->name = "xl/elsewhere.xml";
                return parts;
            },
            "The workbook is damaged: the part of its sheet \u201c" + std::string(80, 'N')
                + "\u2026\u201d is missing." }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace norvessa
