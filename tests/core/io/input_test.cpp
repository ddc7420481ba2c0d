/*
 * Drives load_demo_input end to end: a test writes real bytes into a temporary folder, loads them
 * by path and compares either the resulting SpectralData or the exact error text, which error_of
 * hands back as a string. Further tests feed hand-made matrices to validate_demo_spectrum, look up
 * the bundled samples by key, and check that a workbook and its CSV twin give equal tables. The
 * last test builds CSV files of over a mebibyte and requires two ways of reading them to agree.
 * Most messages are compared whole, so rewording one means changing it here too.
 */
#include "io/csv/csv_reader.h"
#include "io/input.h"
#include "io/vendor_table.h"
#include "io/xlsx/xlsx_reader.h"
#include "resources.h"
#include "util/error.h"

#include "error_of.h"
#include "qt_printers.h"
#include "sam_builder.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace norvessa;

namespace {


// GoogleTest builds a fresh fixture for each test, so each has its own folder and equal file names
// in two tests cannot meet. The folder and its files go when dir_ is destroyed.
class InputTest : public ::testing::Test
{
protected:
    // The local QFile closes, and so flushes, on return, so the caller can load the path at once.
    // Opening with WriteOnly empties an existing file, which lets a test reuse one name for many
    // contents, as the cut.sam loop does.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The write happens outside error_of, so only the load can supply the returned message.
    QString load_error(const QString &name, const QByteArray &bytes)
    {
        const QString path = write(name, bytes);
        return error_of([&] { load_demo_input(path); });
    }
    QTemporaryDir dir_;
};

const QString EXTENSION_MESSAGE
    = QStringLiteral("Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files.");

// A CSV whose grid covers the Classic-12 range.
const QByteArray SMALL_CSV = "Sample,1300,1342,1400,1512,1550,Site\n"
                             "Basalt-1,0.1,0.2,0.3,0.4,0.5,north\n"
                             "Basalt-2,0.2,0.3,0.4,0.5,0.6,south\n";

TEST_F(InputTest, AcceptsOnlyItsThreeExtensions)
{
    // Only the last suffix counts, so data.csv.bak is refused, and a bare .csv is a name without
    // an extension.
    for (const char *name : { "data.xls", "data.txt", "data.xlsm", "data", "data.csv.bak", ".csv" })
        EXPECT_EQ(error_of([&] { load_demo_input(dir_.filePath(name)); }), EXTENSION_MESSAGE)
            << name; // refused before the (missing) file is touched
    // The suffix is matched without regard to case, while source_name keeps the spelling on disk.
    const SpectralData upper = load_demo_input(write("DATA.CSV", SMALL_CSV));
    EXPECT_EQ(upper.t_meta.demo_source_type, QStringLiteral("MicroNIR vendor CSV"));
    EXPECT_EQ(upper.t_meta.source_name, QStringLiteral("DATA.CSV"));
    EXPECT_TRUE(DEMO_SUFFIXES.contains(QStringLiteral(".sam")));
}

// The header decides what a column is: numeric headings become wavelengths, and the text heading
// Site becomes a metadata column with one entry per sample. y_data is samples by wavelengths, so
// (1, 4) is Basalt-2 at 1550.
TEST_F(InputTest, ReadsAVendorCsv)
{
    const SpectralData d = load_demo_input(write("table.csv", SMALL_CSV));
    EXPECT_EQ(d.sample_names, (QStringList { "Basalt-1", "Basalt-2" }));
    EXPECT_EQ(d.variable_names, (QStringList { "1300", "1342", "1400", "1512", "1550" }));
    EXPECT_EQ(d.y_data(1, 4), 0.6);
    EXPECT_EQ(d.t_meta.source_name, QStringLiteral("table.csv"));
    EXPECT_FALSE(d.t_meta.serial.has_value());
    ASSERT_TRUE(d.t_meta.metadata.has_value());
    EXPECT_EQ(d.t_meta.metadata->at(0).second, (QStringList { "north", "south" }));

    // Without extra columns the metadata stays unset rather than becoming an empty list, so
    // callers have to test has_value first.
    const SpectralData plain = load_demo_input(write("plain.csv", "S,1342,1512\na,1,2\n"));
    EXPECT_FALSE(plain.t_meta.metadata.has_value());
}

TEST_F(InputTest, ReadsDecimalCommas)
{
    // With semicolons between cells a comma can serve as the decimal mark: 0,5 reads as 0.5. Where
    // the comma also separates cells, as in the second table, the number must be quoted to stay in
    // one cell.
    const SpectralData semicolon
        = load_demo_input(write("semi.csv", "Sample;1342;1512\nA-1;0,5;1,25\nA-2;-0,5;2\n"));
    EXPECT_EQ(semicolon.y_data(0, 0), 0.5);
    EXPECT_EQ(semicolon.y_data(0, 1), 1.25);
    EXPECT_EQ(semicolon.y_data(1, 0), -0.5);
    const SpectralData quoted
        = load_demo_input(write("quoted.csv", "Sample,1342,1512\nA-1,\"0,5\",\"1,25\"\n"));
    EXPECT_EQ(quoted.y_data(0, 0), 0.5);
    EXPECT_EQ(quoted.y_data(0, 1), 1.25);
}

TEST_F(InputTest, NumbersRowsAsRecords)
{
    // The quoted name spans two lines but is one record; the empty line is a record too.
    EXPECT_EQ(load_error("rows.csv", "Sample,1342,1512\n\"A\nB\",1,2\n\nC,x,3\n"),
        QStringLiteral("Non-numeric spectral value at row 4, column 2."));
    // The records are 1 the header, 2 a, 3 and 4 the empty lines, 5 b, 6 the row of bare commas, 7
    // c and 8 d. Wholly blank rows are skipped but still counted, while the empty last cell of d
    // is an error because the rest of its row is filled.
    EXPECT_EQ(load_error("gap.csv", "Sample,1342,1512\na,1,2\n\r\n\nb,1,2\n,,\nc,1,2\nd,1,\n"),
        QStringLiteral("Non-numeric spectral value at row 8, column 3."));
}

TEST_F(InputTest, ReportsTablesWithoutSamples)
{
    // The first message is for tables with fewer than two records; a newline after the header does
    // not start a second one. Once blank records follow, the message changes to the lack of sample
    // rows. The last row has two cells instead of three, holding only spaces, yet counts as blank
    // and not as malformed.
    const std::pair<QByteArray, QString> cases[] = {
        { "", QStringLiteral("Input has insufficient data rows: t.csv") },
        { "Sample,1342,1512", QStringLiteral("Input has insufficient data rows: t.csv") },
        { "Sample,1342,1512\n", QStringLiteral("Input has insufficient data rows: t.csv") },
        { "Sample,1342,1512\n\n\n", QStringLiteral("Input has no sample rows: t.csv") },
        { "Sample,1342,1512\n , \n", QStringLiteral("Input has no sample rows: t.csv") },
    };
    for (const auto &[bytes, message] : cases)
        EXPECT_EQ(load_error("t.csv", bytes), message);
}

TEST_F(InputTest, ReadsAMicroNIRSample)
{
    SamBuilder b;
    const SpectralData d = load_demo_input(write("scan.sam", b.bytes()));
    EXPECT_EQ(d.y_data.rows(), 1);
    EXPECT_EQ(d.y_data.cols(), 125);
    EXPECT_EQ(d.sample_names, QStringList { "Basalt-1" });
    // The labels are the wavelengths rounded to three decimals: 914.1935... becomes 914.194.
    EXPECT_EQ(d.variable_names.first(), QStringLiteral("908.000"));
    EXPECT_EQ(d.variable_names[1], QStringLiteral("914.194"));
    EXPECT_EQ(d.variable_names.last(), QStringLiteral("1676.000"));
    EXPECT_EQ(d.t_meta.demo_source_type, QStringLiteral("MicroNIR .sam"));
    EXPECT_EQ(d.t_meta.source_name, QStringLiteral("scan.sam"));
    EXPECT_EQ(d.t_meta.serial, QStringLiteral("M1-0001234"));
    EXPECT_FALSE(d.t_meta.metadata.has_value());

    // With no name stored in the file, the sample is called after the file without its suffix, in
    // its original case.
    b.name.clear();
    EXPECT_EQ(
        load_demo_input(write("Quartz_2.SAM", b.bytes())).sample_names, QStringList { "Quartz_2" });

    b.absorbance.clear(); // raw counts only: no wavelength axis
    b.n_processed = 0;
    EXPECT_EQ(load_error("raw.sam", b.bytes()),
        QStringLiteral("Input does not cover the Classic 12 WAMACS wavelength range."));
    // parse_micronir_file accepts .ref, but load_demo_input refuses it on the suffix, although the
    // bytes are a valid sample.
    EXPECT_EQ(load_error("scan.ref", SamBuilder().bytes()), EXTENSION_MESSAGE);
}

// Tries each shorter prefix of a valid file, from no bytes to one byte short. A cut must either
// fail with a listed message or give an axis that still reaches 1512, the upper end of the needed
// range. An exception of another type escapes the catch and fails the test.
TEST_F(InputTest, EveryCutOfASampleFileEndsInAMessage)
{
    const QByteArray full = SamBuilder().bytes();
    // The anchors make the pattern cover the whole message, so an unexpected addition fails as
    // well. The 250 is 125 absorbance values plus 125 raw counts.
    const QRegularExpression known(QStringLiteral(
        "^(The MicroNIR file is cut short: it ends inside its header\\.|Invalid format magic: .*|"
        "Insufficient data: \\d+ doubles, expected >= 125|The MicroNIR file cut\\.sam is empty\\.|"
        "The MicroNIR file cut\\.sam is cut short: its header announces 250 values after it, "
        "but the file holds only \\d+\\.|"
        "Input does not cover the Classic 12 WAMACS wavelength range\\.)$"));
    for (qsizetype length = 0; length < full.size(); ++length) {
        const QString path = write("cut.sam", full.left(length));
        try {
            const SpectralData d = load_demo_input(path);
            EXPECT_GE(d.x_vars[d.x_vars.size() - 1], 1512.0) << length;
        } catch (const Error &e) {
            EXPECT_TRUE(known.match(e.message()).hasMatch()) << length << e.what();
        }
    }
}

TEST_F(InputTest, RefusesHostileFiles)
{
    // FF FE marks little-endian UTF-16. size() counts 16-bit units, hence the factor two for
    // bytes. ASCII text in this form is full of zero bytes, so getting this message instead of the
    // one about NUL bytes shows that the mark takes precedence.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QString::fromLatin1(SMALL_CSV);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(load_error("utf16.csv", utf16),
        QStringLiteral("The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read."));
    // The byte FC is ü in Latin-1 but cannot occur in valid UTF-8.
    EXPECT_EQ(load_error("latin1.csv", "Sample,1342,1512\nGr\xFCn-1,1,2\n"),
        QStringLiteral("The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read."));
    EXPECT_EQ(load_error("empty.sam", {}), QStringLiteral("The MicroNIR file empty.sam is empty."));
    // The suffix picks the reader, not the content, so sample bytes named .csv reach the CSV
    // reader and are stopped by their zero bytes.
    EXPECT_EQ(load_error("binary.csv", SamBuilder().bytes()),
        QStringLiteral("The CSV file holds NUL bytes, so it is not UTF-8 text (UTF-16 perhaps); "
                       "only UTF-8 CSV files can be read."));
    for (const char *name : { "folder.csv", "folder.sam", "folder.xlsx" }) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        EXPECT_EQ(error_of([&] { load_demo_input(dir_.filePath(name)); }),
            QString::fromLatin1(name) + QStringLiteral(" is a folder, not a file."));
    }
    EXPECT_EQ(error_of([&] { load_demo_input(dir_.filePath("gone.csv")); }),
        QStringLiteral("The file gone.csv does not exist."));
}

TEST_F(InputTest, RefusesAFileWithoutReadPermission)
{
    // Permission bits do not bind root, so the load runs through as_unprivileged_user.
    // QTemporaryDir makes its folder private to the owner, which is why let_others_traverse has to
    // come first.
    const QString path = write("locked.csv", SMALL_CSV);
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    ASSERT_TRUE(norvessa::testing::let_others_traverse(dir_.path()));
    EXPECT_EQ(norvessa::testing::as_unprivileged_user(
                  [&] { return error_of([&] { load_demo_input(path); }); }),
        QStringLiteral("The file locked.csv could not be opened: Permission denied."));
}

// Fills only the axis and the values; the other fields keep their defaults. x is taken by value
// because Map needs a mutable buffer, and the assignments copy out of it, so the result does not
// depend on x after the return.
SpectralData grid(std::vector<double> x, int rows)
{
    SpectralData d;
    d.x_vars = Eigen::Map<Vector>(x.data(), Eigen::Index(x.size()));
    d.y_data = Matrix::Constant(rows, Eigen::Index(x.size()), 0.5);
    return d;
}

// The checks run in the order shape, finite values, increasing axis, coverage. Several inputs
// break two rules at once to pin that order, so swapping two checks changes the message a user
// sees.
TEST(ValidateDemoSpectrum, ChecksInOrder)
{
    const QString rectangular = QStringLiteral("Input is not a rectangular spectral matrix.");
    const QString finite
        = QStringLiteral("Input contains non-numeric wavelength or spectral values.");
    const QString increasing = QStringLiteral("Input wavelengths must be strictly increasing.");
    const QString coverage
        = QStringLiteral("Input does not cover the Classic 12 WAMACS wavelength range.");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Both limits are inclusive: an axis of exactly 1342 to 1512 passes.
    EXPECT_EQ(error_of([] {
        validate_demo_spectrum(grid({ 1342.0, 1512.0 }, 1));
    }),
        QStringLiteral("(no error)"));
    EXPECT_EQ(error_of([] {
        validate_demo_spectrum(grid({ 900.0, 1342.0, 1700.0 }, 3));
    }),
        QStringLiteral("(no error)"));
    EXPECT_EQ(error_of([] { validate_demo_spectrum(grid({ 1342.5, 1600.0 }, 1)); }), coverage);
    EXPECT_EQ(error_of([] { validate_demo_spectrum(grid({ 1300.0, 1511.9 }, 1)); }), coverage);
    // An empty axis with a matrix of one row and no columns agrees in shape and has no order to
    // break, so it fails only at coverage.
    EXPECT_EQ(error_of([] { validate_demo_spectrum(grid({}, 1)); }), coverage);
    EXPECT_EQ(error_of([] {
        validate_demo_spectrum(grid({ 1300.0, 1400.0, 1400.0, 1600.0 }, 1));
    }),
        increasing);
    // Starting at 1600 this axis also misses 1342, so the message proves that order is checked
    // before coverage.
    EXPECT_EQ(error_of([] { validate_demo_spectrum(grid({ 1600.0, 1300.0 }, 1)); }), increasing);
    // Comparisons with NaN are false, so the finite check has to come before the order check to
    // name the real cause.
    EXPECT_EQ(error_of([&] { validate_demo_spectrum(grid({ 1300.0, nan, 1600.0 }, 1)); }), finite);
    EXPECT_EQ(error_of([] { validate_demo_spectrum(grid({ 1300.0, 1600.0 }, 0)); }), rectangular);
    EXPECT_EQ(error_of([&] {
        SpectralData d = grid({ 1300.0, 1600.0 }, 2);
        d.y_data(1, 1) = -std::numeric_limits<double>::infinity();
        validate_demo_spectrum(d);
    }),
        finite);
    // Three columns face two wavelengths here.
    EXPECT_EQ(error_of([] {
        SpectralData d = grid({ 1300.0, 1600.0 }, 2);
        d.y_data = Matrix::Zero(2, 3);
        d.x_vars[0] = std::numeric_limits<double>::infinity(); // shape is checked first
        validate_demo_spectrum(d);
    }),
        rectangular);
}

TEST(BundledDemos, AreFoundByKey)
{
    for (const auto &[key, file] : BUNDLED_DEMOS) {
        const QString path = bundled_demo_path(QString::fromLatin1(key));
        EXPECT_TRUE(
            path.endsWith(QStringLiteral("/resources/demo-data/") + QString::fromLatin1(file)));
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_EQ(error_of([] { bundled_demo_path(QStringLiteral("demo_3")); }),
        QStringLiteral("Unknown bundled Preview sample: demo_3"));
    EXPECT_TRUE(
        recipe_path().endsWith(QStringLiteral("/resources/demo_preprocessing_recipe.json")));

    // Pointing the root at an empty folder makes the sample missing, while recipe_path still
    // returns a path without requiring the file. Its answer changes from the earlier call, so the
    // root is looked up anew. The variable is process-wide and must be removed before later tests
    // ask for bundled files.
    QTemporaryDir empty_root;
    qputenv("NORVESSA_ROOT", empty_root.path().toUtf8());
    const QString missing = error_of([] { bundled_demo_path(QStringLiteral("demo_2")); });
    EXPECT_TRUE(recipe_path().startsWith(empty_root.path()));
    qunsetenv("NORVESSA_ROOT");
    EXPECT_EQ(missing, QStringLiteral("Bundled Preview sample is unavailable: DEMO_2.xlsx"));
}

// Every name ends in a repeat suffix ("Basalt-1", "Gypsum_3"), each group has 3 to 5 repeats.
void expect_repeat_groups(const SpectralData &d)
{
    // The first group is greedy, so the name splits at its last separator: "A-1-2" would count as
    // repeat 2 of "A-1".
    const QRegularExpression suffix(QStringLiteral("^(.+)[-_](\\d+)$"));
    QMap<QString, int> repeats;
    for (const QString &name : d.sample_names) {
        const auto m = suffix.match(name);
        // ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        ++repeats[m.captured(1)];
    }
    EXPECT_GE(repeats.size(), 10);
    for (int count : repeats)
        EXPECT_TRUE(count >= 3 && count <= 5);
}

TEST(BundledDemos, CsvTwinOfTheFirstWorkbookOpens)
{
    const SpectralData d
        = load_demo_input(QStringLiteral(NORVESSA_FIXTURES_DIR "/demo_1_twin.csv"));
    EXPECT_EQ(d.x_vars.size(), 125);
    EXPECT_EQ(d.x_vars[0], 908.0);
    EXPECT_EQ(d.x_vars[124], 1676.0);
    EXPECT_EQ(d.variable_names[1], QStringLiteral("914.194"));
    expect_repeat_groups(d);
    ASSERT_TRUE(d.t_meta.metadata.has_value());
    EXPECT_EQ(d.t_meta.metadata->at(0).first, QStringLiteral("Site"));
    EXPECT_EQ(d.t_meta.metadata->at(1).first, QStringLiteral("Temperature"));
}

// The workbook reader arrives separately; until then its stub refuses every file.
TEST(BundledDemos, WorkbooksOpenWithRepeatGroups)
{
    const QString first = bundled_demo_path(QStringLiteral("demo_1"));
    for (const char *key : { "demo_1", "demo_2" }) {
        const SpectralData d = load_demo_input(bundled_demo_path(QString::fromLatin1(key)));
        EXPECT_EQ(d.t_meta.demo_source_type, QStringLiteral("MicroNIR vendor XLSX"));
        EXPECT_EQ(d.x_vars.size(), 125);
        expect_repeat_groups(d);
    }
    // The workbook and its CSV twin hold the same table.
    const SpectralData xlsx = load_demo_input(first);
    const SpectralData csv
        = load_demo_input(QStringLiteral(NORVESSA_FIXTURES_DIR "/demo_1_twin.csv"));
    // Equality is exact, so both readers must turn their text into the very same doubles.
    EXPECT_EQ(xlsx.x_vars, csv.x_vars);
    EXPECT_EQ(xlsx.y_data, csv.y_data);
    EXPECT_EQ(xlsx.sample_names, csv.sample_names);
    // Sites match as text; temperatures may differ in form (22 in the sheet, 22.0 in the CSV).
    EXPECT_EQ(xlsx.t_meta.metadata->at(0), csv.t_meta.metadata->at(0));
}

} // namespace

namespace {

// Large CSV tables take a quick path for rows of plain numbers; it must give what the
// cell-by-cell path gives, row for row, message for message.
TEST(CsvInputPaths, QuickRowsMatchTheCellPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.csv");
    // 1 << 20 is 1,048,576 bytes; each file grows at least 5000 bytes beyond that.
    const qsizetype block = qsizetype(1) << 20;
    // Each tail strays from the plain row in its own way: quoting, a blank name, empty lines,
    // padding, a cell too many or too few, a number too large for a double, an underscore, or a
    // lone carriage return. The test does not say which are errors, only that both paths treat
    // them alike.
    const std::vector<QByteArray> tails = {
        "",
        "\"Quoted,name\";1,5;2;3\r\n",
        "   ;1;2;3\n",
        "\n\r\n",
        " spaced ; 1;2;3\n",
        "extra;1;2;3;4\n",
        "x;1;2\n",
        "y;1e400;2;3\n",
        "z;1_0;2;-inf\n",
        "w;0.1;0,2;3e-5\r",
    };
    for (size_t variant = 0; variant < tails.size(); ++variant) {
        QByteArray bytes = "Sample;1342;1400;1512\n";
        int i = 0;
        while (bytes.size() < block + 5000) {
            // For i = 8 the row is Basalt-2, about 0.100008, -8 and 0,25, mixing both decimal
            // marks. Seventeen significant digits identify a double exactly, so a parser that
            // rounds differently is caught.
            bytes += "Basalt-" + QByteArray::number(i % 7 + 1) + ";"
                + QByteArray::number(0.1 + i * 1e-6, 'g', 17) + ";" + QByteArray::number(-i)
                + ";0,25\r\n";
            // The tail goes in after rows 0, 997, 1994 and so on, which puts odd rows among long
            // runs of plain ones. The increment sits in the condition, so it happens for each row.
            if (i++ % 997 == 0)
                bytes += tails[variant];
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // f lives until the end of the loop body, so it must be closed here for the readers to see
        // all bytes.
        f.close();
        // A path that throws leaves its result empty. If both throw, the comparisons below match
        // trivially and the messages carry the test; if only one does, the messages differ.
        QString quick_error, cell_error;
        SpectralData quick, cells;
        try {
            quick = load_vendor_spectral_table(path);
        } catch (const Error &e) {
            quick_error = e.message();
        }
        try {
            // A parsed table is passed on without its path, so the file name is given by hand and
            // must equal the real one for the messages to match.
            cells = parse_vendor_spectral_table(read_csv_table(path), QStringLiteral("mixed.csv"));
        } catch (const Error &e) {
            cell_error = e.message();
        }
        EXPECT_EQ(quick_error, cell_error) << variant;
        EXPECT_EQ(quick.sample_names, cells.sample_names) << variant;
        EXPECT_EQ(quick.y_data, cells.y_data) << variant;
        EXPECT_EQ(quick.x_vars, cells.x_vars) << variant;
    }
}

} // namespace
