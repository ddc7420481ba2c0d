// The batch command's --intervals against the independent numpy bootstrap
// (tests/fixtures/analysis/make_intervals_expected.py), read back as a pipeline would.
#include "qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expectations here do not stop the caller, since a function with a return value cannot use
// ASSERT. A file that cannot be opened or parsed yields an empty object, and later lookups in it
// find nothing.
QJsonObject json_file(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs a command to its end, allowing two minutes, and returns its standard output as raw bytes.
// The exit status is compared with expected_status, so a refused command line is tested by passing
// 1. Standard error is shown when the status differs.
QByteArray run(const QString &program, const QStringList &args, int expected_status = 0)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), expected_status) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

const QString AQUAGRAM = QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram");

// The fixture's input as the vendor table the command reads.
QString write_input(const QJsonObject &fixture, const QTemporaryDir &dir)
{
    QByteArray text = "Sample";
    // Seventeen significant digits carry a double through text unchanged, so the command works on
    // the same numbers as the fixture. With fewer digits the 1e-12 comparison in expect_bounds
    // would measure the rounding of this file.
    for (const QJsonValue &wl : fixture["wavelengths"].toArray())
        text += ',' + QByteArray::number(wl.toDouble(), 'g', 17);
    text += '\n';
    const QJsonArray names = fixture["names"].toArray();
    const QJsonArray spectra = fixture["spectra"].toArray();
    for (qsizetype i = 0; i < names.size(); ++i) {
        text += names[i].toString().toUtf8();
        for (const QJsonValue &v : spectra[i].toArray())
            text += ',' + QByteArray::number(v.toDouble(), 'g', 17);
        text += '\n';
    }
    const QString path = dir.filePath(QStringLiteral("input.csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // The local QFile closes on return, which flushes the text to disk before another process
    // opens the path.
    return path;
}

// Compares the twelve lower and upper bounds of one plotted line; the argument called line is a
// label for failure messages. The tolerance is relative above 1 and absolute below: an expected 40
// allows 4e-11, an expected 0.5 allows 1e-12.
void expect_bounds(const QJsonValue &interval, const QJsonObject &expected, const char *line)
{
    const QJsonArray at = interval.toArray();
    // A null or absent interval turns into an empty array and stops here, before any indexing.
    ASSERT_EQ(at.size(), 12) << line;
    for (int k = 0; k < 12; ++k)
        for (const char *bound : { "lower", "upper" }) {
            const double e = expected[bound].toArray()[k].toDouble();
            EXPECT_NEAR(at[k][bound].toDouble(), e, 1e-12 * std::max(1.0, std::abs(e)))
                << line << " " << bound << " " << k;
        }
}

// Follows one set of intervals through JSON, workbook and CSV. JSON and CSV are held to the
// fixture, and the workbook is tied to the JSON of the same run.
TEST(AquagramIntervals, EveryOutputCarriesTheIndependentlyComputedIntervals)
{
    const QJsonObject fixture
        = json_file(QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/intervals_case.json"));
    const QJsonObject first = fixture["cases"].toArray()[0].toObject(); // first overtone, B 200
    const QJsonArray expected = first["lines"].toArray(); // A, B, …, A − W, …, S
    QTemporaryDir dir;
    const QString input = write_input(fixture, dir);
    // Both the A, B, S run and the difference run share these options. The replicate count is that
    // of the chosen fixture case, and the fixed seed makes the resampled bounds repeatable enough
    // to compare digit by digit.
    const QStringList common { input, QStringLiteral("--intervals"), QStringLiteral("--replicates"),
        QStringLiteral("200"), QStringLiteral("--seed"), QStringLiteral("1") };

    // Prepared groups, one of a single scan.
    const QString json = dir.filePath(QStringLiteral("r.json"));
    const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
    // One run writes both files, so the workbook and the JSON can be compared for exact equality
    // further down.
    run(AQUAGRAM,
        common
            + QStringList { "-g", "A", "-g", "B", "-g", "S", "-o", json, "-o", xlsx });
    const QJsonObject result = json_file(json);
    const QJsonArray rows = result["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    expect_bounds(rows[0]["interval"], expected[0].toObject(), "A");
    expect_bounds(rows[1]["interval"], expected[1].toObject(), "B");
    // S has a single scan, so its interval is null and a note gives the reason, while its row is
    // still present.
    EXPECT_TRUE(rows[2]["interval"].isNull());
    EXPECT_EQ(rows[2]["interval_note"].toString(), QStringLiteral("n = 1: no interval"));
    EXPECT_EQ(rows[0]["interval_n"].toInt(), 4);
    EXPECT_EQ(result["intervals"]["replicates"].toInt(), 200);
    EXPECT_EQ(result["intervals"]["level"].toDouble(), 95.0);

    // The workbook as openpyxl reads it: the interval columns and the "Intervals" sheet.
    const QJsonObject book = QJsonDocument::fromJson(
        run(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/read_back.py"),
                QStringLiteral("xlsx"), xlsx }))
                                 .object();
    EXPECT_EQ(book["sheets"].toArray(),
        QJsonArray({ QStringLiteral("Classic-12 Aquagram®"), QStringLiteral("Intervals") }));
    const QJsonArray header = book["cells"].toArray()[0].toArray();
    // One label column plus three columns (value, lower, upper) for each of the three groups: 1 +
    // 3 * 3 = 10. A's bounds are therefore in columns 2 and 3.
    ASSERT_EQ(header.size(), 10);
    EXPECT_EQ(header[2].toArray()[1].toString(), QStringLiteral("A (#0070c0) lower 95 %"));
    EXPECT_EQ(header[3].toArray()[1].toString(), QStringLiteral("A (#0070c0) upper 95 %"));
    const QJsonArray first_row = book["cells"].toArray()[1].toArray();
    // Exact equality is intended: the workbook has to hold the full double, unlike the CSV, which
    // is rounded.
    EXPECT_EQ(first_row[2].toArray()[1].toString().toDouble(),
        rows[0]["interval"].toArray().at(0)["lower"].toDouble());
    // Column 8 is the lower bound of S (1 + 2 * 3 + 1), where the note stands in place of a
    // number.
    EXPECT_EQ(first_row[8].toArray()[1].toString(), QStringLiteral("n = 1: no interval"));
    const QJsonArray about = book["sheet_cells"]["Intervals"].toArray();
    ASSERT_EQ(about.size(), 4);
    // The texts checked in rows 0 and 2 equal the replicate count and the seed passed in common.
    EXPECT_EQ(about[0].toArray()[1].toArray()[1].toString(), QStringLiteral("200"));
    EXPECT_EQ(about[2].toArray()[1].toArray()[1].toString(), QStringLiteral("1"));

    // A difference against a baseline, on standard output as CSV.
    const QString csv = QString::fromUtf8(
        run(AQUAGRAM, common + QStringList { "-g", "A", "-b", "W", "--level", "95" }));
    const QStringList records = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header and twelve coordinates; SkipEmptyParts drops the empty piece after the final line
    // break.
    ASSERT_EQ(records.size(), 13);
    EXPECT_EQ(records[0],
        QStringLiteral("WAMACS,A \u2212 W (#0070c0),A \u2212 W (#0070c0) lower 95 %,"
                       "A \u2212 W (#0070c0) upper 95 %"));
    // Index 4 is the A − W line in the order noted at expected.
    const QJsonObject difference = expected[4].toObject();
    for (int k = 0; k < 12; ++k) {
        const QStringList fields = records[k + 1].split(u',');
        ASSERT_EQ(fields.size(), 4);
        // Ten significant digits, as every CSV value.
        EXPECT_NEAR(fields[2].toDouble(), difference["lower"].toArray()[k].toDouble(), 1e-9);
        // Ten digits leave an error of at most 5e-10 for values below 10, which is why the
        // tolerance is 1e-9 and not the 1e-12 used for the JSON.
        EXPECT_NEAR(fields[3].toDouble(), difference["upper"].toArray()[k].toDouble(), 1e-9);
    }

    // Without --intervals the same run has no interval column.
    const QString plain = QString::fromUtf8(run(AQUAGRAM, { input, "-g", "A", "-b", "W" }));
    EXPECT_EQ(plain.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("WAMACS,A \u2212 W (#0070c0)"));
}

TEST(AquagramIntervals, IntervalOptionsAreCheckedLikeEveryOther)
{
    const QString input = QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.csv");
    // The cases cover an interval option without --intervals, values just outside each range, and
    // a value given to a plain switch. 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit seed can hold.
    const QStringList cases[] = {
        { input, "--level", "95" },
        { input, "--intervals", "--level", "79.9" },
        { input, "--intervals", "--level", "100" },
        { input, "--intervals", "--replicates", "99" },
        { input, "--intervals", "--replicates", "100001" },
        { input, "--intervals", "--seed", "-1" },
        { input, "--intervals", "--seed", "18446744073709551616" },
        { input, "--intervals=yes" },
    };
    for (const QStringList &args : cases) {
        // Names the argument list in a failure, since all cases go through the same call.
        SCOPED_TRACE(args.join(u' ').toStdString());
        run(AQUAGRAM, args, 1);
    }
    // The accepted side of the same limits: level 99.9, 100 replicates and the seed 2^64 - 1 must
    // all run with status 0.
    run(AQUAGRAM, { input, "--intervals", "--level", "99.9", "--replicates", "100", "--seed",
                      "18446744073709551615" });
}

} // namespace
