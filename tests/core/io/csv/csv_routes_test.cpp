// The quick way through a vendor CSV file (its bytes split and its numbers read in one
// scan) must give exactly what the record stream of decoded text gives: the same doubles to
// the bit, names, metadata and error sentences, whatever the file holds.
#include "io/csv/csv_bytes.h"
#include "io/csv/csv_reader.h"
#include "io/vendor_table.h"
#include "util/error.h"
#include "util/number_parse.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace norvessa;

namespace {

struct Outcome
{
    QString error;
    SpectralData data;
};

template <typename Load> Outcome outcome_of(Load load, const QString &path)
{
    Outcome outcome;
    try {
        outcome.data = load(path);
    } catch (const Error &e) {
        outcome.error = e.message();
    }
    return outcome;
}

bool same_bits(const double *a, const double *b, Eigen::Index n)
{
    return n == 0 || std::memcmp(a, b, size_t(n) * sizeof(double)) == 0;
}

// Loads the bytes both ways and expects the same outcome; `label` names the case.
void expect_same_routes(const QByteArray &bytes, const std::string &label)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const Outcome quick = outcome_of(load_vendor_spectral_table, path);
    const Outcome stream = outcome_of(load_vendor_csv_by_stream, path);
    SCOPED_TRACE(label);
    ASSERT_EQ(quick.error, stream.error);
    if (!stream.error.isEmpty())
        return;
    const SpectralData &a = quick.data;
    const SpectralData &b = stream.data;
    ASSERT_EQ(a.x_vars.size(), b.x_vars.size());
    EXPECT_TRUE(same_bits(a.x_vars.data(), b.x_vars.data(), a.x_vars.size()));
    ASSERT_EQ(a.y_data.rows(), b.y_data.rows());
    ASSERT_EQ(a.y_data.cols(), b.y_data.cols());
    EXPECT_TRUE(same_bits(a.y_data.data(), b.y_data.data(), a.y_data.size()));
    EXPECT_EQ(a.sample_names, b.sample_names);
    EXPECT_EQ(a.variable_names, b.variable_names);
    ASSERT_EQ(a.t_meta.metadata.has_value(), b.t_meta.metadata.has_value());
    if (a.t_meta.metadata) {
        ASSERT_EQ(a.t_meta.metadata->size(), b.t_meta.metadata->size());
        for (size_t m = 0; m < a.t_meta.metadata->size(); ++m) {
            EXPECT_EQ((*a.t_meta.metadata)[m].first, (*b.t_meta.metadata)[m].first);
            EXPECT_EQ((*a.t_meta.metadata)[m].second, (*b.t_meta.metadata)[m].second);
        }
    }
}

TEST(CsvRoutes, AgreeOnAwkwardTables)
{
    const QByteArray header = "Sample,1300,1400,1500\n";
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "plain", header + "A,0.1,0.2,0.3\nB,-1.5e-3,+2,3.\n" },
        { "crlf", "Sample,1300,1400,1500\r\nA,0.1,0.2,0.3\r\nB,1,2,3\r\n" },
        { "cr only", "Sample,1300,1400,1500\rA,0.1,0.2,0.3\rB,1,2,3\r" },
        { "no final line end", header + "A,0.1,0.2,0.3\nB,1,2,3" },
        { "no final line end after cr", header + "A,0.1,0.2,0.3\r" },
        { "quoted number mid-row", header + "A,0.1,\"0.2\",0.3\nB,1,2,3\n" },
        { "quoted name", header + "\"A,1\",0.1,0.2,0.3\n" },
        { "quote inside a name", header + "A\"b,0.1,0.2,0.3\n" },
        { "number followed by a quote", header + "A,0.1,0.2\"x\",0.3\n" },
        { "decimal commas", "Sample;1300;1400;1500\nA;0,1;0,2;0,3\nB;1,5e2;2;3\n" },
        { "comma delimiter and a point", header + "A,1.5,2,3\n" },
        { "tabs", "Sample\t1300\t1400\t1500\nA\t0.1\t0.2\t0.3\n" },
        { "blank after delimiters", "Sample, 1300, 1400, 1500\nA, 0.1, 0.2, 0.3\n" },
        { "unicode digits", header + "A,\xD9\xA0.\xD9\xA1,0.2,\xEF\xBC\x93\n" },
        { "underscores", header + "A,1_000.5,0.2,0.3\nB,1__0,2,3\n" },
        { "blanks around numbers", header + "A, 0.1,0.2 ,\t0.3\n" },
        { "no-break space",
            header
                + "A,\xC2\xA0"
                  "0.1,0.2,0.3\n" },
        { "nan word", header + "A,0.1,nan,0.3\n" },
        { "inf word", header + "A,0.1,0.2,-Infinity\n" },
        { "overflow", header + "A,0.1,1e400,0.3\n" },
        { "underflow", header + "A,0.1,1e-400,0.3\nB,-0,-0.0,0e0\n" },
        { "many digits",
            header
                + "A,0.123456789012345678901234567890,12345678901234567890,"
                  "0.000000000000000000000000000001234\n" },
        { "exponents", header + "A,1e5,1E-5,1e+5\nB,1e,1e+,2\n" },
        { "odd number forms", header + "A,.5,5.,-.5e1\nB,.,+,-\n" },
        { "two points", header + "A,1.2.3,2,3\n" },
        { "too short", header + "A,0.1,0.2,0.3\nB,0.1,0.2\n" },
        { "empty cells", header + "A,0.1,,0.3\n" },
        { "too long", header + "A,0.1,0.2,0.3,0.4,x\n" },
        { "blank rows", header + "\n,,,\n  ,\t,,\nA,1,2,3\n\r\n" },
        { "blank name", header + ",1,2,3\n  ,4,5,6\n" },
        { "name with blanks", header + " A b \t,1,2,3\n" },
        { "unicode names", header + "Probe-\xC3\xA4,1,2,3\n\xF0\x9F\x8C\x8A,4,5,6\n" },
        { "byte-order mark", "\xEF\xBB\xBF" + header + "A,1,2,3\n" },
        { "two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + header + "A,1,2,3\n" },
        { "three byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + header + "A,1,2,3\n" },
        { "mark starting a name",
            header
                + "\xEF\xBB\xBF"
                  "A,1,2,3\n" },
        { "metadata", "Sample,1300,1400,1500,Site,,Site\nA,1,2,3,x,\"y,z\"\nB,4,5,6\n" },
        { "quoted line end", header + "\"A\r\nB\",1,2,3\n\"open,1,2,3\n" },
        { "invalid UTF-8", header + "A,1,2,3\nB,\xFF,2,3\n" },
        { "invalid UTF-8 after a bad row", header + "A,x,2,3\nB,1,2,3\n\xC3(\n" },
        { "cut UTF-8 at the end", header + "A,1,2,3\n\xC3" },
        { "NUL byte", header + "A,1,2,3\nB,1,2,3\0\n" },
        { "UTF-16 mark", QByteArray("\xFF\xFE", 2) + header },
        { "header only", header },
        { "empty", "" },
        { "short header", "Sample,1300\nA,1\n" },
        { "decreasing header", "Sample,1400,1300\nA,1,2\n" },
    };
    for (const Case &c : cases)
        expect_same_routes(c.bytes, c.name);
}

// Quoted names and numbers, empty lines and lines of delimiters alone, over many windows (so
// the rows are read on several threads), with a record the quick scan leaves to the general
// one at a few places: both routes read the same table to the bit, and name the same row.
TEST(CsvRoutes, AgreeOnQuotedFieldsAndBlankRecordsAtScale)
{
    const auto table = [](const char *row_format, const QByteArray &between, qsizetype odd_row,
                           const QByteArray &odd) {
        QByteArray bytes = "Sample,1300,1400,1500\r\n";
        for (qsizetype r = 0; bytes.size() < CsvByteRecords::LATER_READ + CsvByteRecords::READ;
             ++r) {
            bytes += r == odd_row ? odd
                                  : QByteArray(row_format)
                                        .replace("%n", QByteArray::number(r))
                                        .replace("%v", QByteArray::number(double(r) / 7, 'g', 17));
            bytes += between;
        }
        return bytes;
    };
    const struct
    {
        const char *name;
        const char *row;
        QByteArray between;
    } shapes[] = {
        { "quoted names", "\"Basalt-%n\",%v,0.25,-1e-3\r\n", "" },
        { "quoted names with doubled quotes", "\"Ba \"\"s\"\"-%n\",%v,0.25,-1e-3\n", "" },
        { "quoted numbers", "Basalt-%n,\"%v\",\"0,25\",-1e-3\n", "" },
        { "empty lines between", "Basalt-%n,%v,0.25,-1e-3\n", "\n" },
        { "empty CR LF lines between", "Basalt-%n,%v,0.25,-1e-3\r\n", "\r\n" },
        { "delimiters alone between", "Basalt-%n,%v,0.25,-1e-3\n", ",,,\n , ,\t,\n" },
        { "empty names", ",%v,0.25,-1e-3\n", "\n" },
    };
    for (const auto &shape : shapes) {
        expect_same_routes(table(shape.row, shape.between, -1, {}), shape.name);
        // A bad value, a name over two lines, a metadata-like extra field, each deep inside.
        for (const QByteArray &odd :
            { QByteArray("Bad-1,0.1,x,0.3\n"), QByteArray("\"Two\nlines-1\",1,2,3\n"),
                QByteArray("Extra-1,1,2,3,4\n") })
            expect_same_routes(table(shape.row, shape.between, 60'000, odd),
                std::string(shape.name) + " with " + odd.toStdString());
    }
    // Semicolons, and decimal commas quoted or not.
    QByteArray semicolons = "Sample;1300;1400;1500\n";
    for (int r = 0; semicolons.size() < CsvByteRecords::LATER_READ + CsvByteRecords::READ; ++r)
        semicolons += "\"S;" + QByteArray::number(r) + "\";0,5;\"1,25\";3\n;;;\n";
    expect_same_routes(semicolons, "semicolons");
}

// The quick route reads a window of bytes at a time: a record, a number, a CR LF pair or a
// quoted field cut by the window's end must come out whole.
TEST(CsvRoutes, AgreeWhereARecordStraddlesTheReadWindow)
{
    const qsizetype window = CsvByteRecords::READ;
    const QByteArray straddles[] = {
        "Basalt-9,0.12345678901234567,-1.5e-7,42\r\n",
        "\"q\"\"uo\r\nted\",0.5,0.25,1e1\r\n",
        "Basalt-9,0.1,x,3\n",
    };
    for (const QByteArray &straddle : straddles) {
        for (qsizetype shift = 0; shift <= straddle.size(); ++shift) {
            QByteArray bytes = "Sample,1300,1400,1500\r\n";
            while (bytes.size() < window - shift - 80)
                bytes += "Basalt-1,0.123456789,0.987654321,1\r\n";
            bytes += "Pad," + QByteArray(window - shift - bytes.size() - 10, '1') + ",0,0\r\n";
            bytes += straddle + "last,3,4,5";
            expect_same_routes(bytes, "shift " + std::to_string(shift));
        }
    }
}

// Records longer than a window: a wide table of plain rows, a quoted field that runs on for
// several windows, and one that never closes.
TEST(CsvRoutes, AgreeOnRecordsLongerThanTheReadWindow)
{
    const int columns = int(CsvByteRecords::READ / 6);
    QByteArray header = "Sample";
    QByteArray row = "Wide";
    for (int c = 0; c < columns; ++c) {
        header += ',' + QByteArray::number(900 + c);
        row += ",0." + QByteArray::number(c % 1000);
    }
    expect_same_routes(header + "\r\n" + row + "\r\n" + row + "\r\n", "wide rows");
    const QByteArray quoted = "\"" + QByteArray(3 * CsvByteRecords::READ, 'q') + "\"";
    expect_same_routes("Sample,1300,1400\n" + quoted + ",1,2\nB,3,4\n", "long quoted name");
    expect_same_routes("Sample,1300,1400\nA,1,2\n\"" + QByteArray(3 * CsvByteRecords::READ, 'q'),
        "quote that never closes");
}

// A record is refused past 262,144 fields or 16 MiB of UTF-8, whichever route reads it and
// however its text counts in UTF-16; one at the bound is read. The quoted field of the last
// cases runs over lines and windows, as a quote left open does.
TEST(CsvRoutes, AgreeOnRecordsAtTheirBounds)
{
    const QString too_many = QStringLiteral(
        "The CSV file holds a record of more than 262,144 fields, more than Norvessa opens.");
    const QString too_long = QStringLiteral("The CSV file holds a record longer than 16 MiB (a "
                                            "quote left open, perhaps), more than Norvessa opens.");
    const qsizetype bound = qsizetype(16) << 20;
    const QByteArray header = "Sample,1300,1400\n";
    const QByteArray row = "A,1,2\n";
    const QByteArray e_acute = "\xC3\xA9"; // two bytes, one UTF-16 unit
    const QByteArray clef = "\xF0\x9D\x84\x9E"; // U+1D11E: four bytes, two UTF-16 units
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString error; // empty: read
    } cases[] = {
        { "fields at the bound", header + "A,1,2" + QByteArray(262'144 - 3, ',') + "\n", {} },
        { "a field past the bound", header + "A,1,2" + QByteArray(262'144 - 2, ',') + "\n",
            too_many },
        { "header past the bound", "Sample,1300,1400" + QByteArray(262'144, ',') + "\n" + row,
            too_many },
        { "bytes at the bound", header + QByteArray(bound - 4, 'N') + ",1,2\n" + row, {} },
        { "a byte past the bound", header + QByteArray(bound - 3, 'N') + ",1,2\n" + row, too_long },
        { "two-byte letters at the bound",
            header + e_acute.repeated((bound - 4) / 2) + ",1,2\r\n" + row, {} },
        { "two-byte letters past the bound",
            header + "x" + e_acute.repeated((bound - 4) / 2) + ",1,2\r\n" + row, too_long },
        { "four-byte letters at the bound",
            header + clef.repeated((bound - 4) / 4) + ",1,2\r\n" + row, {} },
        { "four-byte letters past the bound",
            header + "x" + clef.repeated((bound - 4) / 4) + ",1,2\r\n" + row, too_long },
        { "quoted lines past the bound",
            header + "\"" + QByteArray("line\r\n").repeated(bound / 6) + "\",1,2\n", too_long },
    };
    for (const auto &c : cases) {
        expect_same_routes(c.bytes, c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bound.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const Outcome read = outcome_of(load_vendor_csv_by_stream, path);
        EXPECT_EQ(read.error, c.error) << c.name;
        QString whole_text_error;
        try {
            read_csv_table(path);
        } catch (const Error &e) {
            whole_text_error = e.message();
        }
        EXPECT_EQ(whole_text_error, c.error) << c.name;
    }
}

// An error in the table before bytes that are not UTF-8: which the stream meets first depends
// on how far apart they lie, and the quick route must answer the same at every distance.
TEST(CsvRoutes, AgreeOnATableErrorBeforeBadBytes)
{
    for (const qsizetype distance :
        { CsvByteRecords::READ / 2, 2 * CsvByteRecords::READ, qsizetype(3) << 20 }) {
        QByteArray bytes = "Sample,1300,1400,1500\nA,1,2,3\nB,1,x,3\n";
        while (bytes.size() < distance)
            bytes += "C,0.123456789,0.987654321,1\n";
        bytes += "D,\xC3(,2,3\nE,1,2,3\n";
        expect_same_routes(bytes, "distance " + std::to_string(distance));
        bytes[bytes.size() - 5] = '\0';
        expect_same_routes(bytes, "NUL at distance " + std::to_string(distance));
    }
}

// Random rows mixing every form of cell over several windows.
TEST(CsvRoutes, AgreeOnGeneratedTables)
{
    std::mt19937 random(20261220);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto plain_number = [&] {
        std::string s = pick(8) == 0 ? "-" : "";
        s += std::to_string(pick(3));
        s += '.';
        const int digits = 1 + pick(22);
        for (int i = 0; i < digits; ++i)
            s += char('0' + pick(10));
        if (pick(10) == 0)
            s += "e" + std::to_string(pick(60) - 30);
        return s;
    };
    const char *const awkward[] = { "\"0.5\"", " 0.5", "0.5 ", "1_5", "nan", "inf", "", "\xD9\xA3",
        "0,5", "1e", ".", "0x1", "1.5.", "12345678901234567890123" };
    for (int table = 0; table < 12; ++table) {
        const bool semicolon = table % 3 == 1;
        const char delimiter = semicolon ? ';' : table % 3 == 2 ? '\t' : ',';
        const char *line_end = table % 4 == 0 ? "\r\n" : table % 4 == 1 ? "\n" : "\r";
        const int columns = 2 + pick(40);
        QByteArray bytes = table % 5 == 0 ? "\xEF\xBB\xBFSample" : "Sample";
        for (int c = 0; c < columns; ++c)
            bytes += delimiter + QByteArray::number(900 + 2 * c);
        bytes += line_end;
        const int target = table < 4 ? 3 << 20 : 20000;
        // Mostly plain rows; one awkward cell (or shape) in a few, which must fail or read
        // alike either way. The odd awkward rows come late, so most tables get far.
        for (int row = 0; bytes.size() < target; ++row) {
            bytes += pick(50) == 0 ? "\"Q " + QByteArray::number(row) + "\""
                                   : "R" + QByteArray::number(row);
            const bool odd = pick(400) == 0 && bytes.size() > target / 2;
            const int cells = odd && pick(2) == 0 ? columns - 1 : columns;
            for (int c = 0; c < cells; ++c) {
                bytes += delimiter;
                std::string cell = odd && pick(columns) == 0 ? awkward[pick(14)] : plain_number();
                if (semicolon)
                    for (char &ch : cell)
                        if (ch == '.')
                            ch = ',';
                bytes += QByteArray::fromStdString(cell);
            }
            bytes += line_end;
        }
        expect_same_routes(bytes, "table " + std::to_string(table));
    }
}

// The scan that reads a number where its field is split gives read_plain_decimal's answer,
// also for long digit runs, leading zeros and whatever follows the field.
TEST(CsvRoutes, ScannedNumbersMatchTheFieldReading)
{
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto digit_run = [&] {
        std::string run(size_t(pick(3) == 0 ? pick(4) : 0), '0');
        const int length = pick(26);
        for (int k = 0; k < length; ++k)
            run += char('0' + pick(10));
        return run;
    };
    const std::string alphabet = "0123456789000.,eE+-x ";
    for (int i = 0; i < 200000; ++i) {
        std::string field;
        if (i % 3 == 0) {
            const int length = 1 + pick(26);
            for (int k = 0; k < length; ++k)
                field += alphabet[size_t(pick(int(alphabet.size())))];
        } else if (i % 3 == 1) {
            // The form repr() writes for values near one: a digit, a point, 14 to 20 more.
            field = std::string(pick(6) == 0 ? "-" : "") + char('0' + pick(10)) + '.';
            const int length = 14 + pick(7);
            for (int k = 0; k < length; ++k)
                field += char('0' + pick(10));
            if (pick(8) == 0)
                field += pick(2) == 0 ? "e-3" : "x";
        } else {
            field = std::string(pick(6) == 0 ? "-" : "") + digit_run();
            if (pick(4) != 0)
                field += (pick(2) == 0 ? "." : ",") + digit_run();
            if (pick(5) == 0)
                field += "e" + std::to_string(pick(80) - 40);
        }
        // What follows may be short or long, and digits (after the delimiter) or not.
        const std::string after
            = std::string(";") + (pick(2) == 0 ? "x" : "12345678901234567890123456789012345678");
        for (const bool comma_is_point : { true, false }) {
            if (!comma_is_point && field.find(',') != std::string::npos)
                continue; // a comma would end the field there
            const std::string bytes = field + after;
            const char *p = bytes.data();
            double scanned = 0.0;
            const bool ok
                = scan_plain_decimal(p, bytes.data() + bytes.size(), comma_is_point, scanned)
                && p == bytes.data() + field.size();
            double read = 0.0;
            const bool expected = read_plain_decimal(QString::fromStdString(field), read);
            ASSERT_EQ(ok, expected) << field;
            if (ok) {
                ASSERT_EQ(std::memcmp(&scanned, &read, sizeof read), 0) << field;
            }
        }
    }
}

} // namespace
