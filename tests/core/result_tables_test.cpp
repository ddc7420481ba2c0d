/*
 * Checks the result exports of an analysis: CSV, workbook and JSON, along with the number, name
 * and width helpers beneath them. One sample of ten lines feeds the larger tests; it is written to
 * a temporary folder, then read back as raw bytes or by a Python script that parses it
 * independently and reports in JSON. Expected line names come from the same naming function the
 * writers are tested against, with a few spelled out by hand. Failure cases check the wording of
 * the error and that an existing target keeps its contents.
 */
#include "report/result_tables.h"

#include "analysis/intervals.h"
#include "error_of.h"
#include "io/atomic_write.h"
#include "io/csv/csv_writer.h"
#include "io/xlsx/xlsx_writer.h"
#include "model/wamacs.h"
#include "qt_printers.h"
#include "report/result_json.h"
#include "unprivileged.h"
#include "util/error.h"
#include "util/number_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace norvessa {
namespace {

// openpyxl and numpy come from Debian's python3, which a pyenv python3 on PATH may lack.
QString python()
{
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                 : QStringLiteral("python3");
}

// Runs the script in a child process and parses what it prints. EXPECT is used because ASSERT
// needs a function returning void; after a failure this still returns, usually an empty object, so
// callers check array sizes before they index.
QJsonObject read_back(const QString &kind, const QString &path)
{
    QProcess process;
    process.start(
        python(), { QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/read_back.py"), kind, path });
    EXPECT_TRUE(process.waitForFinished(60000));
    // The script's error output is read only when this check fails, since the streamed message is
    // not evaluated on success.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Opened without text mode, so CR LF pairs arrive exactly as written; the checks on line ends
// depend on that.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Ten lines: tricky names for both formats, and values that need all 17 digits.
DemoAnalysis sample_analysis()
{
    DemoAnalysis analysis;
    // The order matters, because tests refer to these names by position: index 4 holds the control
    // character. Its literal is split after \x01 because the c of "char" is a hex digit and would
    // otherwise be taken into the escape.
    analysis.group_names = {
        "Stone1",
        "Average (A, B)",
        "Say \"hi\"",
        "Two\nlines\r\nhere",
        QString::fromUtf8("Ctl\x01"
                          "char & <tag> _x0041_ \U0001F600"),
        "A very long sample group name that runs past forty-five characters",
        QString::fromUtf8("Stone1 \u2212 Water"),
        "G8",
        "G9",
        "G10",
    };
    const double specials[] = { 0.041666666666666664, 0.000012345678901, 1.0 / 3.0, -1e-300,
        0.12345678901234568, 1e16, 123456.789, 0.1 + 0.2, -2.5, 5e-324 };
    analysis.data.resize(10, 12);
    for (Eigen::Index r = 0; r < 10; ++r)
        for (Eigen::Index c = 0; c < 12; ++c)
            analysis.data(r, c)
                = c == 0 ? specials[r] : specials[(r + c) % 10] * double(c + 1) / 7.0;
    analysis.group_repeat_counts.assign(10, 1);
    // Left at zero on purpose or not, these do not reach the expected tables: the first column
    // there is checked against the target_nm values of CLASSIC_12.
    analysis.coordinates_nm = Vector::Zero(12);
    return analysis;
}

TEST(ResultTables, LineNamesTakeThePaletteColourByLine)
{
    const QStringList names = export_line_names(sample_analysis());
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names[0], QStringLiteral("Stone1 (#0070c0)"));
    EXPECT_EQ(names[1], QStringLiteral("Average (A, B) (#b06f00)"));
    EXPECT_EQ(names[8], QStringLiteral("G9 (#007e86)"));
    // The tenth line has the first line's colour again, as a palette of nine colours that wraps
    // round gives.
    EXPECT_EQ(names[9], QStringLiteral("G10 (#0070c0)"));
}

TEST(ResultTables, ColumnWidthRule)
{
    struct Case
    {
        QStringList texts;
        int width;
    };
    // The width is the longest text plus 2, held between 14 and 45. "WAMACS" gives 8 and is raised
    // to 14; the 19 characters of 0.12345678901234568 give 21; 43 characters reach 45 exactly and
    // 60 are cut to it. No texts at all give the minimum.
    const Case cases[] = {
        { { "WAMACS", "1342" }, 14 },
        { { "0.12345678901234568" }, 21 },
        { { "1.2345678901234567e-05", "x" }, 24 },
        { { QString(43, 'x') }, 45 },
        { { QString(60, 'x') }, 45 },
        { { QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                              "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                              "\U0001F600") },
            15 }, // thirteen characters, not twenty-six UTF-16 units
        { {}, 14 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(xlsx_column_width(c.texts), c.width) << c.texts.join('|').toStdString();
    EXPECT_EQ(
        xlsx_cell_text(XlsxValue(0.12345678901234568)), QStringLiteral("0.12345678901234568"));
    EXPECT_EQ(xlsx_cell_text(XlsxValue(qint64(1342))), QStringLiteral("1342"));
}

TEST(ResultTables, ShortestTextLengthCountsWhatFormatShortestWrites)
{
    // The length is computed separately from the text, so the two must agree where the notation
    // changes. Values on both sides of 1e16 and of 0.0001 are here for that, with signed zero, the
    // extremes of double, NaN and infinity.
    const double values[] = { 0.0, -0.0, 1.0, -2.5, 1342.0, 0.1, 0.0001, 0.00012345, 1.5e-05, 1e-05,
        0.12345678901234568, 1234567890123456.0, 1e16, 1.5e16, -1.2345678901234567e-05, 1e100,
        5e-324, 1.7976931348623157e308, 123456.789, 1e15, 99999999999999.98, std::nan(""),
        -HUGE_VAL };
    for (double v : values)
        EXPECT_EQ(shortest_text_length(v), format_shortest(v).size())
            << format_shortest(v).toStdString();
}

TEST(ResultTables, CsvNumbersAreTheGeneralFormatWithTenDigits)
{
    // Several values sit where rounding to ten digits changes the notation: 9999999999.5 rounds up
    // to 1e+10 and so leaves the fixed form.
    std::vector<double> values = { 0.0, -0.0, 1342.0, 0.000012345678901, 1e-5, 9.9999999995e-5,
        1e10, 9999999999.5, 123456789012.0, 5e-324, 1e308, -1.7976931348623157e308, 0.1 + 0.2,
        std::nan(""), HUGE_VAL, -HUGE_VAL, 2.5e-300, 0.00001234567890149999 };
    // The fixed seed repeats the same values from run to run. With exponents from -320 to 308 the
    // products also reach subnormal numbers, zero and infinity.
    std::mt19937_64 rng(10);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    char buffer[64];
    // general_10 fills the buffer and returns the length, which bounds the text taken from it.
    // ASSERT stops at the first mismatch instead of reporting thousands.
    for (double v : values)
        ASSERT_EQ(QString::fromLatin1(buffer, general_10(v, buffer)), format_general(v, 10)) << v;
}

TEST(ResultTables, CsvReadsBackWithPythonsCsvModule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("result.csv");
    const DemoAnalysis analysis = sample_analysis();
    write_result_csv(analysis, path);

    const QByteArray bytes = file_bytes(path);
    // The file must start with the header itself, with no UTF-8 byte order mark before it.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith("WAMACS,Stone1 (#0070c0),\"Average (A, B) (#b06f00)\",\"Say "
                                 "\"\"hi\"\" (#b4236b)\",\"Two\nlines\r\nhere (#16824f)\","));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 14); // thirteen records and the CR LF inside one name

    const QJsonArray records = read_back("csv", path).value("records").toArray();
    ASSERT_EQ(records.size(), 13);
    const QStringList names = export_line_names(analysis);
    const QJsonArray header = records.at(0).toArray();
    ASSERT_EQ(header.size(), 11);
    EXPECT_EQ(header.at(0).toString(), QStringLiteral("WAMACS"));
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(header.at(i + 1).toString(), names[i]);
    // The table is turned relative to the matrix: each record is one coordinate and each field
    // after the first is one line, so record c + 1, field line + 1 holds data(line, c).
    for (int c = 0; c < 12; ++c) {
        const QJsonArray record = records.at(c + 1).toArray();
        ASSERT_EQ(record.size(), 11);
        EXPECT_EQ(record.at(0).toString(), QString::number(CLASSIC_12[size_t(c)].target_nm));
        for (int line = 0; line < 10; ++line) {
            const double value = analysis.data(line, c);
            const double read = record.at(line + 1).toString().toDouble();
            // Rounding to ten significant digits moves a value by at most 5e-10 of its size. The
            // bound is zero for a zero value, which must therefore read back exactly.
            EXPECT_LE(std::abs(read - value), 5e-10 * std::abs(value))
                << record.at(line + 1).toString().toStdString();
        }
    }
    // Hand-checked texts of the first coordinate.
    const QJsonArray first = records.at(1).toArray();
    // Ten digits hide the tail of 0.1 + 0.2, which becomes 0.3, while 5e-324 shows the digits of
    // the subnormal number actually stored.
    const char *texts[] = { "0.04166666667", "1.23456789e-05", "0.3333333333", "-1e-300",
        "0.123456789", "1e+16", "123456.789", "0.3", "-2.5", "4.940656458e-324" };
    for (int line = 0; line < 10; ++line)
        EXPECT_EQ(first.at(line + 1).toString(), QString::fromLatin1(texts[line]));
}

// A series' workbook names its folder and file count in the document properties; the sheet is
// the same, and a single file's workbook has no properties part.
TEST(ResultTables, XlsxOfASeriesCarriesItsProvenanceInTheDocumentProperties)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("series.xlsx");
    DemoAnalysis analysis = sample_analysis();
    // The characters <, > and & have to be escaped in the XML part and come back unchanged.
    analysis.source_name = QStringLiteral("Run <7> & co/");
    analysis.source_file_count = 35;
    write_result_xlsx(analysis, path);
    const QJsonObject book = read_back("xlsx", path);
    EXPECT_EQ(book.value("title").toString(), QStringLiteral("Run <7> & co/"));
    EXPECT_EQ(book.value("description").toString(), QStringLiteral("35 MicroNIR files"));
    EXPECT_TRUE(book.value("parts").toArray().contains(QStringLiteral("docProps/core.xml")));
    EXPECT_EQ(book.value("cells").toArray().size(), 13);

    const QString single = dir.filePath("single.xlsx");
    write_result_xlsx(sample_analysis(), single);
    // isNull holds for a JSON null but not for a missing key, so an empty object from a failed
    // read back does not pass here.
    EXPECT_TRUE(read_back("xlsx", single).value("title").isNull());
}

TEST(ResultTables, XlsxReadsBackExactlyWithOpenpyxl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("result.xlsx");
    const DemoAnalysis analysis = sample_analysis();
    write_result_xlsx(analysis, path);

    const QJsonObject book = read_back("xlsx", path);
    EXPECT_EQ(book.value("sheets").toArray(),
        QJsonArray({ QString::fromUtf8("Classic-12 Aquagram\u00ae") }));
    // The whole list is compared, in order, so an extra part such as docProps/core.xml would fail
    // for a single file's workbook.
    EXPECT_EQ(book.value("parts").toArray(),
        QJsonArray({ "[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
            "xl/styles.xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml" }));
    const QJsonArray rows = book.value("cells").toArray();
    ASSERT_EQ(rows.size(), 13);
    const QStringList names = export_line_names(analysis);
    const QJsonArray header = rows.at(0).toArray();
    ASSERT_EQ(header.size(), 11);
    // Each cell comes back as a pair of type and text.
    EXPECT_EQ(header.at(0).toArray(), QJsonArray({ "str", "WAMACS" }));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 4)
            continue; // the control character is checked below
        EXPECT_EQ(header.at(i + 1).toArray().at(1).toString(), names[i]) << i;
    }
    // openpyxl does not decode the workbook escape _xHHHH_; it sees the escape text, and the
    // literal _x0041_ in the name is protected so Excel shows it unchanged.
    EXPECT_EQ(header.at(5).toArray().at(1).toString(),
        QString::fromUtf8("Ctl_x0001_char & <tag> _x005F_x0041_ \U0001F600 (#7357a8)"));
    // The types matter as much as the digits: coordinates must read as int, and values as float
    // even when they are whole, like 1e16.
    for (int c = 0; c < 12; ++c) {
        const QJsonArray row = rows.at(c + 1).toArray();
        ASSERT_EQ(row.size(), 11);
        EXPECT_EQ(row.at(0).toArray(),
            QJsonArray({ "int", QString::number(CLASSIC_12[size_t(c)].target_nm) }));
        for (int line = 0; line < 10; ++line)
            EXPECT_EQ(row.at(line + 1).toArray(),
                QJsonArray({ "float", format_shortest(analysis.data(line, c)) }))
                << "coordinate " << c << " line " << line;
    }
    // The 17th digit survives: the reason we write the workbook ourselves.
    EXPECT_EQ(rows.at(1).toArray().at(1).toArray().at(1).toString(),
        QStringLiteral("0.041666666666666664"));
    EXPECT_EQ(
        rows.at(1).toArray().at(2).toArray().at(1).toString(), QStringLiteral("1.2345678901e-05"));

    const QJsonObject widths = book.value("widths").toObject();
    EXPECT_EQ(widths.value("A").toDouble(), 14.0);
    // Every column from the texts openpyxl read (Python's repr for the numbers), except the one
    // whose name openpyxl sees in escaped form; its width counts the name as Excel shows it.
    EXPECT_EQ(widths.value("F").toDouble(), 38.0);
    for (int column = 0; column < 11; ++column) {
        if (column == 5)
            continue;
        qsizetype longest = 0;
        for (const QJsonValue &row : rows) {
            // Counted in code points, because size() of a QString would count an emoji as two.
            QString text = row.toArray().at(column).toArray().at(1).toString();
            longest = std::max(longest, qsizetype(text.toUcs4().size()));
        }
        const double want = double(std::min<qsizetype>(45, std::max<qsizetype>(14, longest + 2)));
        EXPECT_EQ(widths.value(xlsx_column_name(column)).toDouble(), want) << column;
    }
    EXPECT_EQ(widths.size(), 11);
}

TEST(ResultTables, FailedWritesLeaveNothingBehind)
{
    QTemporaryDir dir;
    const DemoAnalysis analysis = sample_analysis();
    const QString missing = dir.filePath("absent/result.csv");
    EXPECT_EQ(error_of([&] { write_result_csv(analysis, missing); }),
        "Could not write " + missing + ": the folder does not exist");
    EXPECT_EQ(error_of([&] { write_result_xlsx(analysis, dir.filePath("absent/r.xlsx")); }),
        "Could not write " + dir.filePath("absent/r.xlsx") + ": the folder does not exist");
    // A folder already bearing the target's name must be reported and left in place, not replaced.
    QDir(dir.path()).mkdir("folder.xlsx");
    EXPECT_EQ(error_of([&] { write_result_xlsx(analysis, dir.filePath("folder.xlsx")); }),
        "Could not write " + dir.filePath("folder.xlsx") + ": a folder of that name is in the way");
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.xlsx")).isDir());

    // A write that fails after the file existed keeps the old file and leaves no temporary one.
    const QString existing = dir.filePath("kept.xlsx");
    {
        // The block ends before the next write so that the file is closed and its contents are on
        // disk by then.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents");
    }
    // The coordinate column comes on top of the lines, so 16384 lines need 16385 columns, one more
    // than fits.
    DemoAnalysis too_wide;
    too_wide.group_names = QStringList(16384, QStringLiteral("L"));
    too_wide.data = Matrix::Zero(16384, 12);
    EXPECT_EQ(error_of([&] { write_result_xlsx(too_wide, existing); }),
        QStringLiteral("A worksheet holds at most 16384 columns."));
    DemoAnalysis broken = analysis;
    broken.data = Matrix::Zero(10, 11);
    // Eleven data columns do not match the twelve coordinates. Only the fact of an error is
    // checked, not its wording.
    EXPECT_NE(error_of([&] { write_result_csv(broken, existing); }), QStringLiteral("(no error)"));
    EXPECT_EQ(file_bytes(existing), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "kept.xlsx" }));

    // A successful write replaces it.
    write_result_xlsx(analysis, existing);
    // A workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(file_bytes(existing).startsWith("PK"));
}

// The JSON is written a row at a time into the document around the rows; read back, Qt writes
// the same tree to the same bytes, so the rows sit where and as that writer puts them.
TEST(ResultTables, JsonIsTheDocumentQtWritesOfTheSameTree)
{
    DemoAnalysis one = sample_analysis();
    // Keeps the first row's values and all columns; the names are cut to one as well, since names
    // and rows must match in number.
    one.data.conservativeResize(1, Eigen::NoChange);
    one.group_names = one.group_names.mid(0, 1);
    // The second name has the word rows between control characters. It must come out as ordinary
    // escaped text and not disturb where the rows are placed.
    one.selected_group_names = { "Stone1", "\u0001rows\u0001" };
    DemoAnalysis ten = sample_analysis();
    ten.source_file_count = 3;
    // A number past 2^53 is whole, and read back it is an integer, which Qt writes without an
    // exponent: the round trip holds below them.
    ten.data = ten.data.unaryExpr([](double v) { return std::abs(v) < 0x1p53 ? v : v / 0x1p20; });
    IntervalResult intervals;
    // 2^60 + 1 needs 61 bits and a double keeps 53, so no double holds this seed exactly.
    intervals.settings.seed = (std::uint64_t(1) << 60) + 1;
    intervals.channels.assign(12, 0);
    for (Eigen::Index r = 0; r < ten.data.rows(); ++r) {
        LineInterval line;
        line.available = r % 3 != 2;
        line.scans = int(r) + 1;
        line.lower = ten.data.row(r).transpose().array() - 0.5;
        line.upper = ten.data.row(r).transpose().array() + 0.5;
        if (r % 2)
            line.significant.assign(12, r % 4 == 1);
        intervals.lines.push_back(line);
    }
    // Must follow the loop, because front() of an empty vector is undefined.
    intervals.overall_mean = intervals.lines.front();
    struct Case
    {
        const DemoAnalysis *analysis;
        const IntervalResult *intervals;
    };
    for (const Case &c :
        { Case { &one, nullptr }, Case { &ten, nullptr }, Case { &ten, &intervals } }) {
        const QByteArray bytes = result_json(*c.analysis, c.intervals);
        QJsonParseError error;
        const QJsonDocument read = QJsonDocument::fromJson(bytes, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        // QJsonObject keeps its keys sorted, so equal bytes require the rows to be written with
        // sorted keys, and with the same indentation and number texts.
        EXPECT_EQ(read.toJson(QJsonDocument::Indented), bytes);
        const QJsonArray rows = read.object().value("rows").toArray();
        ASSERT_EQ(rows.size(), c.analysis->data.rows());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].toObject().value("name").toString(), c.analysis->group_names[r]);
            // Compared for equality, not within a tolerance: the last value of each row must
            // survive the text exactly.
            EXPECT_EQ(rows[r].toObject().value("values").toArray().at(11).toDouble(),
                c.analysis->data(r, 11));
            // The key depends on whether intervals were passed at all, so unavailable lines carry
            // it too.
            EXPECT_EQ(rows[r].toObject().contains("interval_n"), c.intervals != nullptr);
        }
    }
}

// The common causes of a failed write are worded by the program, so that they can be put in
// every language; the files are real, made to fail in the way each case names.
TEST(ResultTables, FailedWritesSayWhyInTheProgramsOwnWords)
{
    QTemporaryDir dir;
    const DemoAnalysis analysis = sample_analysis();
    {
        QFile file(dir.filePath("plain.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString through_file = dir.filePath("plain.txt/result.csv");
    EXPECT_EQ(error_of([&] { write_result_csv(analysis, through_file); }),
        "Could not write " + through_file + ": a part of the path is not a folder");
    // The name exceeds the 255 bytes that common Linux file systems allow.
    const QString long_name = dir.filePath(QString(300, u'n') + ".json");
    EXPECT_EQ(error_of([&] { write_result_json(analysis, long_name); }),
        "Could not write " + long_name + ": the file name is too long");

    // A folder the user may not write to (root may write anywhere, so as an ordinary user).
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    // Read and traverse but no write, for the owner and for others, so the folder can be entered
    // and only creating a file in it fails.
    ASSERT_TRUE(QFile::setPermissions(locked,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    // QTemporaryDir makes its folder for the owner alone; without this the other user would be
    // stopped there and never reach the locked folder.
    ASSERT_TRUE(testing::let_others_traverse(dir.path()));
    const QString target = locked + "/result.csv";
    EXPECT_EQ(testing::as_unprivileged_user(
                  [&] { return error_of([&] { write_result_csv(analysis, target); }); }),
        "Could not write " + target + ": permission to write there was denied");

    // Causes that cannot be made here (a read-only or full drive) by the system's own texts.
    const std::pair<int, const char *> worded[] = {
        { EROFS, "the drive is read-only" },
        { ENOSPC, "there is no space left on the drive" },
        { EISDIR, "a folder of that name is in the way" },
    };
    // The reason is chosen from the system's message text, not from the code, so each code is
    // first turned into that text.
    for (const auto &[code, reason] : worded)
        EXPECT_EQ(write_failure_reason(qt_error_string(code)), QString::fromLatin1(reason));
    // A text with no wording of its own passes through unchanged.
    EXPECT_EQ(write_failure_reason("Device or resource busy"), "Device or resource busy");
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt)
{
    // A comma, a quote, a CR or an LF each cause quoting, and inner quotes are doubled. An empty
    // field stays bare, and the non-ASCII sign is written as UTF-8 without quotes.
    EXPECT_EQ(
        csv_bytes({ { "a", "b,c", "d\"e", "f\rg", "h\ni", "", QString::fromUtf8("\u00ae") } }),
        QByteArray("a,\"b,c\",\"d\"\"e\",\"f\rg\",\"h\ni\",,\xC2\xAE\r\n"));
}

TEST(XlsxWriter, ColumnNamesAndNumberTexts)
{
    EXPECT_EQ(xlsx_column_name(0), QStringLiteral("A"));
    EXPECT_EQ(xlsx_column_name(25), QStringLiteral("Z"));
    EXPECT_EQ(xlsx_column_name(26), QStringLiteral("AA"));
    // There are 26 names of one letter and 676 of two, 702 in all, so index 701 is the last of two
    // letters and 702 starts the third.
    EXPECT_EQ(xlsx_column_name(701), QStringLiteral("ZZ"));
    EXPECT_EQ(xlsx_column_name(702), QStringLiteral("AAA"));
    // The last column a sheet can hold: 24 * 676 + 6 * 26 + 4 is 16384, counted from one.
    EXPECT_EQ(xlsx_column_name(16383), QStringLiteral("XFD"));
    // The .0 is kept so that a whole value still reads back as a float.
    EXPECT_EQ(xlsx_number_text(2.0), QByteArray("2.0"));
    EXPECT_EQ(xlsx_number_text(1e16), QByteArray("1e+16"));
    EXPECT_EQ(xlsx_number_text(0.041666666666666664), QByteArray("0.041666666666666664"));
    // XML parsers turn a raw CR into LF, so it is written as a character reference. \x02 is not
    // allowed in XML 1.0 at all and takes the _xHHHH_ form, while a tab is allowed and stays.
    EXPECT_EQ(xlsx_escape_text(QString::fromUtf8("a&b<c>\r\x02\t")),
        QByteArray("a&amp;b&lt;c&gt;&#13;_x0002_\t"));
}

} // namespace
} // namespace norvessa
