// The batch command, run as a subprocess exactly as a pipeline would call it.
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one finished run of the command leaves for the tests to check, with standard output and
// standard error kept apart so that a test can require either of them to be empty.
struct CliRun
{
    // Stays -1 for a run that did not exit normally. The tests expect only 0, 1 or 2, so a crash
    // cannot pass for a result.
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the command to its end and collects what it printed. The arguments go to the process as a
// list with no shell between, so a path with a space, such as the "Run 7" folder, needs no
// quoting.
CliRun aquagram(const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"));
    p.setArguments(args);
    p.start();
    // Allows two minutes. This is EXPECT and not ASSERT because gtest's ASSERT macros return
    // without a value and so cannot stand in a function that returns one; the same holds for the
    // other helpers here that return something.
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    // QProcess gives a meaningful exit code only after a normal exit, so the status is asked for
    // first.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The build must define NORVESSA_FIXTURES_DIR as a string literal: the compiler joins it to the
// "/" that follows.
QString fixture(const char *name)
{
    return QStringLiteral(NORVESSA_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

// A file that cannot be opened or parsed is recorded as a failure and comes back as an empty
// object. Lookups in that object give empty arrays and zeros, so the caller runs on to its own
// size checks without crashing.
QJsonObject read_json(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << path.toStdString() << ": " << error.errorString().toStdString();
    return document.object();
}

// Expected aquagram of the workbook twin for a range, computed by numpy (make_expected.py).
QJsonObject expected_case(const QString &range)
{
    const QJsonObject expected = read_json(fixture("analysis/workbook_twin_expected.json"));
    for (const QJsonValue &c : expected[QStringLiteral("cases")].toArray())
        if (c[QStringLiteral("range")].toString() == range)
            return c.toObject();
    // Reached when no case carries this range. The empty object makes the caller's "data" array
    // empty, and its comparison of row counts then stops the test.
    ADD_FAILURE() << "no case " << range.toStdString();
    return {};
}

// Compares with a tolerance that is relative for large values and absolute for small ones. An
// expected 1342 allows 1.342e-9 either way; an expected 0.5 or 0 allows 1e-12, since the factor
// never falls below 1.
void expect_close(double actual, double expected, const std::string &where)
{
    const double tolerance = 1e-12 * std::max(1.0, std::abs(expected));
    EXPECT_NEAR(actual, expected, tolerance) << where;
}

// Creates the file or replaces its whole content. The file closes when the function returns, so
// the bytes are on disk before a test starts the command on them.
void write_text(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT leaves this function only; the calling test carries on with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small CSV on a 1 nm grid from 1290 to 1610 nm; `flat` makes the given scan constant.
QByteArray small_table(const QStringList &names, int flat = -1)
{
    QByteArray text = "Sample";
    // The header has 33 wavelength columns: 1290, 1300 and so on up to 1610. The loop that writes
    // the values below must use the same bounds and step, or the rows and the header would differ
    // in length.
    for (int wl = 1290; wl <= 1610; wl += 10)
        text += "," + QByteArray::number(wl);
    text += "\n";
    for (int i = 0; i < names.size(); ++i) {
        text += names[i].toUtf8();
        for (int wl = 1290; wl <= 1610; wl += 10) {
            // The row number shifts both the offset and the phase, so the scans differ in shape as
            // well as in level: row 2 at 1290 nm is 0.302 + 0.1 × sin(14.9), about 0.374. The
            // default `flat` of -1 matches no row.
            const double v = i == flat ? 0.5 : 0.3 + 0.001 * i + std::sin(wl * 0.01 + i) * 0.1;
            // Seventeen significant digits are enough for a double to be read back as exactly the
            // same value.
            text += "," + QByteArray::number(v, 'g', 17);
        }
        text += "\n";
    }
    return text;
}

// Runs the whole path from input file to JSON result for a CSV and an XLSX table and compares it
// with the numpy figures. Between them the cases cover the three ranges.
TEST(AquagramCli, CsvAndXlsxInputsGiveTheIndependentlyComputedAquagram)
{
    struct Case { const char *input; const char *range; };
    const Case cases[] = {
        {"analysis/workbook_twin.csv", "first_overtone"}, // the default range
        {"analysis/workbook_twin.csv", "full"},
        {"analysis/workbook_twin.xlsx", "combination"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.range);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("result.json"));
        QStringList args{fixture(c.input), QStringLiteral("-o"), out};
        // The option is left out for first_overtone, so that case also proves which range the
        // command takes by default.
        if (std::strcmp(c.range, "first_overtone") != 0)
            args << QStringLiteral("--snv-range") << QString::fromLatin1(c.range);
        const CliRun run = aquagram(args);
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());

        const QJsonObject result = read_json(out);
        const QJsonObject expected = expected_case(QString::fromLatin1(c.range))[QStringLiteral("aquagram")].toObject();
        const QJsonArray measured = expected[QStringLiteral("measured_nm")].toArray();
        const QJsonArray coordinates = result[QStringLiteral("coordinates")].toArray();
        // The sizes are asserted, not merely expected, because the loops below index straight into
        // the arrays.
        ASSERT_EQ(coordinates.size(), 12);
        for (int k = 0; k < 12; ++k)
            expect_close(coordinates[k][QStringLiteral("measured_nm")].toDouble(),
                         measured[k].toDouble(), "measured " + std::to_string(k));
        EXPECT_EQ(coordinates[0][QStringLiteral("target_nm")].toInt(), 1342);
        EXPECT_EQ(coordinates[0][QStringLiteral("assignment")].toString(), QStringLiteral("ν1+ν3 free water"));

        const QJsonArray rows = result[QStringLiteral("rows")].toArray();
        const QJsonArray data = expected[QStringLiteral("data")].toArray();
        ASSERT_EQ(rows.size(), data.size());
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray values = rows[r][QStringLiteral("values")].toArray();
            ASSERT_EQ(values.size(), 12);
            for (int k = 0; k < 12; ++k)
                expect_close(values[k].toDouble(), data[r].toArray()[k].toDouble(),
                             "row " + std::to_string(r) + " col " + std::to_string(k));
            EXPECT_EQ(rows[r][QStringLiteral("repeat_count")].toInt(), 4);
        }
        EXPECT_EQ(rows[0][QStringLiteral("name")].toString(), QStringLiteral("Stone1"));
        // The tenth row has the colour that the first column carries in
        // WritesEveryRequestedFormat, so by then the colours have started again from the
        // beginning.
        EXPECT_EQ(rows[9][QStringLiteral("color")].toString(), QStringLiteral("#0070c0"));
        EXPECT_EQ(result[QStringLiteral("source_name")].toString(),
                  QFileInfo(fixture(c.input)).fileName());
        // No -g was given, and every group of the table counts as selected.
        EXPECT_EQ(result[QStringLiteral("selected_group_names")].toArray().size(), 12);
    }
}

// Checks that --baseline subtracts finished aquagram values: each expected number is the
// difference of two rows that numpy computed for the plain aquagram.
TEST(AquagramCli, BaselineRunPlotsEveryCarriedGroupMinusTheBaseline)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("diff.json"));
    const CliRun run = aquagram({fixture("analysis/workbook_twin.csv"), QStringLiteral("-g"),
                              QStringLiteral("Leaf"), QStringLiteral("-g"), QStringLiteral("Stone2"),
                              QStringLiteral("--baseline"), QStringLiteral("Water"),
                              QStringLiteral("-o"), out});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    const QJsonObject expected = expected_case(QStringLiteral("first_overtone"))[QStringLiteral("aquagram")].toObject();
    const QJsonArray data = expected[QStringLiteral("data")].toArray();
    // These names turn a group into its row number in the fixture's data, so they must keep the
    // fixture's row order: Leaf is row 3 and Water row 4.
    const QStringList groups{QStringLiteral("Stone1"), QStringLiteral("Stone2"), QStringLiteral("Stone3"),
                             QStringLiteral("Leaf"), QStringLiteral("Water")};
    const QJsonObject result = read_json(out);
    const QJsonArray rows = result[QStringLiteral("rows")].toArray();
    // Prepared rows keep file order (Stone2 before Leaf); the baseline is not plotted alone.
    ASSERT_EQ(rows.size(), 2);
    const QString names[] = {QStringLiteral("Stone2 − Water"), QStringLiteral("Leaf − Water")};
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rows[r][QStringLiteral("name")].toString(), names[r]);
        // A difference row counts as one repeat, although the groups behind it hold four scans
        // each.
        EXPECT_EQ(rows[r][QStringLiteral("repeat_count")].toInt(), 1);
        // Takes the text before the first space, so "Leaf − Water" gives "Leaf". This works
        // because no group name used here contains a space.
        const QString group = names[r].section(u' ', 0, 0);
        const QJsonArray left = data[groups.indexOf(group)].toArray();
        const QJsonArray right = data[groups.indexOf(QStringLiteral("Water"))].toArray();
        const QJsonArray values = rows[r][QStringLiteral("values")].toArray();
        for (int k = 0; k < 12; ++k)
            expect_close(values[k].toDouble(), left[k].toDouble() - right[k].toDouble(),
                         names[r].toStdString() + " " + std::to_string(k));
    }
    const QJsonArray selected = result[QStringLiteral("selected_group_names")].toArray();
    // Water is counted with Stone2 and Leaf although it was named only by --baseline.
    EXPECT_EQ(selected.size(), 3);
}

// One run takes -o several times and picks each format from the file's extension. The checks are
// light: the start and line count of the CSV, the signature of the workbook, and the size of the
// pictures.
TEST(AquagramCli, WritesEveryRequestedFormat)
{
    QTemporaryDir dir;
    QStringList args{fixture("analysis/workbook_twin.csv")};
    const QStringList names{QStringLiteral("r.csv"), QStringLiteral("r.xlsx"), QStringLiteral("r.json"),
                            QStringLiteral("r.png"), QStringLiteral("r.jpg")};
    for (const QString &n : names)
        args << QStringLiteral("-o") << dir.filePath(n);
    args << QStringLiteral("--size") << QStringLiteral("800x700");
    const CliRun run = aquagram(args);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    QFile csv(dir.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    EXPECT_TRUE(text.startsWith("WAMACS,Stone1 (#0070c0),Stone2 (#b06f00),"));
    // One header line and twelve coordinate lines, the last of them ended by CRLF too.
    EXPECT_EQ(text.count("\r\n"), 13);
    QFile xlsx(dir.filePath(QStringLiteral("r.xlsx")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    // An XLSX workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(xlsx.read(2) == "PK");
    for (const char *picture : {"r.png", "r.jpg"}) {
        // Loading the picture also proves that it decodes: a file Qt cannot read gives a null
        // image of size 0 × 0, which fails the comparison.
        const QImage image(dir.filePath(QString::fromLatin1(picture)));
        EXPECT_EQ(image.size(), QSize(800, 700)) << picture;
    }
}

TEST(AquagramCli, WithoutOutputsTheCsvTableGoesToStandardOutput)
{
    const CliRun run = aquagram({fixture("analysis/workbook_twin.csv"), QStringLiteral("-g"), QStringLiteral("Tea")});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    // The text ends with CRLF, so a plain split would leave an empty piece at the end; skipping it
    // leaves the header and twelve lines.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("WAMACS,Tea (#0070c0)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1342,")));
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("1512,")));
}

// A MicroNIR .sam file laid out byte by byte: 125 absorbance values on 908-1676 nm.
QByteArray sam_file(const QByteArray &name)
{
    QByteArray b;
    // Writes one length byte and then the text, so "MNIR" becomes a byte of 4 and four letters. A
    // text must be short enough for its length to fit that byte.
    auto str = [&](const QByteArray &s) { b += char(s.size()); b += s; };
    // Numbers are copied as they lie in memory, so the file takes the byte order of the machine
    // that runs the test.
    auto u32 = [&](quint32 v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    str("MNIR");
    str("x");
    u32(1); u32(1); u32(0); u32(0); u32(7);
    str(name);
    b += char(0);
    str("SN-42");
    // The last two numbers are the first and last wavelength. The 125 values further down are
    // spread between them and carry no wavelengths of their own.
    f64(25.0); f64(908.0); f64(1676.0);
    const qint64 ticks = 0;
    b.append(reinterpret_cast<const char *>(&ticks), 8);
    b += QByteArray(4, '\0');
    str("Reflectance");
    b += QByteArray(24, '\0');
    // The values rise evenly from 0.2 to 0.324, so the scan itself is not flat: the zeros expected
    // by the test below do not come from a constant input.
    for (int i = 0; i < 125; ++i)
        f64(0.2 + 0.001 * i);
    return b;
}

TEST(AquagramCli, SamFileGivesOneStandardisedRow)
{
    QTemporaryDir dir;
    const QString sam = dir.filePath(QStringLiteral("Quartz-1.sam"));
    write_text(sam, sam_file("Quartz-1"));
    const QString out = dir.filePath(QStringLiteral("q.json"));
    const CliRun run = aquagram({sam, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonObject result = read_json(out);
    EXPECT_EQ(result[QStringLiteral("source_type")].toString(), QStringLiteral("MicroNIR .sam"));
    const QJsonArray rows = result[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 1);
    // The group name is the scan's name without its repeat number: "Quartz-1" belongs to "Quartz".
    EXPECT_EQ(rows[0][QStringLiteral("name")].toString(), QStringLiteral("Quartz"));
    // A single scan standardises to zero at every wavelength.
    for (const QJsonValue &v : rows[0][QStringLiteral("values")].toArray())
        EXPECT_EQ(v.toDouble(), 0.0);
}

// Covers the two kinds of warning one at a time. Both go to standard output after the counts, and
// the run still ends with status 0.
TEST(AquagramCli, ListGroupsPrintsCountsAndTheWindowsWarnings)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("groups.csv"));
    // Leaf has three scans like the other groups, so its count gives no cause for a warning. Its
    // labels are 1, 1 and 3, which is why the message names a duplicate 1 and a missing 2.
    write_text(csv, small_table({QStringLiteral("Stone1-1"), QStringLiteral("Stone1-2"), QStringLiteral("Stone1-3"),
                                 QStringLiteral("Stone2-1"), QStringLiteral("Stone2-2"), QStringLiteral("Stone2-3"),
                                 QStringLiteral("Leaf-1"), QStringLiteral("Leaf-1"), QStringLiteral("Leaf-3")}));
    const CliRun run = aquagram({QStringLiteral("--list-groups"), csv});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Stone1\t3\nStone2\t3\nLeaf\t3\n"
                                      "Repeat-label warning: Leaf: duplicate 1; missing 2.\n"));

    // Writes over the same file. Now Leaf's labels 1 and 2 follow on properly but it has one scan
    // fewer, so only the count is reported. The expected 3 is the count shared by the other two
    // groups.
    write_text(csv, small_table({QStringLiteral("Stone1-1"), QStringLiteral("Stone1-2"), QStringLiteral("Stone1-3"),
                                 QStringLiteral("Stone2-1"), QStringLiteral("Stone2-2"), QStringLiteral("Stone2-3"),
                                 QStringLiteral("Leaf-1"), QStringLiteral("Leaf-2")}));
    const CliRun counts = aquagram({QStringLiteral("--list-groups"), csv});
    ASSERT_EQ(counts.exit_code, 0);
    EXPECT_EQ(counts.out, QStringLiteral("Stone1\t3\nStone2\t3\nLeaf\t2\n"
                                         "Repeat-count warning: expected 3; review Leaf (2).\n"));
}

// Status 2 stands for a command line that was understood but could not be carried out; status 1,
// in the next test, stands for one that was not.
TEST(AquagramCli, ProblemsWithTheInputEndTheRunWithOneLineAndStatus2)
{
    QTemporaryDir dir;
    const QString flat = dir.filePath(QStringLiteral("flat.csv"));
    // Index 2 makes B-1 the constant scan, so the fault lies in group B and group A stays usable.
    write_text(flat, small_table({QStringLiteral("A-1"), QStringLiteral("A-2"), QStringLiteral("B-1"),
                                  QStringLiteral("B-2")}, 2));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    write_text(notes, "hello");
    struct Case { QStringList args; QString message; };
    // Several cases use the flat table on purpose. The one with the range "overtone" selects B as
    // well, yet the message is about the range, so the range name is checked before the scans are
    // standardised.
    const Case cases[] = {
        {{dir.filePath(QStringLiteral("missing.csv"))}, QString()}, // the reader's own sentence
        {{notes}, QStringLiteral("Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files.")},
        {{flat}, QStringLiteral("B contains a scan with no variation across the selected SNV range, so "
                                "it cannot be normalised. Deselect that group or choose a different range.")},
        {{flat, QStringLiteral("-g"), QStringLiteral("C"), QStringLiteral("-g"), QStringLiteral("A")},
         QStringLiteral("Unknown sample group selection: C")},
        {{flat, QStringLiteral("-r"), QStringLiteral("overtone")}, QStringLiteral("Unknown SNV range: overtone")},
        {{flat, QStringLiteral("-g"), QStringLiteral("A"), QStringLiteral("--recipe"), notes},
         QStringLiteral("The preprocessing recipe is missing or invalid: ") + notes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = aquagram(c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.out.isEmpty());
        ASSERT_TRUE(run.err.endsWith(u'\n'));
        // Exactly one line break, at the end, so that a pipeline can log the message as a single
        // line.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        // An empty expected message means that the wording is left open, and only a sentence of
        // some length is required.
        if (!c.message.isEmpty())
            EXPECT_EQ(run.err.trimmed(), c.message);
        else
            EXPECT_GT(run.err.trimmed().size(), 10);
    }
    // The flat scan belongs to B: carrying A alone works.
    EXPECT_EQ(aquagram({flat, QStringLiteral("-g"), QStringLiteral("A")}).exit_code, 0);
}

// Each case must give the message and the usage text on standard error with status 1. The empty
// list in the middle is the command run with no arguments at all.
TEST(AquagramCli, CommandLineMistakesAreUsageErrors)
{
    const QString csv = fixture("analysis/workbook_twin.csv");
    const QStringList cases[] = {
        {csv, QStringLiteral("--frobnicate")},
        {csv, QStringLiteral("-g")},
        {},
        {csv, csv},
        {csv, QStringLiteral("-o"), QStringLiteral("/tmp/result.txt")},
        {csv, QStringLiteral("--size"), QStringLiteral("big")},
        {csv, QStringLiteral("--spectra"), QStringLiteral("/tmp/spectra.txt")},
        {csv, QStringLiteral("-o"), QStringLiteral("/tmp/same.csv"), QStringLiteral("--spectra"),
            QStringLiteral("/tmp/same.csv")},
        {csv, QStringLiteral("--spectra"), QStringLiteral("/tmp/s.csv"),
            QStringLiteral("--spectra-stage"), QStringLiteral("absorbance")},
        {csv, QStringLiteral("--spectra-stage"), QStringLiteral("raw")},
        {csv, QStringLiteral("--spectra-scans"), QStringLiteral("/tmp/scans.txt")},
        {csv, QStringLiteral("--spectra"), QStringLiteral("/tmp/s.csv"),
            QStringLiteral("--spectra-scans"), QStringLiteral("/tmp/s.csv")},
        {csv, QStringLiteral("--intervals"), QStringLiteral("--spectra"), QStringLiteral("/tmp/s.csv"),
            QStringLiteral("--spectra-stage=snv")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = aquagram(args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("norvessa-aquagram: ")));
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: norvessa-aquagram")));
    }
    // Help that was asked for is a result: it goes to standard output with status 0, while the
    // usage text after a mistake goes to standard error.
    const CliRun help = aquagram({QStringLiteral("--help")});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: norvessa-aquagram")));
    const CliRun version = aquagram({QStringLiteral("--version")});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, QStringLiteral("norvessa-aquagram 1.02p\n"));
}

// The numpy-made series (make_series_expected.py): a folder of 35 .sam files and its route.
QString series_folder()
{
    return fixture("analysis/Run 7");
}

// Checks the series three ways: its numbers against numpy, its independence from the way the files
// are named, and its group counts.
TEST(AquagramCli, AFolderOrItsFilesOpenAsOneSeries)
{
    const QJsonObject expected = read_json(fixture("analysis/series_expected.json"));
    // The run below names no range, so the case used must be the default one; the next line guards
    // against a fixture whose cases were put in another order.
    const QJsonObject overtone = expected[QStringLiteral("cases")][0].toObject();
    ASSERT_EQ(overtone[QStringLiteral("range")].toString(), QStringLiteral("first_overtone"));
    QTemporaryDir dir;
    const QString from_folder = dir.filePath(QStringLiteral("folder.json"));
    const CliRun run = aquagram({series_folder(), QStringLiteral("-o"), from_folder});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    // Standard error is a pipe here: no progress line.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QJsonObject result = read_json(from_folder);
    EXPECT_EQ(result[QStringLiteral("source_name")].toString(), QStringLiteral("Run 7/"));
    EXPECT_EQ(result[QStringLiteral("source_type")].toString(), QStringLiteral("MicroNIR .sam"));
    EXPECT_EQ(result[QStringLiteral("file_count")].toInt(), 35);
    const QJsonArray rows = result[QStringLiteral("rows")].toArray();
    const QJsonArray data = overtone[QStringLiteral("aquagram")][QStringLiteral("data")].toArray();
    ASSERT_EQ(rows.size(), 7);
    ASSERT_EQ(data.size(), 7);
    for (int r = 0; r < rows.size(); ++r)
        for (int k = 0; k < 12; ++k)
            expect_close(rows[r][QStringLiteral("values")][k].toDouble(),
                data[r].toArray()[k].toDouble(), "row " + std::to_string(r) + " col " + std::to_string(k));
    // Row 3 is Milk, the one group with 11 scans. The other six have 4 each, and 6 × 4 + 11 gives
    // the 35 files counted above.
    EXPECT_EQ(rows[3][QStringLiteral("repeat_count")].toInt(), 11);

    // The same files named one by one, in any order, are the same series.
    QStringList files = QDir(series_folder()).entryList({QStringLiteral("*.sam")}, QDir::Files);
    // QDir lists the names in sorted order, so reversing them makes sure that the command receives
    // them in a different one.
    std::reverse(files.begin(), files.end());
    QStringList args;
    for (const QString &name : files)
        args << QDir(series_folder()).filePath(name);
    const QString from_files = dir.filePath(QStringLiteral("files.json"));
    ASSERT_EQ(aquagram(args + QStringList{QStringLiteral("-o"), from_files}).exit_code, 0);
    QFile a(from_folder), b(from_files);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Comparing the bytes covers the whole result, including the source name: it must be "Run 7/"
    // for the single files too.
    EXPECT_EQ(a.readAll(), b.readAll());

    const CliRun groups = aquagram({QStringLiteral("--list-groups"), series_folder()});
    ASSERT_EQ(groups.exit_code, 0);
    EXPECT_EQ(groups.out, QStringLiteral("Basalt\t4\nGranite\t4\nLeaf\t4\nMilk\t11\nQuartz\t4\nTalc\t4\n"
                                         "Water\t4\nRepeat-count warning: expected 4; review Milk (11).\n"));
}

// Two mistakes with different statuses: mixing a table with a scan is wrong use and gives 1, a
// damaged file within a series is bad input and gives 2.
TEST(AquagramCli, ATableWithOtherInputsIsAUsageErrorAndABadSeriesFileEndsTheRun)
{
    const QString sam = QDir(series_folder()).filePath(QStringLiteral("Basalt-1.sam"));
    const CliRun mixed = aquagram({sam, fixture("analysis/workbook_twin.csv")});
    EXPECT_EQ(mixed.exit_code, 1);
    EXPECT_TRUE(mixed.err.startsWith(QStringLiteral("norvessa-aquagram: ") + fixture("analysis/workbook_twin.csv")
                                     + QStringLiteral(" is a table, which opens alone: give it without other inputs\n")))
        << mixed.err.toStdString();

    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("Basalt-2.sam"));
    // The first byte is read as the tag's length, the rest as the tag.
    write_text(damaged, "MNIR but not a scan");
    const CliRun bad = aquagram({sam, damaged});
    EXPECT_EQ(bad.exit_code, 2);
    // The letter M has the code 77, so a tag of 77 bytes is asked for, but only the 18 after it
    // exist and they are what is quoted. The message names the file without its folder.
    EXPECT_EQ(bad.err, QStringLiteral("Basalt-2.sam: Invalid format magic: 'NIR but not a scan', expected 'MNIR'\n"));
}

// On a terminal the command tells how far a series has been read, and leaves the line clean.
TEST(AquagramCli, OnATerminalASeriesShowsItsProgress)
{
    int terminal = -1;
    // QProcess would connect pipes, on which the command shows no progress. forkpty gives the
    // child a terminal of its own as standard input, output and error, and the parent reads both
    // outputs mixed together from `terminal`.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray program = NORVESSA_BIN_DIR "/norvessa-aquagram";
        const QByteArray folder = series_folder().toLocal8Bit();
        // On success execl does not return. Its argument list must end with a null pointer, and
        // the cast gives that the right type for a variadic call.
        execl(program.constData(), program.constData(), "--list-groups", folder.constData(),
            static_cast<char *>(nullptr));
        // Reached only if the program could not be started. _exit leaves at once, without running
        // the exit handlers and buffers copied from the test process, and 127 then fails the
        // status check in the parent.
        _exit(127);
    }
    QByteArray seen;
    char buffer[4096];
    // Reads before waiting: a child that filled the terminal's buffer would block and never exit.
    // The loop also ends on a negative result, because on Linux reading a terminal whose other
    // side has closed gives an error, not an end of file.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        seen.append(buffer, n);
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The count is followed by a return to the start of the line and the sequence that erases to
    // its end, so the next output starts on an empty line. The three bytes before them are an
    // ellipsis in UTF-8.
    EXPECT_TRUE(seen.contains("\rReading 35 of 35 files\xe2\x80\xa6\r\x1b[K")) << seen.toStdString();
    // The check stops before the line end, since a terminal normally turns a line feed into a
    // return and a line feed.
    EXPECT_TRUE(seen.contains("Milk\t11")) << seen.toStdString();
}

// Every file of a folder, hidden ones included, with its bytes.
std::map<QString, QByteArray> folder_files(const QString &path)
{
    // A map can be compared with == in one step, so a snapshot from before a run shows any file
    // added, removed or changed. Subfolders are not listed and need a check of their own.
    std::map<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name :
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        files[name] = f.readAll();
    }
    return files;
}

// A run whose outputs cannot all be written writes none of them: files that were there keep
// their bytes, no new file appears, nothing staged is left behind, wherever the bad one lies.
TEST(AquagramCli, AFailedRunChangesNoFile)
{
    struct Case
    {
        const char *name;
        QStringList outputs; // below the run's folder
    };
    // The bad output comes last, first and in the middle, each time among good ones, so a command
    // that wrote its files one after another would leave a trace in at least one case.
    const Case cases[] = {
        { "the last output's folder is missing",
            { "old.csv", "new.json", "old.xlsx", "no/such/folder/bad.xlsx" } },
        { "the first output's folder is missing", { "no/such/folder/bad.csv", "old.csv", "new.png" } },
        { "an output is a folder", { "old.csv", "taken.json", "new.xlsx" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        write_text(dir.filePath("old.csv"), "earlier result\n");
        write_text(dir.filePath("old.xlsx"), "earlier workbook");
        // A folder that bears the name of a requested output, so that output cannot be put in
        // place.
        ASSERT_TRUE(QDir(dir.path()).mkdir("taken.json"));
        const auto before = folder_files(dir.path());
        QStringList args { fixture("analysis/workbook_twin.csv") };
        for (const QString &output : c.outputs)
            args << QStringLiteral("-o") << dir.filePath(output);
        const CliRun run = aquagram(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("Could not write "))) << run.err.toStdString();
        EXPECT_EQ(folder_files(dir.path()), before);
        // The snapshot holds files only, so the folder is checked separately.
        EXPECT_TRUE(QFileInfo(dir.filePath("taken.json")).isDir());
    }
}

// A run that succeeds replaces what was there as a save would: the result in place, the
// replaced file's permissions kept, a link still a link to the file it names, nothing beside.
TEST(AquagramCli, ASuccessfulRunReplacesItsOutputsInPlace)
{
    QTemporaryDir dir;
    const QString old_csv = dir.filePath("old.csv");
    write_text(old_csv, "earlier result\n");
    // Readable and writable by the owner alone, which differs from what a new file usually gets; a
    // result that lost the old permissions would show.
    ASSERT_TRUE(QFile::setPermissions(old_csv, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    write_text(dir.filePath("real.json"), "{}");
    ASSERT_TRUE(QFile::link(dir.filePath("real.json"), dir.filePath("link.json")));

    // old.csv is named twice, which is accepted when both are plain outputs; the list of names
    // below shows that nothing extra comes of it.
    const CliRun run = aquagram({ fixture("analysis/workbook_twin.csv"), "-o", old_csv, "-o",
        dir.filePath("link.json"), "-o", dir.filePath("new.xlsx"), "-o", old_csv });
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    const auto files = folder_files(dir.path());
    QStringList names;
    for (const auto &[name, bytes] : files)
        names << name;
    // The map keeps its names sorted, so the expected list is in alphabetical order. A staged file
    // left behind would appear here even if hidden.
    EXPECT_EQ(names, (QStringList { "link.json", "new.xlsx", "old.csv", "real.json" }));
    EXPECT_TRUE(files.at("old.csv").startsWith("WAMACS,"))
        << files.at("old.csv").left(40).toStdString();
    // Qt reports the owner's rights twice, as Owner and as User. The mask drops the Owner digit
    // and keeps user, group and others, so this also proves that the last two have no rights.
    EXPECT_EQ(QFileInfo(old_csv).permissions() & 0x0777,
        QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(QFileInfo(dir.filePath("link.json")).isSymLink());
    // Read through the real name, not the link: twelve rows there show that the result went to the
    // link's target in place of the "{}".
    EXPECT_EQ(read_json(dir.filePath("real.json"))[QStringLiteral("rows")].toArray().size(), 12);
    EXPECT_TRUE(files.at("new.xlsx").startsWith("PK"));
}

// The spectra table holds the very lines of the result: at each coordinate's measured
// wavelength its fields are the result CSV's, byte for byte, with --baseline the differences.
TEST(AquagramCli, SpectraTableHoldsTheResultLines)
{
    QTemporaryDir dir;
    const QString result = dir.filePath("result.csv"), spectra = dir.filePath("spectra.csv");
    const CliRun run = aquagram({ fixture("analysis/workbook_twin.csv"), "-g", "Stone2", "-g",
        "Leaf", "--baseline", "Water", "-o", result, "-o", dir.filePath("result.json"),
        "--spectra", spectra });
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Splits a file into its lines. The text must end with CRLF, so the last piece of the split is
    // empty and is removed.
    auto records = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    };
    const QStringList table = records(spectra), aquagram_csv = records(result);
    // One header and one line for each of the 125 wavelengths of the table.
    ASSERT_EQ(table.size(), 1 + 125);
    EXPECT_EQ(table[0],
        QStringLiteral("Wavelength (nm),Stone2 \u2212 Water (#0070c0),Leaf \u2212 Water (#b06f00)"));
    // Only the heading of the first column differs between the two files, so it is cut off before
    // comparing names and colours.
    EXPECT_EQ(table[0].section(u',', 1), aquagram_csv[0].section(u',', 1));
    const QJsonArray coordinates
        = read_json(dir.filePath("result.json"))[QStringLiteral("coordinates")].toArray();
    ASSERT_EQ(coordinates.size(), 12);
    for (int c = 0; c < 12; ++c) {
        const double measured = coordinates[c].toObject()[QStringLiteral("measured_nm")].toDouble();
        // Looks for exact equality of doubles, so the table and the JSON must both write a
        // wavelength with enough digits to be read back as the same number.
        const auto row = std::find_if(table.begin() + 1, table.end(),
            [&](const QString &record) { return record.section(u',', 0, 0).toDouble() == measured; });
        // Stops before the iterator is used when no line has that wavelength.
        ASSERT_NE(row, table.end()) << measured;
        EXPECT_EQ(row->section(u',', 1), aquagram_csv[c + 1].section(u',', 1)) << measured;
    }

    // Without -o only the spectra table is written; standard output stays empty.
    const QString alone = dir.filePath("alone.csv");
    const CliRun only = aquagram({ fixture("analysis/workbook_twin.csv"), "-g", "Stone2", "-g",
        "Leaf", "-b", "Water", "--spectra", alone });
    ASSERT_EQ(only.exit_code, 0) << only.err.toStdString();
    EXPECT_TRUE(only.out.isEmpty());
    // The table must not depend on whether other outputs were asked for, nor on the short -b in
    // place of --baseline.
    EXPECT_EQ(records(alone), table);
}

// The spectra table and the outputs are written together or not at all.
TEST(AquagramCli, SpectraTableIsAllOrNothingWithOutputs)
{
    struct Case
    {
        const char *name;
        const char *output;
        const char *spectra;
    };
    // Each case spoils one side only. In the first the existing old.csv must keep its bytes; in
    // the second new.csv must not appear, though its own folder is there.
    const Case cases[] = {
        { "the spectra table's folder is missing", "old.csv", "no/such/folder/s.csv" },
        { "an output's folder is missing", "no/such/folder/r.csv", "new.csv" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        write_text(dir.filePath("old.csv"), "earlier result\n");
        const auto before = folder_files(dir.path());
        const CliRun run = aquagram({ fixture("analysis/workbook_twin.csv"), "-o",
            dir.filePath(c.output), "--spectra", dir.filePath(c.spectra) });
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("Could not write "))) << run.err.toStdString();
        EXPECT_EQ(folder_files(dir.path()), before);
    }
}

} // namespace
