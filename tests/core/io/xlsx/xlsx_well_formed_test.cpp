// Every part of a workbook is held to the same byte bounds, whichever reader streams it, and a
// worksheet whose XML is not well-formed, or an archive that holds a part twice, is refused
// as the other parts are: there is no reading of it that its author can be sure to have meant.
#include "io/xlsx/xlsx_reader.h"
#include "qt_printers.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include "error_of.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace norvessa {
namespace {

using testing::Book;
using testing::part_named;
using testing::ZipPart;

// These names serve twice: to find a part in the list, and as text in the expected sentences,
// which quote the part by its full path.
const std::string SHEET = "xl/worksheets/sheet1.xml";
const std::string STRINGS = "xl/sharedStrings.xml";
const std::string WORKBOOK = "xl/workbook.xml";
const std::string STYLES = "xl/styles.xml";
const std::string RELS = "xl/_rels/workbook.xml.rels";

// The first cell is shared string 0, so reading the sheet also draws on the shared strings part.
const char *TABLE_ROWS = R"(<row r="1"><c t="s"><v>0</v></c><c><v>1342</v></c></row>)";

// Fills in shared strings and styles as well as the sheet, so that tests can damage any of the
// five parts named above while the rest stays a small, readable workbook.
std::vector<ZipPart> table_parts()
{
    Book b;
    b.sheets = { TABLE_ROWS };
    b.shared_strings = "<si><t>Sample</t></si>";
    b.styles = "<cellXfs count=\"1\"><xf/></cellXfs>";
    return testing::book_parts(b);
}

// Puts `inner` just inside the part's root element.
void insert_in_root(std::vector<ZipPart> &parts, const std::string &part, const std::string &inner)
{
    // Works on the raw text and parses nothing, so `inner` may be any bytes, well-formed or not.
    std::string &xml = part_named(parts, part)->data;
    size_t root = xml.find('<');
    while (xml[root + 1] == '?')
        root = xml.find('<', root + 1);
    xml.insert(xml.find('>', root) + 1, inner);
}

// Gives the refusal's sentence, or "(no error)" when the sheet reads; the grid itself is dropped.
// Without `limits` the reader's own defaults apply.
QString read_error(const std::vector<ZipPart> &parts, const XlsxLimits &limits = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    testing::write_zip(path, parts);
    return error_of([&] { read_xlsx_active_sheet(path, limits); });
}

// --- One byte guard ---------------------------------------------------------------------------

XlsxLimits small_bounds()
{
    // Small enough for exact tests on short parts. The tag bound differs from the text bound, so
    // the number in a sentence shows which one was applied; limits not set here keep their
    // defaults.
    XlsxLimits l;
    l.xml_tag_bytes = 512;
    l.xml_text_bytes = 1024;
    l.cell_text_bytes = 1024;
    return l;
}

// Items of exactly `size` bytes as the bounds count them: a tag from '<' to '>', the inside of
// a comment or instruction, a run of text.
std::string tag_of(size_t size)
{
    // The fixed characters are 6 before the value and 3 after it, so tag_of(512) holds 503 letters
    // and is 512 bytes from '<' to '>'. A size below 9 would wrap round to a huge count.
    return "<x a=\"" + std::string(size - 9, 'a') + "\"/>";
}
std::string comment_of(size_t size)
{
    // The delimiters do not count: comment_of(1024) takes 1031 bytes in the file and is still at
    // the bound.
    return "<!--" + std::string(size, 'c') + "-->";
}
std::string instruction_of(size_t size)
{
    // The target and its space, "pi ", are part of the inside, so 1021 letters make an instruction
    // of 1024. Sizes under 3 would wrap round.
    return "<?pi " + std::string(size - 3, 'i') + "?>";
}
std::string text_of(size_t size)
{
    // Wrapped in an element of its own, so the run is cut off on both sides by tags and no
    // neighbouring blanks can lengthen it.
    return "<x>" + std::string(size, 't') + "</x>";
}

// Puts each kind of item in each part twice, once at its bound and once a byte past it: five
// parts, four kinds, 40 reads. A bound that is off by one, or that one part's reader skips, fails
// with the part and kind in the trace.
TEST(XlsxByteGuard, EveryPartHoldsItsItemsToTheSameBounds)
{
    const XlsxLimits limits = small_bounds();
    const auto tag_refused = [](const std::string &part) {
        return "The workbook part " + part
            + " holds an XML tag longer than 512 bytes, more than Norvessa reads.";
    };
    const auto text_refused = [](const std::string &part) {
        return "The workbook part " + part
            + " holds a run of text longer than 1024 bytes, more than Norvessa reads in one piece.";
    };
    const struct
    {
        const char *kind;
        std::string (*item)(size_t);
        size_t bound;
        // Picks the expected sentence: a tag has its own, while comments, instructions and text
        // share the one about a run of text.
        bool tag;
    } kinds[] = {
        { "tag", tag_of, 512, true },
        { "comment", comment_of, 1024, false },
        { "instruction", instruction_of, 1024, false },
        { "text", text_of, 1024, false },
    };
    for (const std::string &part : { SHEET, STRINGS, WORKBOOK, STYLES, RELS }) {
        for (const auto &k : kinds) {
            SCOPED_TRACE(part + ", " + k.kind);
            auto at_bound = table_parts();
            insert_in_root(at_bound, part, k.item(k.bound));
            // This also asks that an unknown element, or stray text in one, just inside the root
            // does not stop a part from being read.
            EXPECT_EQ(read_error(at_bound, limits), QStringLiteral("(no error)"));
            // Starts again from clean parts; adding to the earlier list would leave two items in
            // the part and blur which one was refused.
            auto past = table_parts();
            insert_in_root(past, part, k.item(k.bound + 1));
            EXPECT_EQ(read_error(past, limits).toStdString(),
                k.tag ? tag_refused(part) : text_refused(part));
        }
    }
}

// However a cell spells its content, 1024 bytes of it are read and 1025 are refused. The text
// bound is 1024 too, so the expected sentence also demands that a cell's content is reported as
// the cell's and not as a run of text.
TEST(XlsxByteGuard, ACellIsHeldToItsBoundOnEveryPath)
{
    const XlsxLimits limits = small_bounds();
    const std::string cell_refused
        = "The worksheet has a cell of more than 1024 bytes of text, more than Norvessa reads.";
    const struct
    {
        const char *name;
        // Takes the length of the content alone. The lambdas below capture nothing, so they
        // convert to this plain function pointer.
        std::string (*cell)(size_t);
    } shapes[] = {
        // The usual number cell, read in one go.
        { "QuickNumber",
            [](size_t n) { return "<c r=\"B2\"><v>" + std::string(n, '1') + "</v></c>"; } },
        // The same after a long comment has grown the buffer.
        { "QuickNumberAfterALongComment",
            [](size_t n) {
                // The comment's 1000 bytes are within the text bound of 1024, so any refusal is
                // due to the cell. It stands directly before the cell, inside the row.
                return comment_of(1000) + "<c r=\"B2\"><v>" + std::string(n, '1') + "</v></c>";
            } },
        { "InlineString",
            [](size_t n) {
                return "<c r=\"B2\" t=\"inlineStr\"><is><t>" + std::string(n, 's')
                    + "</t></is></c>";
            } },
        { "FormulaText",
            [](size_t n) {
                // Only the value counts: if the two bytes of the formula were added, the case of
                // 1024 would come to 1026 and be refused.
                return "<c r=\"B2\" t=\"str\"><f>A1</f><v>" + std::string(n, 's') + "</v></c>";
            } },
        { "CData",
            [](size_t n) {
                // The CDATA markers are not content, so 1024 letters between them are still at the
                // bound.
                return "<c r=\"B2\" t=\"str\"><v><![CDATA[" + std::string(n, 's') + "]]></v></c>";
            } },
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (const size_t n : { size_t(1024), size_t(1025) }) {
            Book b;
            b.sheets = { std::string(TABLE_ROWS) + "<row r=\"2\">" + shape.cell(n) + "</row>" };
            b.shared_strings = "<si><t>Sample</t></si>";
            // For the number shapes, 1024 ones make a value far beyond the range of a double, and
            // reading it must still bring no error.
            EXPECT_EQ(read_error(testing::book_parts(b), limits).toStdString(),
                n == 1024 ? "(no error)" : cell_refused);
        }
    }
}

// Checks the default limits, where the test above sets its own: 65,536 bytes pass and 65,537 do
// not.
TEST(XlsxByteGuard, TheWorkbookTagBoundIsExact)
{
    auto at_bound = table_parts();
    insert_in_root(at_bound, WORKBOOK, tag_of(65'536));
    EXPECT_EQ(read_error(at_bound), QStringLiteral("(no error)"));
    auto past = table_parts();
    insert_in_root(past, WORKBOOK, tag_of(65'537));
    EXPECT_EQ(read_error(past),
        QStringLiteral("The workbook part xl/workbook.xml holds an XML tag longer than 65,536 "
                       "bytes, more than Norvessa reads."));
}

// --- Worksheet XML ----------------------------------------------------------------------------

const std::string HEAD
    = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"")
    + testing::MAIN_NS + "\">";
// The text is inline, so cell A1 reads as "Sample" without help from the shared strings.
const std::string ROWS = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Sample</t></is></c>)"
                         R"(<c r="B1"><v>1342</v></c></row>)";

// The table's worksheet with `tail` after its cells, up to where its root would close.
std::string after_the_cells(const std::string &tail)
{
    // The root is left open on purpose: `tail` has to close it, and an empty tail gives a
    // worksheet that breaks off after its cells.
    return HEAD + "<sheetData>" + ROWS + "</sheetData>" + tail;
}

struct SheetCase
{
    const char *name;
    std::string xml; // the whole worksheet part
    std::string said; // the sentence, or the text of cell A1 for a sheet that reads
};

// Makes gtest show the case by its name in place of the bytes of the struct.
void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxWorksheetXmlTest : public ::testing::TestWithParam<SheetCase>
{
};

// Puts the case's XML in place of the whole worksheet part, then reduces the outcome to one
// string: A1's text if the sheet reads, the error's sentence if not.
TEST_P(XlsxWorksheetXmlTest, IsReadOnlyWhenWellFormed)
{
    auto parts = table_parts();
    part_named(parts, SHEET)->data = GetParam().xml;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    testing::write_zip(path, parts);
    QString said;
    try {
        const CellGrid grid = read_xlsx_active_sheet(path);
        // Copied into a string of its own, because the grid is gone once the try block ends.
        said = grid.view(grid.cell(0, 0)).toString();
    } catch (const Error &e) {
        said = e.message();
    }
    EXPECT_EQ(said.toStdString(), GetParam().said);
}

const std::string DAMAGED = "The workbook is damaged: its part xl/worksheets/sheet1.xml ";
// Has no full stop, so a case can add a bare "." or a reason in brackets. Sentences that name
// another kind of damage build on DAMAGED instead. It is built from DAMAGED and so must come after
// it.
const std::string MALFORMED = DAMAGED + "is not well-formed XML";

// Many faults stand after </sheetData>, where a reader that stops once it has the cells would miss
// them. In the second case &#0000000066; is 66, 'B', and &#x000041; is hex 41, 'A', so A1 reads
// "BA". Literals are split after escapes such as \xFF because a following 'a' would be read as
// another hex digit.
INSTANTIATE_TEST_SUITE_P(Sheets, XlsxWorksheetXmlTest,
    ::testing::Values(
        SheetCase { "WellFormedWithPartsAfterTheCells",
            HEAD + "<sheetData>" + ROWS
                + "</sheetData><!-- x --><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/>"
                  "</mergeCells>\n<pageMargins left=\"0.7\" right='0.7'/>&amp;</worksheet>\n",
            "Sample" },
        SheetCase { "ReferenceWithLeadingZeros",
            HEAD
                + R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&#0000000066;&#x000041;)"
                  R"(</t></is></c></row></sheetData></worksheet>)",
            "BA" },
        SheetCase { "SwappedEndTags",
            HEAD
                + R"(<sheetData><row r="1"><c r="A1" t="str"><v>1</c></v></row></sheetData>)"
                  "</worksheet>",
            MALFORMED + " (an element is left open)." },
        SheetCase { "StrayEndTag", HEAD + "<sheetData>" + ROWS + "</x></sheetData></worksheet>",
            MALFORMED + " (an end tag does not match its start tag)." },
        SheetCase { "StrayEndTagAfterTheCells", after_the_cells("</x></worksheet>"),
            MALFORMED + " (an end tag does not match its start tag)." },
        SheetCase {
            "MarkupGarbageAfterTheCells", after_the_cells("<<>></worksheet>"), MALFORMED + "." },
        SheetCase { "BinaryGarbageAfterTheCells", after_the_cells("\x01\x02\x03</worksheet>"),
            MALFORMED + " (a control character)." },
        SheetCase { "UnquotedAttributeAfterTheCells",
            after_the_cells("<pageMargins left=0.7/></worksheet>"), MALFORMED + "." },
        SheetCase { "BrokenReferenceAfterTheCells", after_the_cells("&bogus;</worksheet>"),
            DAMAGED + "refers to an undeclared entity (&bogus;)." },
        SheetCase {
            "NoClosingRoot", after_the_cells(""), DAMAGED + "ends before its XML is complete." },
        SheetCase { "ASecondRoot", after_the_cells("</worksheet><worksheet/>"), MALFORMED + "." },
        SheetCase { "TextAfterTheRoot", after_the_cells("</worksheet>x"), MALFORMED + "." },
        SheetCase { "NotUtf8InAName",
            HEAD
                + R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Bas)"
                  "\xFF"
                  R"(alt</t></is></c></row></sheetData></worksheet>)",
            MALFORMED + " (bytes that are not UTF-8)." },
        SheetCase { "OverlongUtf8InAName",
            HEAD
                + R"(<sheetData><row r="1"><c r="A1" t="str"><v>)"
                  "\xC0\xAF"
                  R"(</v></c></row></sheetData></worksheet>)",
            MALFORMED + " (bytes that are not UTF-8)." },
        SheetCase { "NotUtf8InAnElementName", after_the_cells("<x\xFE/></worksheet>"),
            MALFORMED + " (bytes that are not UTF-8)." },
        SheetCase { "ControlCharacterInACell",
            HEAD
                + R"(<sheetData><row r="1"><c r="A1" t="str"><v>Bas)"
                  "\x01"
                  R"(alt</v></c></row></sheetData></worksheet>)",
            MALFORMED + " (a control character)." }),
    [](const auto &info) { return std::string(info.param.name); });

// The same two rules as for the worksheet, now for the shared strings: bytes that are not UTF-8
// are refused, and a character reference may have leading zeros.
TEST(XlsxSharedStringsXml, RefusesBytesThatAreNotUtf8AndReadsLeadingZeros)
{
    auto parts = table_parts();
    part_named(parts, STRINGS)->data = "<sst><si><t>Bas\xFF"
                                       "alt</t></si></sst>";
    EXPECT_EQ(read_error(parts).toStdString(),
        "The workbook is damaged: its part xl/sharedStrings.xml is not well-formed XML (bytes "
        "that are not UTF-8).");

    // Replaces the whole part, so nothing of the damaged text is left. The reference is to
    // character 66, 'B', which A1 shows because it holds shared string 0.
    part_named(parts, STRINGS)->data = "<sst><si><t>&#00000000066;</t></si></sst>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    testing::write_zip(path, parts);
    const CellGrid grid = read_xlsx_active_sheet(path);
    EXPECT_EQ(grid.view(grid.cell(0, 0)), u"B");
}

// --- Entries of one name ------------------------------------------------------------------------

// Gives the entry named `from` the name `to` (of the same length) in every header of the archive.
void rename_entry(const QString &path, const std::string &from, const std::string &to)
{
    // Names of equal length keep the lengths and offsets stored in the archive true. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(from.size(), to.size());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray needle = QByteArray::fromStdString(from);
    int renamed = 0;
    // Each hit is overwritten in place and the search goes on one byte later, so the loop always
    // moves forward.
    for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) {
        bytes.replace(at, needle.size(), QByteArray::fromStdString(to));
        ++renamed;
    }
    // A zip archive names an entry twice, in its local header and in the central directory. Any
    // other count stops here, before the file is written to.
    ASSERT_EQ(renamed, 2) << "entry " << from << " not found in both headers";
    // Reading left the position at the end of the file, so without this the changed bytes would be
    // appended and not laid over the old ones.
    file.seek(0);
    file.write(bytes);
}

TEST(XlsxArchive, AnEntryPresentTwiceIsRefusedByName)
{
    for (const std::string &entry : { SHEET, WORKBOOK }) {
        SCOPED_TRACE(entry);
        auto parts = table_parts();
        // A copy, since push_back below may move the elements of the vector. The twin has the same
        // content as the original, so the refusal must rest on the name alone.
        ZipPart twin = *part_named(parts, entry);
        std::string other = entry;
        // The index is the character just before ".xml", so the workbook's twin is first called
        // xl/workbooQ.xml.
        other[other.size() - 5] = 'Q'; // "sheet1.xml" → "sheetQ.xml", the same length
        twin.name = other;
        parts.push_back(twin);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        testing::write_zip(path, parts);
        // The two entries share a name only from here on: the archive is written with distinct
        // names, and its headers are changed afterwards.
        rename_entry(path, other, entry);
        EXPECT_EQ(error_of([&] { read_xlsx_active_sheet(path); }).toStdString(),
            "The workbook is ambiguous: it holds two parts named " + entry
                + ", and programs differ in which one they read.");
    }
}

} // namespace
} // namespace norvessa
