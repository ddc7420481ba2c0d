// Broken and hostile workbooks: each must fail with a clear sentence, quickly and in bounded
// memory, never crash or inflate without limit.
#include "io/xlsx/xlsx_reader.h"
#include "qt_printers.h"
#include "util/error.h"
#include "unprivileged.h"
#include "xlsx_test_zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unistd.h>

namespace norvessa {
namespace {

using testing::Book;
using testing::book_parts;
using ::testing::HasSubstr;
using testing::part_named;
using testing::write_zip;

QString fixture(const char *name)
{
    return QStringLiteral(NORVESSA_FIXTURES_DIR "/xlsx/") + QString::fromLatin1(name);
}

// Returns the sentence of the Error, or "(no error)" when the workbook reads. Another kind of
// exception is let through and fails the test.
QString read_error(const QString &path, const XlsxLimits &limits = {})
{
    try {
        read_xlsx_active_sheet(path, limits);
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fixture_bytes(const char *name)
{
    QFile f(fixture(name));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. A fixture that fails to open gives empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// `sheet` holds rows only, as markup. Cases that need a whole sheet part of their own replace the
// part's data after book_parts().
Book one_sheet(std::string sheet)
{
    Book b;
    b.sheets = { std::move(sheet) };
    return b;
}

// The rows of a sheet that inflates to about `bytes`.
std::string many_rows(size_t bytes)
{
    std::string rows;
    // Stops at the first row that reaches the size, so the result exceeds `bytes` by less than one
    // row. Rows count up from 1 and each cell names its own row, since the reader refuses rows out
    // of order.
    for (int r = 1; rows.size() < bytes; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r)
            + "\"><v>0.123456789</v></c></row>";
    return rows;
}

// Each entity repeats the one before it, so expanding the last multiplies the text. It brings its
// own XML declaration, which may stand only at the very start of a part, so callers first cut the
// part's own declaration off after its "?>".
const char *BILLION_LAUGHS
    = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
      R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
      R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)";

struct HostileCase
{
    const char *name;
    // Need not leave a file behind: MissingFile writes nothing and Folder makes a directory at the
    // path.
    std::function<void(const QString &path)> make;
    const char *message; // a telling part of the sentence
    // Defaults to the reader's own limits; cases about a bound lower it so that a small workbook
    // crosses it.
    XlsxLimits limits {};
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class XlsxHostileTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(XlsxHostileTest, FailsWithAClearSentence)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    GetParam().make(path);
    const QString message = read_error(path, GetParam().limits);
    EXPECT_THAT(message.toStdString(), HasSubstr(GetParam().message));
    // The cases compare just a part of the sentence, so this checks that the whole is finished
    // with a full stop.
    EXPECT_TRUE(message.endsWith(u'.')) << message.toStdString();
}

// The limits not set here keep their defaults. 1 << 20 is 1,048,576 bytes, the "1 MiB" the
// sentences quote.
XlsxLimits small_limits()
{
    XlsxLimits l;
    l.sheet_bytes = 1 << 20;
    l.shared_strings_bytes = 1 << 20;
    l.small_part_bytes = 64 << 10;
    return l;
}

INSTANTIATE_TEST_SUITE_P(Files, XlsxHostileTest,
    ::testing::Values(HostileCase { "EmptyFile", [](const QString &p) { write_bytes(p, {}); },
                          "The workbook book.xlsx could not be opened: the file is empty." },
        HostileCase { "MissingFile", [](const QString &) {},
            "The workbook book.xlsx could not be opened: the file does not exist." },
        HostileCase { "Folder", [](const QString &p) { QDir().mkpath(p); },
            "The workbook book.xlsx could not be opened: it is a folder, not a file." },
        HostileCase { "TextRenamed",
            [](const QString &p) { write_bytes(p, "Sample,1342,1364\nA-1,0.1,0.2\n"); },
            "The file is not an XLSX workbook: it is not a complete ZIP archive" },
        HostileCase { "Truncated",
            [](const QString &p) {
                // A ZIP archive keeps its directory of parts at the end, so the first half of a
                // real workbook has lost it.
                const QByteArray whole = fixture_bytes("libreoffice.xlsx");
                write_bytes(p, whole.left(whole.size() / 2));
            },
            "it is not a complete ZIP archive" },
        HostileCase { "DamagedData",
            [](const QString &p) {
                // The sheet needs enough rows for its compressed data to reach past the 200 + 64
                // bytes used below.
                auto parts = book_parts(one_sheet(many_rows(20000)));
                write_zip(p, parts);
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                // 200 bytes beyond the part's name lies within its data. The archive's directory
                // is left as it was, so the workbook opens and the damage appears on reading the
                // part.
                const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml") + 200;
                // XOR with a value other than zero changes each of the 64 bytes, whatever it held.
                for (qsizetype i = at; i < at + 64; ++i)
                    bytes[i] = char(bytes[i] ^ 0x5A);
                // readAll() left the position at the end; without the seek the changed bytes would
                // be appended to the old ones.
                f.seek(0);
                f.write(bytes);
            },
            "The workbook is damaged: its part xl/worksheets/sheet1.xml could not be read" },
        HostileCase { "NoWorkbookPart",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                // Renaming keeps the archive itself valid, so the failure is about the absent part
                // and not about the ZIP.
                part_named(parts, "xl/workbook.xml")->name = "xl/other.xml";
                write_zip(p, parts);
            },
            "The file is not an XLSX workbook: it holds no workbook part (xl/workbook.xml)." },
        HostileCase { "ActiveSheetOutOfRange",
            [](const QString &p) {
                Book b = one_sheet("");
                // The index counts from 0 and the sentence from 1: index 3 is sheet number 4, in a
                // workbook of one.
                b.active = 3;
                write_zip(p, book_parts(b));
            },
            "names sheet number 4 as its active sheet, but it holds only 1 sheet." },
        HostileCase { "SheetPartMissing",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                // The workbook still lists Sheet1, but the part it leads to is no longer under
                // that name.
                part_named(parts, "xl/worksheets/sheet1.xml")->name = "xl/elsewhere.xml";
                write_zip(p, parts);
            },
            "the part of its sheet \u201cSheet1\u201d is missing." },
        HostileCase { "ActiveSheetIsAChart",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                std::string &rels = part_named(parts, "xl/_rels/workbook.xml.rels")->data;
                // The 11 characters include the leading slash and the closing quote, so the match
                // is the end of the relationship type and not the "worksheets/" folder in the
                // target path.
                rels.replace(rels.find("/worksheet\""), 11, "/chartsheet\"");
                write_zip(p, parts);
            },
            "The active sheet \u201cSheet1\u201d of the workbook is not a worksheet of cells" },
        HostileCase { "DoctypeInWorkbook",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                std::string &wb = part_named(parts, "xl/workbook.xml")->data;
                wb = BILLION_LAUGHS + wb.substr(wb.find("?>") + 2);
                // Uses the entity as well as declaring it, so a reader that expanded entities
                // would have something to expand. The expected sentence is about the declaration
                // itself.
                wb.insert(wb.find("<sheets>"), "<x>&lol3;</x>");
                write_zip(p, parts);
            },
            "The workbook part xl/workbook.xml declares a document type" },
        HostileCase { "DoctypeInSharedStrings",
            [](const QString &p) {
                // The cell points at shared string 0, whose text is the entity.
                Book b = one_sheet(R"(<row><c t="s"><v>0</v></c></row>)");
                b.shared_strings = "<si><t>&lol3;</t></si>";
                auto parts = book_parts(b);
                std::string &sst = part_named(parts, "xl/sharedStrings.xml")->data;
                sst = BILLION_LAUGHS + sst.substr(sst.find("?>") + 2);
                write_zip(p, parts);
            },
            "xl/sharedStrings.xml declares a document type" },
        HostileCase { "DoctypeInSheet",
            [](const QString &p) {
                // The inline string puts the entity in the sheet itself, with no shared strings
                // involved.
                auto parts = book_parts(
                    one_sheet(R"(<row><c t="inlineStr"><is><t>&lol3;</t></is></c></row>)"));
                std::string &sheet = part_named(parts, "xl/worksheets/sheet1.xml")->data;
                sheet = BILLION_LAUGHS + sheet.substr(sheet.find("?>") + 2);
                write_zip(p, parts);
            },
            "xl/worksheets/sheet1.xml declares a document type" },
        HostileCase { "UndeclaredEntityInSheet",
            [](const QString &p) {
                // No document type is added here, so &lol; has no declaration. In a sheet the
                // sentence names the entity; in the shared strings, the next case, the part is
                // called not well-formed.
                write_zip(p,
                    book_parts(
                        one_sheet(R"(<row><c t="inlineStr"><is><t>&lol;</t></is></c></row>)")));
            },
            "refers to an undeclared entity (&lol;)." },
        HostileCase { "UndeclaredEntityInSharedStrings",
            [](const QString &p) {
                Book b = one_sheet(R"(<row><c t="s"><v>0</v></c></row>)");
                b.shared_strings = "<si><t>&lol;</t></si>";
                write_zip(p, book_parts(b));
            },
            "its part xl/sharedStrings.xml is not well-formed XML" },
        HostileCase { "SheetLyingAboutItsSize",
            [](const QString &p) {
                write_zip(p, book_parts(one_sheet(many_rows(4 << 20))));
                // The archive claims 1,000 bytes for a sheet of about 4 MiB. The bound must
                // therefore count the bytes as they inflate and not rely on the declared size.
                testing::patch_declared_size(p, "xl/worksheets/sheet1.xml", 1000);
            },
            "The workbook part xl/worksheets/sheet1.xml inflates to more than 1 MiB",
            small_limits() },
        HostileCase { "SheetHonestlyTooLarge",
            [](const QString &p) { write_zip(p, book_parts(one_sheet(many_rows(4 << 20)))); },
            "The workbook part xl/worksheets/sheet1.xml inflates to more than 1 MiB",
            small_limits() },
        HostileCase { "SharedStringsTooLarge",
            [](const QString &p) {
                Book b = one_sheet("");
                // A single string of 3 MiB, so the size bound has to act in the middle of an item.
                // The sheet has no cells, so the part is read even though nothing refers to it.
                b.shared_strings = "<si><t>" + std::string(3 << 20, 'x') + "</t></si>";
                write_zip(p, book_parts(b));
                testing::patch_declared_size(p, "xl/sharedStrings.xml", 100);
            },
            "The workbook part xl/sharedStrings.xml inflates to more than 1 MiB", small_limits() },
        HostileCase { "TooManySharedStrings",
            [](const QString &p) {
                Book b = one_sheet("");
                // 1,001 strings against a bound of 1,000, one more than is allowed.
                for (int i = 0; i < 1001; ++i)
                    b.shared_strings += "<si><t>s</t></si>";
                write_zip(p, book_parts(b));
            },
            "The workbook holds more than 1,000 shared strings",
            [] {
                XlsxLimits l;
                l.shared_string_count = 1000;
                return l;
            }() },
        HostileCase { "TooMuchSharedText",
            [](const QString &p) {
                Book b = one_sheet("");
                // Ten strings of 200 characters make 2,000. The fifth reaches the bound of 1,000
                // exactly and the sixth passes it, though no single string is long.
                for (int i = 0; i < 10; ++i)
                    b.shared_strings += "<si><t>" + std::string(200, 'x') + "</t></si>";
                write_zip(p, book_parts(b));
            },
            "The shared strings of the workbook hold more than 1,000 characters",
            [] {
                XlsxLimits l;
                l.shared_string_characters = 1000;
                return l;
            }() },
        HostileCase { "ColumnBeyondXFD",
            [](const QString &p) {
                // XFD is 24 * 676 + 6 * 26 + 4 = 16,384, so XFE is the first column past the end.
                write_zip(p, book_parts(one_sheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")));
            },
            "The worksheet has a cell beyond column XFD (number 16,384)" },
        HostileCase { "HugeColumnReference",
            [](const QString &p) {
                // Read as a base-26 number, this many letters overflow 64 bits, so the bound has
                // to apply while the letters are being read and not to the finished number.
                write_zip(p,
                    book_parts(one_sheet(
                        R"(<row r="1"><c r="ZZZZZZZZZZZZZZZZZZZZZZ1"><v>1</v></c></row>)")));
            },
            "beyond column XFD" },
        HostileCase { "RowBeyondTheLast",
            [](const QString &p) {
                // 1,048,577 is one past the last row, 2 to the power of 20.
                write_zip(p, book_parts(one_sheet(R"(<row r="1048577"><c><v>1</v></c></row>)")));
            },
            "The worksheet has a row beyond number 1,048,576" },
        HostileCase { "WideSparseRowsExhaustTheCellBound",
            [](const QString &p) {
                // Each row writes one cell in the last column, and the empty ones before it count
                // too: 16,384 cells a row. 61 rows make 999,424, so the 62nd passes 1,000,000
                // although the sheet's text is short.
                std::string rows;
                for (int r = 1; r <= 2000; ++r)
                    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r)
                        + "\"><v>1</v></c></row>";
                write_zip(p, book_parts(one_sheet(rows)));
            },
            "The worksheet has more than 1,000,000 cells",
            [] {
                XlsxLimits l;
                l.cells = 1'000'000;
                return l;
            }() },
        HostileCase { "RowsOutOfOrder",
            [](const QString &p) {
                // The rows are empty, so the order is checked on the row numbers and not on cells.
                write_zip(p, book_parts(one_sheet(R"(<row r="5"/><row r="3"/>)")));
            },
            "The worksheet lists row 3 after row 5; its rows are out of order." },
        HostileCase { "CellsOutOfOrder",
            [](const QString &p) {
                write_zip(p,
                    book_parts(one_sheet(
                        R"(<row r="2"><c r="C2"><v>1</v></c><c r="B2"><v>2</v></c></row>)")));
            },
            "The worksheet lists the cells of row 2 out of order." },
        HostileCase { "SharedStringMissing",
            [](const QString &p) {
                // Index 2 counts from 0, so the sentence calls it number 3; the workbook holds
                // indexes 0 and 1.
                Book b = one_sheet(R"(<row><c t="s"><v>2</v></c></row>)");
                b.shared_strings = "<si><t>a</t></si><si><t>b</t></si>";
                write_zip(p, book_parts(b));
            },
            "The worksheet refers to shared string number 3, but the workbook holds only 2." },
        HostileCase { "SheetCutShort",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                // Replaces the whole part, ending inside an open <v>. Passing this as rows would
                // not do, since the cut must leave every element unclosed.
                part_named(parts, "xl/worksheets/sheet1.xml")->data
                    = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1)";
                write_zip(p, parts);
            },
            "xl/worksheets/sheet1.xml ends before its XML is complete." },
        HostileCase { "WorkbookNotWellFormed",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                // <sheets> is still open when </workbook> comes, which breaks the nesting rule of
                // XML.
                part_named(parts, "xl/workbook.xml")->data = "<workbook><sheets></workbook>";
                write_zip(p, parts);
            },
            "its part xl/workbook.xml is not well-formed XML" },
        HostileCase { "SheetInUtf16",
            [](const QString &p) {
                auto parts = book_parts(one_sheet(""));
                // FF FE is the byte order mark of little-endian UTF-16; neither byte can occur in
                // UTF-8.
                part_named(parts, "xl/worksheets/sheet1.xml")->data = "\xFF\xFE<\0w\0";
                write_zip(p, parts);
            },
            "xl/worksheets/sheet1.xml is not UTF-8 encoded." }),
    [](const auto &info) { return std::string(info.param.name); });

// The shared-string bounds hold to the unit at their edge, with characters beyond the BMP
// (four bytes of UTF-8, two UTF-16 units) and items read in several runs: the total counted in
// UTF-16 units, one string's text in bytes with each run counted before it is kept.
TEST(XlsxHostile, SharedStringBoundsHoldAtTheirEdge)
{
    const std::string clef = "\xF0\x9D\x84\x9E"; // U+1D11E
    // n clefs are 2n UTF-16 units and 4n bytes, so 100 of them are 200 units or 400 bytes.
    auto clefs = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += clef;
        return s;
    };
    // Builds one shared string from several rich-text runs; its text is that of the runs joined in
    // order.
    auto runs = [](std::initializer_list<std::string> texts) {
        std::string item = "<si>";
        for (const std::string &t : texts)
            item += "<r><t>" + t + "</t></r>";
        return item + "</si>";
    };
    // Each of the two limits lowers one bound and leaves the other at its default, so a case can
    // fail on the bound it is about.
    XlsxLimits units;
    units.shared_string_characters = 1000;
    XlsxLimits bytes;
    bytes.cell_text_bytes = 1000;
    const QString too_many_units = QStringLiteral(
        "The shared strings of the workbook hold more than 1,000 characters, more than Norvessa "
        "reads.");
    const QString too_many_bytes = QStringLiteral(
        "The workbook holds a shared string of more than 1000 bytes of text, more than Norvessa "
        "reads.");
    // Past the unit bound, 600 + 200 + 198 + 3 = 1,001; with the pair it is 600 + 200 + 198 + 1 +
    // 2 = 1,001, the pair beginning inside the bound and ending outside. For bytes, 400 + 400 +
    // 200 = 1,000 still reads, and one more "x" is refused whether it ends the last run or forms a
    // run of its own.
    const struct
    {
        const char *name;
        std::string first, second; // the two items
        XlsxLimits limits;
        QString error; // empty: read
    } cases[] = {
        // 600 + 200 + 198 + 2 units.
        { "units at the bound", "<si><t>" + clefs(300) + "</t></si>",
            runs({ clefs(100), clefs(99) + "ab" }), units, {} },
        { "a unit past the bound", "<si><t>" + clefs(300) + "</t></si>",
            runs({ clefs(100), clefs(99) + "abc" }), units, too_many_units },
        { "a surrogate pair past the bound", "<si><t>" + clefs(300) + "</t></si>",
            runs({ clefs(100), clefs(99) + "a" + clef }), units, too_many_units },
        // 400 + 400 + 200 bytes in one string, the last run crossing the bound.
        { "bytes at the bound", "<si><t>x</t></si>", runs({ clefs(100), clefs(100), clefs(50) }),
            bytes, {} },
        { "a byte past the bound", "<si><t>x</t></si>",
            runs({ clefs(100), clefs(100), clefs(50) + "x" }), bytes, too_many_bytes },
        { "one run past the bound", "<si><t>x</t></si>",
            runs({ clefs(100), clefs(100), clefs(50), "x" }), bytes, too_many_bytes },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("bounds.xlsx");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A1 and B1 point at the two items, so both texts can be read back from one row.
        Book b = one_sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)");
        b.shared_strings = c.first + c.second;
        write_zip(path, book_parts(b));
        if (!c.error.isEmpty()) {
            EXPECT_EQ(read_error(path, c.limits), c.error);
            continue;
        }
        const CellGrid grid = read_xlsx_active_sheet(path, c.limits);
        ASSERT_EQ(grid.row_count(), 1);
        ASSERT_EQ(grid.cell_count(0), 2);
        // Each item's text read whole: its UTF-8 back from the cell.
        auto plain = [](const std::string &item) {
            std::string text;
            // `at` stands on "<t>", three characters long. In "<si><t>x</t></si>" it is 4 and the
            // closing tag is at 8, so the text starts at 7 and is 8 - 4 - 3 = 1 long. Further runs
            // are appended in order.
            for (size_t at = item.find("<t>"); at != std::string::npos;
                at = item.find("<t>", at + 3))
                text += item.substr(at + 3, item.find("</t>", at) - at - 3);
            return QString::fromStdString(text);
        };
        EXPECT_EQ(grid.view(grid.cell(0, 0)).toString(), plain(c.first));
        EXPECT_EQ(grid.view(grid.cell(0, 1)).toString(), plain(c.second));
    }
}

// Every cut of a real workbook's sheet and shared strings fails with an Error, except a cut
// after the part's root has closed, which reads the whole table: a cut never reads as a shorter
// table (nor, for the sheet, as a whole one whose root never closes), and the scanners never
// read past their data.
TEST(XlsxHostile, EveryCutOfARealWorkbookPartFailsCleanly)
{
    const std::vector<testing::ZipPart> original = testing::read_zip(fixture("libreoffice.xlsx"));
    const CellGrid full = read_xlsx_active_sheet(fixture("libreoffice.xlsx"));
    // A table of one or two rows would leave little room for a cut to pass as a shorter one.
    ASSERT_GT(full.row_count(), 2);
    // Flattens a grid to kinds and texts so that two grids compare with ==. The end marks matter:
    // without them, rows of two and one cells would equal rows of one and two.
    auto cells_of = [](const CellGrid &grid) {
        std::vector<std::pair<int, QString>> cells;
        for (qsizetype r = 0; r < grid.row_count(); ++r) {
            for (qsizetype c = 0; c < grid.cell_count(r); ++c)
                cells.emplace_back(int(grid.cell(r, c).kind), grid.view(grid.cell(r, c)).toString());
            cells.emplace_back(-1, QString()); // the row's end
        }
        return cells;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.xlsx");
    for (const char *name : { "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml" }) {
        // A fresh copy for each part name, so the part cut in the previous round is whole again.
        // `part` points into this copy, whose list is not resized while it is in use.
        auto parts = original;
        testing::ZipPart *part = part_named(parts, name);
        ASSERT_NE(part, nullptr);
        // Copied because the loop overwrites part->data on each pass.
        const std::string whole = part->data;
        const bool sheet = whole.find("</sheetData>") != std::string::npos;
        // For the sheet, cuts from just behind the last ">" on drop at most what trails the closed
        // root, so they must read in full. For the shared strings the limit is the full length, so
        // each cut tried must fail.
        const size_t reads_from = sheet ? whole.rfind('>') + 1 : whole.size();
        // Goes in steps of five bytes, starting with an empty part at 0.
        for (size_t cut = 0; cut < whole.size(); cut += 5) {
            part->data = whole.substr(0, cut);
            write_zip(path, parts);
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            if (cut < reads_from) {
                EXPECT_THROW(read_xlsx_active_sheet(path), Error);
                continue;
            }
            // Catching here records the failure with its sentence and lets the remaining cuts run;
            // uncaught, the exception would end the test.
            try {
                EXPECT_EQ(cells_of(read_xlsx_active_sheet(path)), cells_of(full));
            } catch (const Error &e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
}

TEST(XlsxHostile, UnreadableFileFailsWithAClearSentence)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.xlsx");
    ASSERT_TRUE(QFile::copy(fixture("libreoffice.xlsx"), path));
    // An empty set of permissions takes reading away from the owner as well.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    // The temporary folder is private to its owner. Unless others may pass through it, the failure
    // could come from the folder and not from the locked file.
    ASSERT_TRUE(testing::let_others_traverse(dir.path()));
    // A privileged user such as root reads files whatever their permission bits say, so the read
    // runs as an ordinary user.
    EXPECT_EQ(testing::as_unprivileged_user([&] { return read_error(path); }),
        QStringLiteral("The workbook locked.xlsx could not be opened: permission to read it was denied."));
}

TEST(XlsxHostile, TheLastCellOfASheetIsReadWithoutBlowingUp)
{
    // One cell at XFD1048576: a million empty rows (an index each) and one row of 16,384 cells.
    QTemporaryDir dir;
    const QString path = dir.filePath("corner.xlsx");
    write_zip(
        path, book_parts(one_sheet(R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)")));
    // Uses the default limits, which must allow the largest row and column numbers a sheet can
    // have.
    const CellGrid grid = read_xlsx_active_sheet(path);
    ASSERT_EQ(grid.row_count(), 1'048'576);
    // The rows before the written one exist but hold no cells; only the last row is filled up to
    // its column.
    EXPECT_EQ(grid.cell_count(0), 0);
    ASSERT_EQ(grid.cell_count(1'048'575), 16'384);
    // Indexes count from 0, so XFD1048576 is row 1,048,575 and column 16,383.
    EXPECT_EQ(grid.view(grid.cell(1'048'575, 16'383)), u"1");
}

} // namespace
} // namespace norvessa
