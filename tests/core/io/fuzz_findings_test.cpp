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

} // namespace
} // namespace norvessa
