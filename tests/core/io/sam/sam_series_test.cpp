/*
 * Writes small .sam scans into a temporary folder, opens them as one series and checks the rows,
 * names, metadata, repeat groups, progress reports and error sentences that come back. scan() and
 * scan_with() make the bytes, the fixture's write() puts them below its folder, and
 * load_demo_inputs() or load_sam_folder() reads them. The table test runs each shape of input in a
 * fresh folder; the later tests look closer at row contents, the single file, progress and missing
 * paths.
 */
#include "analysis/repeat_groups.h"
#include "io/input.h"
#include "io/sam/sam_series.h"
#include "util/error.h"

#include "error_of.h"
#include "qt_printers.h"
#include "sam_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace norvessa;

namespace {

struct FileSpec
{
    QString path; // below the case's folder
    // May be empty, either because first_named() fills it in later or because the open must fail
    // without needing the contents.
    QByteArray bytes;
};

// A valid scan named `name` whose absorbance values all equal `level`.
QByteArray scan(const QByteArray &name, double level = 0.25)
{
    SamBuilder b;
    b.name = name;
    // The count has to match the 125 points the builder declares by default; a case that wants
    // another count changes n_processed as well.
    b.absorbance.assign(125, level);
    return b.bytes();
}

// Applies `change` to a default builder. What the change leaves alone keeps the builder's default,
// including the stored name Basalt-1, which is why several cases expect that name for a file
// called A-2.sam.
template <typename Change> QByteArray scan_with(Change change)
{
    SamBuilder b;
    change(b);
    return b.bytes();
}

// Gives 48 scans, Stone1-1 to Stone12-4, each at a level that tells it apart: Stone3-2 holds 3 + 2
// / 10 = 3.2 throughout. The group numbers are not padded, so plain text order would put Stone10
// before Stone2.
std::vector<FileSpec> twelve_by_four()
{
    std::vector<FileSpec> files;
    // Written last group first, so the result's order is the reader's own.
    for (int g = 12; g >= 1; --g)
        for (int r = 4; r >= 1; --r) {
            const QString name = QStringLiteral("Stone%1-%2").arg(g).arg(r);
            files.push_back({ QStringLiteral("run/") + name + QStringLiteral(".sam"),
                scan(name.toLatin1(), g + r / 10.0) });
        }
    return files;
}

// One row of the table test, filled by position. The fields after `error` have defaults, so a case
// that expects a refusal can stop at its sentence.
struct SeriesCase
{
    const char *title;
    std::vector<FileSpec> files;
    // What is opened: these paths in this order, or (when empty) the folder "run".
    QStringList opened;
    // Lowered to 2 or 3 by the cases about the bound, so that a handful of files is enough to pass
    // it.
    qsizetype max_files = SAM_SERIES_LIMIT;
    // The sentence it fails with; the rest is checked only when it opens.
    QString error;
    // Left empty, the names are not compared; the 48-file case does this and leaves the row names
    // to RowsHoldEachFilesScanInSeriesOrder.
    QStringList names = {};
    QString source_name = {};
    // Empty stands both for a missing serial and for one that is present but empty.
    QString serial = {};
    qsizetype file_count = 0; // 0: no series record
    qsizetype ignored = 0;
    // Repeat groups expected from the sample names, compared for each case that opens, a single
    // file included.
    qsizetype groups = 0;
};

class SamSeriesTest : public ::testing::Test
{
protected:
    // The ASSERT returns from this function alone; the calling test goes on after a file that
    // could not be opened.
    void write(const FileSpec &file)
    {
        const QString path = dir_.filePath(file.path);
        // QFile does not create folders, and the cases use nested paths such as
        // run/deeper/A-3.sam.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.bytes);
    }
    // The table test swaps in a new folder for each case; the other tests use the one made with
    // the fixture.
    QTemporaryDir dir_;
};

TEST_F(SamSeriesTest, OpensEveryShapeOfSeries)
{
    // Gives the files whose path ends in `name` a scan that ends at 1650 nm, and leaves the rest
    // as they came. In its case A-3.sam therefore stays empty, yet the sentence must speak of
    // A-2.sam: the fault reported is the first in series order, although A-3.sam is opened first.
    const auto first_named = [](std::vector<FileSpec> files, const char *name) {
        for (FileSpec &f : files)
            if (f.path.endsWith(QLatin1String(name)))
                f.bytes = scan_with([&](SamBuilder &b) {
                    // baseName() drops the folder and the extension, so run/A-2.sam stores the
                    // name A-2.
                    b.name = QFileInfo(f.path).baseName().toLatin1();
                    b.wl_end = 1650.0;
                });
        return files;
    };
    // In the natural-order case 02 and 2 are equal numbers, so the full path decides: a/Basalt-02,
    // a/Basalt-2, b/Basalt-2, then 3, then 10. Ordering ignores letter case but grouping does not,
    // hence four groups: Zero, Basalt, Other and basalt. In the case of a folder's other files,
    // the three ignored are A.ref, A.drk and notes.txt; the hidden file and the subfolder are not
    // counted. The gone files do not exist, so a sentence about the bound shows that the count is
    // checked first.
    const SeriesCase cases[] = {
        { "one file, as it opens alone", { { "run/Basalt-1.sam", scan("Basalt-1") } },
            { "run/Basalt-1.sam" }, SAM_SERIES_LIMIT, {}, { "Basalt-1" }, "Basalt-1.sam",
            "M1-0001234", 0, 0, 1 },
        { "48 files in 12 groups, opened as a folder", twelve_by_four(), {}, SAM_SERIES_LIMIT,
            {}, {}, "run/", "M1-0001234", 48, 0, 12 },
        { "natural order: 2 before 10, letter case aside, ties by full path",
            { { "a/Basalt-10.sam", scan("Basalt-10") }, { "a/Basalt-2.sam", scan("Basalt-2") },
                { "a/basalt-3.sam", scan("basalt-3") }, { "b/Basalt-2.sam", scan("Other-2") },
                { "a/Basalt-02.sam", scan("Zero-2") } },
            { "b/Basalt-2.sam", "a/Basalt-10.sam", "a/basalt-3.sam", "a/Basalt-2.sam",
                "a/Basalt-02.sam" },
            SAM_SERIES_LIMIT, {}, { "Zero-2", "Basalt-2", "Other-2", "basalt-3", "Basalt-10" },
            "5 MicroNIR files", "M1-0001234", 5, 0, 4 },
        { "an empty stored name is the file's name",
            { { "run/Leaf-1.sam", scan("Leaf-1") }, { "run/Leaf-2.sam", scan("") } },
            { "run/Leaf-2.sam", "run/Leaf-1.sam" }, SAM_SERIES_LIMIT, {},
            { "Leaf-1", "Leaf-2" }, "run/", "M1-0001234", 2, 0, 1 },
        { "serials that disagree leave the serial empty",
            { { "run/A-1.sam", scan("A-1") },
                { "run/A-2.sam", scan_with([](SamBuilder &b) { b.serial = "M1-0009999"; }) } },
            { "run/A-1.sam", "run/A-2.sam" }, SAM_SERIES_LIMIT, {}, { "A-1", "Basalt-1" },
            "run/", "", 2, 0, 2 },
        { "a file with another axis is refused by name",
            first_named({ { "run/A-1.sam", scan("A-1") }, { "run/A-2.sam", {} },
                            { "run/A-3.sam", {} } },
                "A-2.sam"),
            { "run/A-3.sam", "run/A-2.sam", "run/A-1.sam" }, SAM_SERIES_LIMIT,
            "A-2.sam has 125 wavelengths from 908 to 1650 nm, but A-1.sam has 125 wavelengths "
            "from 908 to 1676 nm; every file of a series must share one wavelength axis." },
        { "another point count is refused the same way",
            { { "run/A-1.sam", scan("A-1") },
                { "run/A-2.sam", scan_with([](SamBuilder &b) {
                     // Count and values change together, so the file agrees with itself and
                     // differs from A-1.sam in its number of points alone.
                     b.n_processed = 100;
                     b.absorbance.assign(100, 0.5);
                 }) } },
            { "run/A-1.sam", "run/A-2.sam" }, SAM_SERIES_LIMIT,
            "A-2.sam has 100 wavelengths from 908 to 1676 nm, but A-1.sam has 125 wavelengths "
            "from 908 to 1676 nm; every file of a series must share one wavelength axis." },
        { "an axis within a millionth of a nanometre is the same axis",
            { { "run/A-1.sam", scan("A-1") },
                { "run/A-2.sam", scan_with([](SamBuilder &b) { b.wl_end = 1676.0000009; }) } },
            { "run/A-1.sam", "run/A-2.sam" }, SAM_SERIES_LIMIT, {}, { "A-1", "Basalt-1" },
            "run/", "M1-0001234", 2, 0, 2 },
        { "a damaged file among good ones fails the whole open with its own message",
            { { "run/A-1.sam", scan("A-1") },
                { "run/A-2.sam", scan_with([](SamBuilder &b) { b.tag = "ABCD"; }) },
                { "run/A-3.sam", scan_with([](SamBuilder &b) { b.tag = "WXYZ"; }) },
                { "run/A-4.sam", scan("A-4") } },
            {}, SAM_SERIES_LIMIT, "A-2.sam: Invalid format magic: 'ABCD', expected 'MNIR'" },
        { "a value that is not a number names its file",
            { { "run/A-1.sam", scan("A-1") },
                { "run/A-2.sam", scan_with([](SamBuilder &b) { b.absorbance[7] = NAN; }) } },
            {}, SAM_SERIES_LIMIT,
            "A-2.sam: Input contains non-numeric wavelength or spectral values." },
        { "a folder's other files are left out and counted",
            { { "run/A-1.sam", scan("A-1") }, { "run/A-2.SAM", scan("A-2") },
                { "run/A.ref", scan("ref") }, { "run/A.drk", scan("drk") },
                { "run/notes.txt", "notes" }, { "run/.hidden.sam", "not a scan" },
                { "run/deeper/A-3.sam", scan("A-3") } },
            {}, SAM_SERIES_LIMIT, {}, { "A-1", "A-2" }, "run/", "M1-0001234", 2, 3, 1 },
        { "a table among .sam files opens the first file alone",
            { { "run/A-1.sam", scan("A-1") }, { "run/t.csv", "Sample,1300,1600\nx,1,2\n" } },
            { "run/A-1.sam", "run/t.csv" }, SAM_SERIES_LIMIT, {}, { "A-1" }, "A-1.sam",
            "M1-0001234", 0, 0, 1 },
        { "a table first opens alone",
            { { "run/A-1.sam", scan("A-1") }, { "run/t.csv", "Sample,1300,1600\nx,1,2\n" } },
            { "run/t.csv", "run/A-1.sam" }, SAM_SERIES_LIMIT, {}, { "x" }, "t.csv", "", 0, 0,
            1 },
        { "a file past the bound is refused before any is read",
            { { "run/A-1.sam", scan("A-1") } },
            { "run/A-1.sam", "run/gone-2.sam", "run/gone-3.sam", "run/gone-4.sam" }, 3,
            "A series holds at most 3 files; this one has 4." },
        { "a folder past the bound likewise",
            { { "run/A-1.sam", "" }, { "run/A-2.sam", "" }, { "run/A-3.sam", "" } }, {}, 2,
            "A series holds at most 2 files; this one has 3." },
        { "only .sam files make a series",
            { { "run/A-1.sam", scan("A-1") }, { "run/A.ref", scan("ref") } },
            { "run/A-1.sam", "run/A.ref" }, SAM_SERIES_LIMIT,
            "A.ref is not a MicroNIR .sam file; a series opens only .sam files." },
        { "a folder without .sam files", { { "run/A.ref", scan("ref") } }, {},
            SAM_SERIES_LIMIT, "The folder run holds no MicroNIR .sam files." },
    };
    for (const SeriesCase &c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        // The previous case's folder moves into `dir` and is deleted at the end of this pass.
        // Without the swap, files left in run/ would join the next case that opens the folder.
        dir_.swap(dir);
        for (const FileSpec &f : c.files)
            write(f);
        QStringList opened;
        for (const QString &p : c.opened)
            opened.push_back(dir_.filePath(p));
        // The table cannot hold a full path to run, since the temporary folder is not known until
        // now.
        if (opened.isEmpty())
            opened = { dir_.filePath(QStringLiteral("run")) };
        SamSeriesOptions options;
        options.max_files = c.max_files;
        SpectralData data;
        // A throw skips the assignment and leaves `data` empty, so the checks on it have to wait
        // until the error is known.
        const QString error = error_of([&] { data = load_demo_inputs(opened, options); });
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        // An unexpected error ends the whole test here, as there would be no data to check and the
        // later cases would not run either.
        ASSERT_EQ(error, QStringLiteral("(no error)"));
        if (!c.names.isEmpty()) {
            EXPECT_EQ(data.sample_names, c.names);
        }
        EXPECT_EQ(data.t_meta.source_name, c.source_name);
        EXPECT_EQ(data.t_meta.serial.value_or(QString()), c.serial);
        EXPECT_EQ(summarize_demo_repeats(data.sample_names).group_count(), c.groups);
        EXPECT_EQ(data.y_data.rows(), data.sample_names.size());
        // The record must be present exactly when the case expects a file count. A single file has
        // none, even when it came in a list with a table.
        ASSERT_EQ(data.t_meta.series.has_value(), c.file_count > 0);
        if (data.t_meta.series) {
            EXPECT_EQ(data.t_meta.demo_source_type, QStringLiteral("MicroNIR .sam"));
            EXPECT_EQ(data.t_meta.series->file_count, c.file_count);
            EXPECT_EQ(data.t_meta.series->ignored_files, c.ignored);
            EXPECT_EQ(data.x_vars.size(), 125);
            // Names carry three decimals. The case whose second file ends at 1676.0000009 must
            // show 1676.000 as well.
            EXPECT_EQ(data.variable_names.front(), QStringLiteral("908.000"));
            EXPECT_EQ(data.variable_names.back(), QStringLiteral("1676.000"));
        }
    }
}

TEST_F(SamSeriesTest, RowsHoldEachFilesScanInSeriesOrder)
{
    for (const FileSpec &f : twelve_by_four())
        write(f);
    // Calls the folder reader directly, without load_demo_inputs() in between.
    const SpectralData data = load_sam_folder(dir_.filePath(QStringLiteral("run")));
    ASSERT_EQ(data.y_data.rows(), 48);
    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
    ASSERT_EQ(summary.group_count(), 12);
    for (int g = 0; g < 12; ++g) {
        EXPECT_EQ(summary.group_name(g), QStringLiteral("Stone%1").arg(g + 1));
        for (int r = 0; r < 4; ++r) {
            // Four rows to a group: g = 9 and r = 2 give row 38, which must be Stone10-3 at level
            // 10.3. The level is worked out with the same arithmetic as in twelve_by_four(), so
            // exact comparison holds.
            const int row = g * 4 + r;
            EXPECT_EQ(data.sample_names[row], QStringLiteral("Stone%1-%2").arg(g + 1).arg(r + 1));
            // Each scan's level was written as group + repeat / 10.
            EXPECT_EQ(data.y_data(row, 0), (g + 1) + (r + 1) / 10.0);
            // Column 124 is the last of the 125, so a row shorter than the scan or mixed from two
            // files shows here.
            EXPECT_EQ(data.y_data(row, 124), (g + 1) + (r + 1) / 10.0);
        }
    }
}

TEST_F(SamSeriesTest, OneFileOpensExactlyAsAlone)
{
    write({ "Basalt-1.sam", scan_with([](SamBuilder &b) {
               // A ramp from 0.1 to 0.1 + 124 * 0.003 = 0.472 makes each column different; a
               // constant level would hide shifted or reversed columns.
               for (int i = 0; i < 125; ++i)
                   b.absorbance[size_t(i)] = 0.1 + i * 0.003;
           }) });
    const QString path = dir_.filePath(QStringLiteral("Basalt-1.sam"));
    const SpectralData alone = load_demo_input(path);
    const SpectralData door = load_demo_inputs({ path });
    EXPECT_EQ(door.y_data, alone.y_data);
    EXPECT_EQ(door.x_vars, alone.x_vars);
    EXPECT_EQ(door.sample_names, alone.sample_names);
    EXPECT_EQ(door.variable_names, alone.variable_names);
    EXPECT_EQ(door.t_meta.source_name, alone.t_meta.source_name);
    EXPECT_EQ(door.t_meta.serial, alone.t_meta.serial);
    // A list of one path must not become a series of one.
    EXPECT_FALSE(door.t_meta.series.has_value());
}

TEST_F(SamSeriesTest, ReportsProgressOnTheCallingThread)
{
    // All 600 scans store the same name, which a series allows.
    for (int i = 1; i <= 600; ++i)
        write({ QStringLiteral("run/S-%1.sam").arg(i), scan("S") });
    const auto caller = std::this_thread::get_id();
    std::vector<std::pair<qsizetype, qsizetype>> reports;
    bool elsewhere = false;
    SamSeriesOptions options;
    options.progress = [&](qsizetype done, qsizetype total) {
        // Once set, the flag stays set, so a single report from another thread is enough to fail
        // the test.
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        reports.emplace_back(done, total);
    };
    load_sam_folder(dir_.filePath(QStringLiteral("run")), options);
    EXPECT_FALSE(elsewhere);
    // front() and back() need a filled vector, and the start and end reports are distinct.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_pair(qsizetype(0), qsizetype(600)));
    EXPECT_EQ(reports.back(), std::make_pair(qsizetype(600), qsizetype(600)));
    // Equal neighbours pass: the count may stand still between reports but may not go back.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_LE(reports[i - 1].first, reports[i].first);
}

TEST_F(SamSeriesTest, ASeriesOfFilesThatAreNotThereNamesTheFirst)
{
    write({ "run/A-1.sam", scan("A-1") });
    // Both B-1.sam and C-1.sam are missing, so the sentence shows which one is named. A-1.sam
    // exists and must not be blamed.
    const QString message = error_of([&] {
        load_demo_inputs({ dir_.filePath(QStringLiteral("run/A-1.sam")),
            dir_.filePath(QStringLiteral("run/B-1.sam")),
            dir_.filePath(QStringLiteral("run/C-1.sam")) });
    });
    EXPECT_EQ(message, QStringLiteral("The file B-1.sam does not exist."));
    EXPECT_EQ(error_of([&] { load_sam_folder(dir_.filePath(QStringLiteral("nowhere"))); }),
        QStringLiteral("The folder nowhere does not exist."));
}

} // namespace
