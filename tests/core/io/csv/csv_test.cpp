/*
 * Checks how CSV bytes become cells, from the guess of the dialect to the split into records. Text
 * goes through detect(), which samples it and guesses delimiter, quote and blank rule; bytes go
 * through parse(), whose grid rows_of() flattens into string lists that can be compared. Literal
 * tables fix the expected answers for whole-text parsing, and the record stream is then compared
 * with parse() instead of with literals. The block tests at the end pad their input so that a
 * chosen byte falls on a 1 MiB boundary, which ties them to the block size of the reader.
 */
#include "io/csv/csv_reader.h"
#include "io/csv/csv_sniffer.h"
#include "util/error.h"

#include "qt_printers.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace norvessa;

namespace {

using Rows = std::vector<QStringList>;

// Copies the cells out as strings, so the result no longer depends on the grid. The cell count is
// asked for each row, so uneven records stay uneven and a record without fields becomes an empty
// list.
Rows rows_of(const CellGrid &grid)
{
    Rows rows;
    for (qsizetype r = 0; r < grid.row_count(); ++r) {
        QStringList row;
        for (qsizetype c = 0; c < grid.cell_count(r); ++c) {
            // Numbers must arrive as text too: "1" is not converted at this stage. EXPECT is
            // needed because the ASSERT macros only work in functions returning void.
            EXPECT_EQ(grid.cell(r, c).kind, CellGrid::Kind::Text);
            row.push_back(grid.view(grid.cell(r, c)).toString());
        }
        rows.push_back(row);
    }
    return rows;
}

Rows parse(const QByteArray &bytes)
{
    return rows_of(parse_csv_bytes(bytes));
}

// The dialect is judged from the sample alone, so whatever lies past the sample length cannot
// change the answer.
CsvDialect detect(const QString &text)
{
    return detect_csv_dialect(csv_sample(text));
}

// A spectral table as vendors export it: `columns` wavelengths, values with many digits.
QString spectral_table(int columns, int rows, QChar delimiter, bool decimal_comma)
{
    // Six fixed decimals give exactly one point per number, so with decimal_comma each number
    // holds exactly one comma: 908 becomes "908,000000".
    auto number = [&](double v) {
        QString s = QString::number(v, 'f', 6);
        if (decimal_comma)
            s.replace(u'.', u',');
        return s;
    };
    QString text = QStringLiteral("Sample");
    // Spreads the header evenly from 908 to 1676. The step divides by columns - 1, so at least two
    // columns are needed.
    for (int c = 0; c < columns; ++c)
        text += delimiter + number(908.0 + c * 768.0 / (columns - 1));
    text += u'\n';
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral("Basalt-%1").arg(r + 1);
        // Repeatable values from 0.400000 to 0.496000: r = 1, c = 2 gives 33 % 97, so 0.433000.
        // Each is eight characters wide.
        for (int c = 0; c < columns; ++c)
            text += delimiter + number(0.4 + 0.001 * ((r * 7 + c * 13) % 97));
        text += u'\n';
    }
    return text;
}

TEST(CsvSniffer, DetectsTheDelimiter)
{
    struct Case
    {
        const char *name;
        QString text;
        CsvDialect expected;
    };
    // Expected values are delimiter, quote and whether blanks after the delimiter are skipped; a
    // blank after only some commas leaves that flag false. Uneven field counts (3, 1, 2) can still
    // yield the tab. With no delimiter to find, the answer is comma and double quote, even where
    // single quotes occur, as in "undecided".
    const Case cases[] = {
        { "comma", "Sample,1342,1364\nA-1,0.1,0.2\nA-2,0.3,0.4\n", { u',', u'"', false } },
        { "tab", "Sample\t1342\t1364\nA-1\t0.1\t0.2\n", { u'\t', u'"', false } },
        { "semicolon", "Sample;1342;1364\nA-1;0.1;0.2\n", { u';', u'"', false } },
        { "blank after comma", "Sample, 1342, 1364\nA-1, 0.1, 0.2\n", { u',', u'"', true } },
        { "blank after some commas", "Sample, 1342,1364\nA-1, 0.1,0.2\n", { u',', u'"', false } },
        { "quoted names", "\"Sample\";1342;1364\n\"A-1\";0,1;0,2\n\"A-2\";0,3;0,4\n",
            { u';', u'"', false } },
        { "single-quoted names", "'Sample'\t1342\t1364\n'A-1'\t0.1\t0.2\n",
            { u'\t', u'\'', false } },
        { "quoted decimal commas", "Sample,1342,1364\nA-1,\"0,1\",\"0,2\"\n",
            { u',', u'"', false } },
        { "quoted, blank before", "Sample; \"1342\"; \"1364\"\nA; \"0,1\"; \"0,2\"\n",
            { u';', u'"', true } },
        { "one column", "Sample\nA-1\nA-2\n", { u',', u'"', false } },
        { "irregular tabs", "a\tb\tc\nd\ne\tf\n", { u'\t', u'"', false } },
        { "quoted, no candidate", "'a b' c;1\n'd e' f;2\n", { u';', u'\'', false } },
        { "undecided", "'a b' c\n'd e' f\n", { u',', u'"', false } },
        { "crlf", "Sample;1342;1364\r\nA-1;0.1;0.2\r\n", { u';', u'"', false } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(detect(c.text), c.expected) << c.name;
}

TEST(CsvSniffer, SemicolonTablesWithDecimalCommasAreSemicolonSeparated)
{
    // Commas are as regular as semicolons here: every header and value holds one.
    EXPECT_EQ(detect(spectral_table(20, 12, u';', true)).delimiter, u';');
    EXPECT_EQ(detect(spectral_table(20, 12, u'\t', true)).delimiter, u'\t');
    EXPECT_EQ(detect(spectral_table(20, 12, u',', false)).delimiter, u',');
}

TEST(CsvSniffer, LongLinesCutBySampleStillDecide)
{
    for (const QChar delimiter : { QChar(u';'), QChar(u'\t'), QChar(u',') }) {
        // With 125 columns the 4096-character sample holds the header, two full rows and part of a
        // third. With 400 the header alone is longer than the sample, so the delimiter must be
        // found from a single incomplete line.
        for (int columns : { 125, 400 }) {
            const QString text = spectral_table(columns, 30, delimiter, delimiter == u';');
            const CsvSample sample = csv_sample(text);
            // Confirms that the table really was cut; a shorter one would pass without testing the
            // cut.
            ASSERT_EQ(sample.text.size(), CSV_SAMPLE_LENGTH);
            EXPECT_TRUE(sample.cut_inside_line);
            EXPECT_EQ(detect(text).delimiter, delimiter.unicode()) << columns;
        }
    }
}

TEST(CsvSniffer, SampleCountsCharactersAndNormalisesLineEnds)
{
    // CR LF counts as one character: 2048 a, one line feed and 2047 of the b make 4096, so the cut
    // falls among the b.
    const CsvSample crlf
        = csv_sample(QString(2048, u'a') + QStringLiteral("\r\n") + QString(3000, u'b'));
    EXPECT_EQ(crlf.text.size(), 4096);
    EXPECT_EQ(crlf.text[2048], u'\n');
    EXPECT_TRUE(crlf.cut_inside_line);
    // The line end is the 4096th character here, so the sample stops exactly after a full line.
    EXPECT_FALSE(csv_sample(QString(4095, u'a') + QStringLiteral("\r\nb")).cut_inside_line);
    // The sample stops just before the line end. The line is whole all the same, so it does not
    // count as cut.
    EXPECT_FALSE(csv_sample(QString(4096, u'a') + QStringLiteral("\nb")).cut_inside_line);
    EXPECT_FALSE(csv_sample(QStringLiteral("short")).cut_inside_line);
    // A character outside the BMP is one character.
    const CsvSample wide = csv_sample(QString::fromUtf16(u"\U0001F600").repeated(5000));
    // 4096 characters of two UTF-16 units each, hence 8192; cutting by units would halve the
    // sample.
    EXPECT_EQ(wide.text.size(), 8192);
}

TEST(CsvReader, SplitsRecords)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Rows expected;
    };
    // An empty line is a record without fields, whereas ",," is one with three empty fields. CR,
    // LF and CR LF each end a record, and inside quotes each becomes a single line feed. A quote
    // opens a quoted field only at the field's start, so e"f" keeps its quotes, while text after a
    // closing quote is appended. An unclosed quote takes in everything to the end, line ends
    // included.
    const Case cases[] = {
        { "plain", "a,b,c\n1,2,3\n", { { "a", "b", "c" }, { "1", "2", "3" } } },
        { "no final line end", "a,b,c\n1,2,3", { { "a", "b", "c" }, { "1", "2", "3" } } },
        { "mixed line ends", "a,b,c\r\n1,2,3\r4,5,6\n",
            { { "a", "b", "c" }, { "1", "2", "3" }, { "4", "5", "6" } } },
        { "byte-order mark", "\xEF\xBB\xBFSample,1,2\nx,3,4\n",
            { { "Sample", "1", "2" }, { "x", "3", "4" } } },
        { "empty lines", "a,b,c\n\n1,2,3\n\r\n", { { "a", "b", "c" }, {}, { "1", "2", "3" }, {} } },
        { "empty fields", "a,b,c\n,,\n1,,3,\n",
            { { "a", "b", "c" }, { "", "", "" }, { "1", "", "3", "" } } },
        { "quoted", "a,b,c\n\"x,y\",\"say \"\"hi\"\"\",\"\"\n",
            { { "a", "b", "c" }, { "x,y", "say \"hi\"", "" } } },
        { "spanning lines", "a,b,c\n\"two\r\nlines\",\"cr\rin\",3\nz,9,9\n",
            { { "a", "b", "c" }, { "two\nlines", "cr\nin", "3" }, { "z", "9", "9" } } },
        { "text after closing quote", "a,b,c\n\"ab\"cd,e\"f\",g\n",
            { { "a", "b", "c" }, { "abcd", "e\"f\"", "g" } } },
        { "unterminated quote", "a,b,c\n1,\"2,3\n4\n", { { "a", "b", "c" }, { "1", "2,3\n4\n" } } },
        { "utf-8 text", "Probe,1342,1364\nGr\xC3\xBCn-1,\xE2\x88\x92,1\n",
            { { "Probe", "1342", "1364" },
                { QString::fromUtf16(u"Grün-1"), QString::fromUtf16(u"\u2212"), "1" } } },
        { "empty", "", {} },
        { "one line end", "\n", { {} } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.bytes), c.expected) << c.name;
}

TEST(CsvReader, UsesTheDetectedDialect)
{
    EXPECT_EQ(parse("'S'\t'1'\t'2'\n'a\tb'\t'it''s'\t3\n"),
        (Rows { { "S", "1", "2" }, { "a\tb", "it's", "3" } }));
    // Both blanks before the last 0.2 go, not just one.
    EXPECT_EQ(parse("Sample, 1342, 1364\nA-1, 0.1,  0.2\n"),
        (Rows { { "Sample", "1342", "1364" }, { "A-1", "0.1", "0.2" } }));
    EXPECT_EQ(parse("Sample;908,5;914,2\nA-1;0,1;0,2\n"),
        (Rows { { "Sample", "908,5", "914,2" }, { "A-1", "0,1", "0,2" } }));
}

TEST(CsvReader, RefusesTextThatIsNotUtf8)
{
    const QString utf16
        = QStringLiteral("The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read.");
    const QString nul = QStringLiteral("The CSV file holds NUL bytes, so it is not UTF-8 text "
                                       "(UTF-16 perhaps); only UTF-8 CSV files can be read.");
    const QString invalid
        = QStringLiteral("The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read.");
    const QString text = QStringLiteral("Sample,1342,1364\nA-1,0.1,0.2\n");
    QByteArray le("\xFF\xFE", 2);
    // Copies the UTF-16 units as they lie in memory, which matches the FF FE mark on a
    // little-endian host.
    le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray be("\xFE\xFF", 2);
    // The text is plain ASCII, so the high byte is zero and the low byte holds the whole
    // character.
    for (QChar c : text)
        be.append(char(0)).append(char(c.unicode()));
    // Without its mark, the little-endian text has a NUL as every second byte and gets the NUL
    // message instead of the UTF-16 one.
    const std::pair<QByteArray, QString> cases[] = {
        { le, utf16 }, { be, utf16 }, { le.mid(2), nul },
        { "Sample,1\nGr\xFCn,2\n", invalid }, // Latin-1
        { "a,b\n\xC3(,1\n", invalid }, // broken sequence
        { "a,b\n\xC0\xAF,1\n", invalid }, // overlong
        { "a,b\n\xED\xA0\x80,1\n", invalid }, // encoded surrogate
        { "a,b\n1,\xE2\x82", invalid }, // cut at the end
        { "a,b\n1,\xF4\x90\x80\x80\n", invalid }, // beyond U+10FFFF
    };
    for (const auto &[bytes, message] : cases) {
        try {
            parse_csv_bytes(bytes);
            // Reached only if nothing was thrown; without it, accepted bytes would pass unnoticed.
            ADD_FAILURE() << "no error for " << bytes.toHex().toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), message) << bytes.toHex().toStdString();
        }
    }
}

} // namespace

namespace {

// Files are decoded in blocks of 1 MiB: characters cut by a block boundary must survive, and
// a sequence cut by the end of the file must not.
TEST(CsvReader, DecodesAcrossBlockBoundaries)
{
    QTemporaryDir dir;
    const qsizetype block = qsizetype(1) << 20;
    // The four-byte character starts at block - 4 + shift: shift 0 ends it exactly on the
    // boundary, and shifts 1 to 3 leave 3, 2 and 1 of its bytes in the first block.
    for (qsizetype shift : { 0, 1, 2, 3 }) {
        QByteArray bytes = "Sample,1342,1512\n";
        bytes += QByteArray(block - bytes.size() - 4 + shift, 'x');
        bytes += "\xF0\x9F\x98\x80,1,2\n"; // U+1F600 in four bytes across the boundary
        QFile f(dir.filePath("big.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const Rows rows = rows_of(read_csv_table(f.fileName()));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[1][0].endsWith(QString::fromUtf16(u"x\U0001F600")));
    }
    // With extra 0 the file ends with the first block and the broken sequence lies wholly inside
    // it; with extra 1 its second byte is alone in the next block.
    for (qsizetype extra : { 0, 1 }) {
        QByteArray bytes = QByteArray(block + extra - 2, 'a') + "\xE2\x82"; // cut euro sign
        QFile f(dir.filePath("cut.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_THROW(read_csv_table(f.fileName()), Error);
    }
}

} // namespace

namespace {

Rows stream_rows(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvRecordStream stream(buffer);
    Rows rows;
    CellGrid record;
    // The same grid is filled again by each call and must hold just one row, so its text is copied
    // out before the next call.
    while (stream.next(record)) {
        EXPECT_EQ(record.row_count(), 1);
        rows.push_back(rows_of(record).front());
    }
    return rows;
}

// Large tables are read record by record; the records must be the ones the whole-text split
// gives, also where a record, a quoted line end or a CR LF pair straddles a decoding block.
TEST(CsvRecordStream, GivesTheSameRecordsAsTheWholeText)
{
    const QByteArray small[] = {
        "a,b,c\n1,2,3\n",
        "a,b,c\n1,2,3",
        "a,b,c\r\n1,2,3\r4,5,6\n",
        "\xEF\xBB\xBFS,1,2\nx,3,4\n",
        "a,b,c\n\n1,2,3\n\r\n",
        "a,b,c\n,,\n1,,3,\n",
        "a,b,c\n\"x,y\",\"say \"\"hi\"\"\",\"\"\n",
        "a,b,c\n\"two\r\nlines\",\"cr\rin\",3\n",
        "a,b,c\n\"ab\"cd,e\"f\",g\n",
        "a,b,c\n1,\"2,3\n4\n",
        "",
        "\n",
        "'S'\t'1'\n'a\tb'\t'it''s'\n",
        "S, 1, 2\nA,  3, 4\n",
    };
    for (const QByteArray &bytes : small)
        EXPECT_EQ(stream_rows(bytes), parse(bytes)) << bytes.toStdString();

    const qsizetype block = qsizetype(1) << 20;
    for (const QByteArray &straddle :
        { QByteArray("\"q\"\"uo\r\nted\",1,2\r\n"), QByteArray("x,1,2\r\n") }) {
        // The straddling record starts at block - shift, so shift is the number of its bytes
        // before the boundary. For the quoted record, shift 3 splits the doubled quote, 7 the
        // quoted CR LF and 17 the closing one.
        for (qsizetype shift = 0; shift < straddle.size(); ++shift) {
            QByteArray bytes = "Sample,1342,1512\n";
            // Filler lines are 33 bytes, so stopping within 40 of the target leaves room for 7 to
            // 39 y and a line feed that land exactly on it.
            while (bytes.size() < block - shift - 40)
                bytes += "Basalt-1,0.123456789,0.987654321\n";
            bytes
                += QByteArray(block - shift - bytes.size() - 1, 'y') + "\n" + straddle + "last,3,4";
            const Rows whole = parse(bytes);
            ASSERT_EQ(stream_rows(bytes), whole) << shift;
        }
    }
}

} // namespace
