// Inputs the fuzz harnesses of fuzz/ found, reduced to what matters, with what the readers must
// answer. The raw inputs lie in tests/fixtures/fuzz/<harness>/ and seed those harnesses again.
#include "io/vendor_table.h"
#include "io/xlsx/xlsx_reader.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include "error_of.h"
#include "qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

// xlsx_sheet_fuzzer: a row still open when the sheet data ends. The streamed table counted it
// as a row and the grid of the sheet did not, so the two routes answered differently; the XML
// is not well-formed, and both refuse it alike.
TEST(FuzzFindings, SheetDataEndingInsideARowIsDamaged)
{
    const char *cases[] = {
        R"(<row/><row>)",
        R"(<row r="1"><c t="inlineStr"><is><t>Sample</t></is></c></row><row r="2">)",
        R"(<row r="1"><c><v>1</v></c><c><v>2</v></c></row><row r="2"><c><v>3</v></c>)",
    };
    const QString damaged = QStringLiteral("The workbook is damaged: its part "
                                           "xl/worksheets/sheet1.xml is not well-formed XML (a "
                                           "row is left open).");
    for (const char *rows : cases) {
        SCOPED_TRACE(rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        testing::Book book;
        book.sheets = { rows };
        testing::write_zip(path, testing::book_parts(book));
        EXPECT_EQ(error_of([&] { load_vendor_spectral_table(path); }), damaged);
        EXPECT_EQ(error_of([&] { read_xlsx_active_sheet(path); }), damaged);
    }
}

// xlsx_sheet_fuzzer: a sample name with a control character, and the sheet damaged further on.
// The streamed table refused the name at once while the grid of the sheet found the damage
// first; a refused name now waits for the end of the sheet, as the other row faults do.
TEST(FuzzFindings, ASheetDamagedAfterARefusedNameIsDamaged)
{
    const char *rows = R"(<row r="1"><c t="inlineStr"><is><t>Sample</t></is></c><c><v>1300</v></c>)"
                       R"(<c><v>1400</v></c></row><row r="2"><c t="inlineStr"><is><t>A_x001D_1</t>)"
                       R"(</is></c><c><v>1</v></c><c><v>2</v></c></row></c>)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    testing::Book book;
    book.sheets = { rows };
    testing::write_zip(path, testing::book_parts(book));
    const QString streamed = error_of([&] { load_vendor_spectral_table(path); });
    EXPECT_TRUE(streamed.startsWith(QStringLiteral("The workbook is damaged"))) << streamed.toStdString();
    EXPECT_EQ(streamed, error_of([&] { read_xlsx_active_sheet(path); }));
}

} // namespace
} // namespace norvessa
