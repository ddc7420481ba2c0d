// Small hostile files that used to make the readers reserve or fill gigabytes: each must open
// or be refused with one sentence, within a bounded amount of memory. Each read runs in a
// child process under an address-space limit, so a regression shows as a failed read or a
// killed child, not as a swapping test machine.
#include "io/input.h"
#include "io/vendor_table.h"
#include "memory_probe.h"
#include "sam_builder.h"
#include "util/error.h"
#include "xlsx_test_zip.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace norvessa {
namespace {

using testing::Book;

// How many different texts a list holds (few, in these tests).
size_t distinct(const QStringList &texts)
{
    std::vector<QString> seen;
    for (const QString &t : texts)
        if (std::find(seen.begin(), seen.end(), t) == seen.end())
            seen.push_back(t);
    return seen.size();
}

// What a record holds, in a line a failing test shows whole.
std::string summary(const SpectralData &d)
{
    std::string text = std::to_string(d.y_data.rows()) + " x " + std::to_string(d.y_data.cols())
        + "; first value " + std::to_string(d.y_data(0, 0))
        + "; names: " + std::to_string(distinct(d.sample_names)) + " distinct, the first "
        + std::to_string(d.sample_names.front().size()) + " characters";
    if (d.t_meta.metadata) {
        const QStringList &values = d.t_meta.metadata->front().second;
        text += "; metadata: " + std::to_string(distinct(values)) + " distinct, the first "
            + std::to_string(values.front().size()) + " characters";
    }
    return text;
}

std::string opened(const std::function<SpectralData()> &read)
{
    try {
        return summary(read());
    } catch (const Error &e) {
        return e.message().toStdString();
    }
}

std::string number_cell(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "<c><v>%.17g</v></c>", value);
    return text;
}

std::string inline_cell(const std::string &text)
{
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A header row of `count` wavelengths from `first` nm on, `step` apart, then `metadata`.
std::string header(int count, double first, double step, const std::string &metadata = {})
{
    std::string row = "<row r=\"1\">" + inline_cell("Sample");
    for (int i = 0; i < count; ++i)
        row += number_cell(first + step * i);
    return row + metadata + "</row>";
}

std::string sample_row(
    long number, const std::string &name, int count, const std::string &metadata = {})
{
    std::string row = "<row r=\"" + std::to_string(number) + "\">" + name;
    for (int i = 0; i < count; ++i)
        row += number_cell(0.5 + i * 1e-4);
    return row + metadata + "</row>";
}

void write_book(const QString &path, const std::string &rows, const std::string &strings = {})
{
    Book book;
    book.sheets = { rows };
    book.shared_strings = strings;
    testing::write_zip(path, testing::book_parts(book));
}

// The last row a sheet can have, after an empty stretch of a million rows.
void last_row_at_the_limit(const QString &path, int wavelengths)
{
    write_book(path,
        header(wavelengths, 1000.0, 800.0 / wavelengths)
            + sample_row(1'048'576, inline_cell("Deep-1"), wavelengths));
}

const std::string BIG_TEXT(4 << 20, 'q');

// One string of 4 MiB, shown by the name and a metadata cell of 400 rows.
void shared_string_in_many_cells(const QString &path, const std::string &text)
{
    std::string rows = header(2, 1342, 170, "<c t=\"s\"><v>1</v></c>");
    const std::string shared = "<c t=\"s\"><v>0</v></c>";
    for (int r = 2; r <= 401; ++r)
        rows += sample_row(r, shared, 2, shared);
    write_book(
        path, rows, "<si><t xml:space=\"preserve\">" + text + "</t></si><si><t>Site</t></si>");
}

// `rows` rows with a metadata cell of 2,000 characters each, as inline strings.
void inline_strings(const QString &path, int rows)
{
    std::string sheet = header(2, 1342, 170, inline_cell("Note"));
    const std::string note = inline_cell(std::string(2000, 'n'));
    for (int r = 2; r <= rows + 1; ++r)
        sheet += sample_row(r, inline_cell("S-1"), 2, note);
    write_book(path, sheet);
}

// The same as a CSV table.
void csv_notes(const QString &path, int rows)
{
    QByteArray text = "Sample,1342,1512,Note\n";
    const QByteArray row = "S-1,0.5,0.6," + QByteArray(2000, 'n') + '\n';
    for (int r = 0; r < rows; ++r)
        text += row;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const QByteArray CSV_HEADER = "Sample,1300,1342,1512,1550\n";
const QByteArray CSV_ROW = "A-1,0.1,0.2,0.3,0.4\n";

// A valid MicroNIR header whose file is made `size` bytes long (sparse, so no time or disk).
void sam_of_size(const QString &path, qint64 size)
{
    write_bytes(path, SamBuilder().header());
    ASSERT_TRUE(QFile::resize(path, size));
}

TableLimits small_text_bound()
{
    TableLimits limits;
    limits.text_bytes = 16 << 20;
    return limits;
}

struct MemoryCase
{
    const char *name;
    const char *file;
    std::function<void(const QString &path)> make;
    std::int64_t budget_mib; // how far the child's address space may grow
    std::int64_t peak_mib; // how much more may be resident at the peak (0: not judged)
    std::string expected; // the summary of the record, or the sentence
    std::function<SpectralData(const QString &path)> read = load_demo_input;
};

void PrintTo(const MemoryCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::string TOO_LARGE = "The file is too large to open: ";

class InputMemoryTest : public ::testing::TestWithParam<MemoryCase>
{
};

TEST_P(InputMemoryTest, OpensOrRefusesWithinBoundedMemory)
{
    const MemoryCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    c.make(path);
    const testing::ChildOutcome outcome
        = testing::run_in_child(c.budget_mib, [&] { return opened([&] { return c.read(path); }); });
    if (!testing::MEMORY_IS_MEASURED && c.expected.rfind(TOO_LARGE, 0) == 0) {
        // No limit can be set under AddressSanitizer, so a table that only the limit refuses
        // opens there; it must still open cleanly.
        EXPECT_NE(outcome.said.find(" x "), std::string::npos) << outcome.said;
        return;
    }
    EXPECT_EQ(outcome.said, c.expected);
    if (testing::MEMORY_IS_MEASURED && c.peak_mib > 0) {
        EXPECT_GE(outcome.peak_growth_mib, 0);
        EXPECT_LE(outcome.peak_growth_mib, c.peak_mib);
    }
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, InputMemoryTest,
    ::testing::Values(
        // Row 1,048,576 after the header once made the table reserve a row of values for
        // every row number in between.
        MemoryCase { "LastRowAtTheLimitWith300Columns", "deep.xlsx",
            [](const QString &p) { last_row_at_the_limit(p, 300); }, 64, 16,
            "1 x 300; first value 0.500000; names: 1 distinct, the first 6 characters" },
        MemoryCase { "LastRowAtTheLimitWith16383Columns", "wide.xlsx",
            [](const QString &p) { last_row_at_the_limit(p, 16'382); }, 64, 16,
            "1 x 16382; first value 0.500000; names: 1 distinct, the first 6 characters" },
        // Every cell that shows the string once held a copy of its own: 3 GiB here.
        MemoryCase { "OneSharedStringInManyCells", "shared.xlsx",
            [](const QString &p) { shared_string_in_many_cells(p, BIG_TEXT); }, 128, 48,
            "400 x 2; first value 0.500000; names: 1 distinct, the first 4194304 characters; "
            "metadata: 1 distinct, the first 4194304 characters" },
        MemoryCase { "OneSharedStringWithBlanksInManyCells", "blanks.xlsx",
            [](const QString &p) { shared_string_in_many_cells(p, "  " + BIG_TEXT + " "); }, 128,
            48,
            "400 x 2; first value 0.500000; names: 1 distinct, the first 4194304 characters; "
            "metadata: 1 distinct, the first 4194307 characters" },
        // Inline strings cannot be shared; their total is bounded (here a bound of 16 MiB).
        MemoryCase { "InlineStringsBelowTheBound", "notes.xlsx",
            [](const QString &p) { inline_strings(p, 3000); }, 64, 32,
            "3000 x 2; first value 0.500000; names: 1 distinct, the first 3 characters; "
            "metadata: 1 distinct, the first 2000 characters",
            [](const QString &p) { return read_vendor_spectral_table(p, small_text_bound()); } },
        MemoryCase { "InlineStringsPastTheBound", "notes.xlsx",
            [](const QString &p) { inline_strings(p, 6000); }, 64, 32,
            "The sample names and metadata of this table take more than 16 MiB of memory, more "
            "than Norvessa opens.",
            [](const QString &p) { return read_vendor_spectral_table(p, small_text_bound()); } },
        MemoryCase { "CsvTextBelowTheBound", "notes.csv",
            [](const QString &p) { csv_notes(p, 3000); }, 64, 32,
            "3000 x 2; first value 0.500000; names: 1 distinct, the first 3 characters; "
            "metadata: 1 distinct, the first 2000 characters",
            [](const QString &p) { return read_vendor_spectral_table(p, small_text_bound()); } },
        MemoryCase { "CsvTextPastTheBound", "notes.csv",
            [](const QString &p) { csv_notes(p, 6000); }, 64, 32,
            "The sample names and metadata of this table take more than 16 MiB of memory, more "
            "than Norvessa opens.",
            [](const QString &p) { return read_vendor_spectral_table(p, small_text_bound()); } },
        // A line of commas, in a sample row or in the header: once every empty field took a
        // cell of its own, gigabytes for 50 MB of commas.
        MemoryCase { "CsvCommasOnOneLine", "commas.csv",
            [](const QString &p) { write_bytes(p, CSV_HEADER + "A" + QByteArray(300'000, ',')); },
            64, 32,
            "The CSV file holds a record of more than 262,144 fields, more than Norvessa opens." },
        MemoryCase { "CsvCommasInTheHeader", "header.csv",
            [](const QString &p) {
                write_bytes(p, "Sample,1342,1512" + QByteArray(300'000, ',') + "\n" + CSV_ROW);
            },
            64, 32,
            "The CSV file holds a record of more than 262,144 fields, more than Norvessa opens." },
        // A quote never closed, or a name that runs for megabytes: refused once the record
        // passes its bound, before the rest of it is read.
        MemoryCase { "CsvQuoteLeftOpen", "open.csv",
            [](const QString &p) {
                write_bytes(p, CSV_HEADER + CSV_ROW + "\"" + QByteArray(40 << 20, 'q'));
            },
            192, 96,
            "The CSV file holds a record longer than 16 MiB (a quote left open, perhaps), more "
            "than Norvessa opens." },
        MemoryCase { "CsvNameLongerThanTheBound", "name.csv",
            [](const QString &p) {
                write_bytes(p, CSV_HEADER + QByteArray(40 << 20, 'N') + ",1,2,3,4\n" + CSV_ROW);
            },
            192, 96,
            "The CSV file holds a record longer than 16 MiB (a quote left open, perhaps), more "
            "than Norvessa opens." },
        MemoryCase { "CsvNameBelowTheBound", "name.csv",
            [](const QString &p) {
                write_bytes(p, CSV_HEADER + QByteArray(4 << 20, 'N') + ",1,2,3,4\n" + CSV_ROW);
            },
            192, 96,
            "2 x 4; first value 1.000000; names: 2 distinct, the first 4194304 characters" },
        // A MicroNIR file far larger than any scan, or one of another kind: judged before it is
        // read (a valid one of 160 MB once took 2 GB).
        MemoryCase { "SamFarLargerThanAnyScan", "big.sam",
            [](const QString &p) { sam_of_size(p, qint64(160) << 20); }, 16, 8,
            "The MicroNIR file big.sam is larger than 1 MiB, far larger than any scan, so "
            "Norvessa does not open it." },
        MemoryCase { "SamOfAnotherKind", "zeros.sam",
            [](const QString &p) {
                write_bytes(p, QByteArray(1, '\0'));
                ASSERT_TRUE(QFile::resize(p, qint64(2) << 30));
            },
            16, 8, "Invalid format magic: '', expected 'MNIR'" },
        // A table that is simply larger than the memory at hand.
        MemoryCase { "WorkbookLargerThanTheMemoryAtHand", "big.xlsx",
            [](const QString &p) {
                std::string rows = header(1000, 1000, 0.8);
                std::string values;
                for (int c = 0; c < 1000; ++c)
                    values += "<c><v>1</v></c>";
                for (int r = 2; r <= 1001; ++r)
                    rows += "<row>" + inline_cell("S-1") + values + "</row>";
                write_book(p, rows);
            },
            6, 0, TOO_LARGE + "big.xlsx" },
        MemoryCase { "CsvLargerThanTheMemoryAtHand", "big.csv",
            [](const QString &p) {
                QByteArray text = "Sample";
                for (int c = 0; c < 2000; ++c)
                    text += ',' + QByteArray::number(1000 + c * 0.4);
                text += '\n';
                for (int r = 0; r < 1000; ++r)
                    text += "S-1" + QByteArray(",1").repeated(2000) + '\n';
                QFile f(p);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(text);
            },
            6, 0, TOO_LARGE + "big.csv" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace norvessa
