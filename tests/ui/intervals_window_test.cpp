// The results page's confidence intervals in the real window, held against the batch command's
// --intervals for the same input, lines and settings.
#include "config/settings.h"
#include "dialogs/settings_dialog.h"
#include "language_test_access.h"
#include "qt_printers.h"
#include "report/result_tables.h"
#include "util/number_format.h"
#include "results_page_access.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace norvessa;
using namespace norvessa::results_test;
using Access = ResultsPageTestAccess;

namespace {

// Adjacent string literals are joined at compile time, so NORVESSA_BIN_DIR has to be defined as a
// quoted string.
const QString AQUAGRAM = QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram");

// A file that cannot be opened records a failure but does not stop the test; the caller then gets
// an empty array. Two unreadable files would compare equal, yet the test still fails through this
// check.
QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The window's intervals settle off the GUI thread.
const IntervalResult *settled_intervals(DemoWindow &w)
{
    // Waiting this way keeps the event loop running, which lets the finished result reach the
    // window; a plain sleep would block it. After 20 seconds a failure is recorded and null is
    // returned, so callers assert on the pointer before using it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.shown_intervals() != nullptr; }, 20000));
    return w.shown_intervals();
}

// Writes to the settings store, not to a window, and the values stay there after the call. Each
// test therefore sets its own values before it builds the window.
void set_interval_settings(int replicates, double level, std::uint64_t seed)
{
    Settings settings;
    settings.set_ci_replicates(replicates);
    settings.set_ci_level(level);
    settings.set_ci_seed(seed);
}

} // namespace

TEST(IntervalsWindow, CheckBoxShowsTheBatchCommandsIntervalsInChartTableAndExports)
{
    // The replicates and the seed are the ones given to the batch command below. The level is not
    // passed there, so the comparison relies on 95 being what the command uses by itself.
    set_interval_settings(200, 95, 3);
    auto w = window_with_demo_rows();
    Access::generate(*w);
    ASSERT_TRUE(results_view(*w).show_intervals_box);
    EXPECT_EQ(results_view(*w).show_intervals_box->text(), QStringLiteral("Show 95 % intervals"));
    EXPECT_FALSE(results_view(*w).show_intervals_box->isChecked());
    // Clicks near the left edge, at half height, where the box itself is drawn. A check box reacts
    // only over its indicator and text, and the middle of a wide one may lie beyond both.
    QTest::mouseClick(results_view(*w).show_intervals_box, Qt::LeftButton, {},
        QPoint(4, results_view(*w).show_intervals_box->height() / 2));
    ASSERT_TRUE(results_view(*w).show_intervals_box->isChecked());
    const IntervalResult *intervals = settled_intervals(*w);
    ASSERT_NE(intervals, nullptr);
    // Compares addresses, not values: chart and window must share one result object.
    EXPECT_EQ(Access::chart(*w)->intervals(), intervals);

    // The batch command over every group of the same workbook, with the same settings.
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("cli.json"));
    const QString cli_csv = dir.filePath(QStringLiteral("cli.csv"));
    // One run writes both files, so the JSON values and the CSV bytes compared below come from the
    // same computation.
    run_program(AQUAGRAM,
        { demo_path("demo_1"), QStringLiteral("--intervals"), QStringLiteral("--replicates"),
            QStringLiteral("200"), QStringLiteral("--seed"), QStringLiteral("3"),
            QStringLiteral("-o"), json, QStringLiteral("-o"), cli_csv });
    const QJsonObject result = QJsonDocument::fromJson(file_bytes(json)).object();
    const QJsonArray rows = result[QStringLiteral("rows")].toArray();
    // Must stop the test on a mismatch, because the row number is used below as an index into the
    // lines.
    ASSERT_EQ(size_t(rows.size()), intervals->lines.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray at = rows[r][QStringLiteral("interval")].toArray();
        ASSERT_EQ(at.size(), 12) << r;
        for (int k = 0; k < 12; ++k) {
            // Exact equality, with no tolerance. It holds only if both programs draw the same
            // random sequence from the seed and the JSON keeps enough digits to read back the same
            // double.
            EXPECT_EQ(intervals->lines[size_t(r)].lower[k], at[k][QStringLiteral("lower")].toDouble());
            EXPECT_EQ(intervals->lines[size_t(r)].upper[k], at[k][QStringLiteral("upper")].toDouble());
        }
    }

    // The overall-mean table gains the overall mean's interval.
    QTableWidget *table = w->overall_mean_dialog->table;
    // The plain table has four columns, as the check after switching the box off shows, so the
    // bounds are columns 4 and 5.
    ASSERT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("Lower 95 %"));
    EXPECT_EQ(table->horizontalHeaderItem(5)->text(), QStringLiteral("Upper 95 %"));
    const QJsonArray overall
        = result[QStringLiteral("intervals")][QStringLiteral("overall_mean")].toArray();
    ASSERT_EQ(overall.size(), 12);
    // The first row's lower bound and the last row's upper bound are checked, which would reveal
    // swapped columns or shifted rows.
    EXPECT_EQ(table->item(0, 4)->text(), format_general(overall[0][QStringLiteral("lower")].toDouble(), 6));
    EXPECT_EQ(table->item(11, 5)->text(), format_general(overall[11][QStringLiteral("upper")].toDouble(), 6));
    // Copied as TSV with the rest.
    EXPECT_TRUE(overall_mean_table_tsv(*table).section(u'\n', 0, 0).endsWith(
        QStringLiteral("\tOverall mean\tLower 95 %\tUpper 95 %")));

    // The hover card names the interval and the scans behind it.
    EXPECT_EQ(chart_hover_interval(Access::chart(*w)->view_state(), { 0, 4 }, english_chart_text),
        QStringLiteral("95 % interval: %1 \u2013 %2 (n = 4)")
            .arg(format_general(intervals->lines[0].lower[4], 3),
                format_general(intervals->lines[0].upper[4], 3)));

    // The CSV export is the batch command's, byte for byte; with the box off it is the plain one.
    const QString window_csv = dir.filePath(QStringLiteral("window.csv"));
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("csv"), window_csv));
    EXPECT_EQ(file_bytes(window_csv), file_bytes(cli_csv));
    results_view(*w).show_intervals_box->setChecked(false);
    // There is no wait here: switching the box off must clear the window, the chart and the extra
    // columns before setChecked() returns. The earlier result pointer is not to be used from this
    // point on.
    EXPECT_EQ(w->shown_intervals(), nullptr);
    EXPECT_EQ(Access::chart(*w)->intervals(), nullptr);
    EXPECT_EQ(table->columnCount(), 4);
    // Writes to the same path again, so the export has to replace the longer file completely.
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("csv"), window_csv));
    EXPECT_EQ(file_bytes(window_csv), result_csv_bytes(*Access::analysis(*w)));
}

TEST(IntervalsWindow, ALaterGenerationReplacesTheComputationUnderWay)
{
    // Many replicates make it likely that the first computation is still running when the second
    // one is started.
    set_interval_settings(2000, 95, 1);
    auto w = window_with_demo_rows();
    Access::generate(*w);
    results_view(*w).show_intervals_box->setChecked(true);
    // Straight away, before the first computation can have ended, two lines only.
    Access::choose_only(*w, { QStringLiteral("Basalt"), QStringLiteral("Granite") });
    Access::generate(*w);
    const IntervalResult *intervals = settled_intervals(*w);
    ASSERT_NE(intervals, nullptr);
    // Two chosen groups give two lines. A result of the first computation, made before the choice
    // was narrowed, would carry the lines of the earlier selection.
    EXPECT_EQ(intervals->lines.size(), 2u);
    EXPECT_EQ(intervals->settings.replicates, 2000);
    // Nothing of the dropped computation arrives later.
    QTest::qWait(300);
    EXPECT_EQ(w->shown_intervals()->lines.size(), 2u);

    // A new input takes the intervals away with the result.
    w->open_input(demo_path("demo_2"));
    EXPECT_EQ(w->shown_intervals(), nullptr);
}

TEST(IntervalsWindow, StatisticsSettingsReachTheStoreAndTheCheckBox)
{
    set_interval_settings(1000, 95, 1);
    auto w = window_with_demo_rows();
    Access::generate(*w);
    LanguageTestAccess::open_settings(*w);
    DemoSettingsDialog *dialog = LanguageTestAccess::settings_dialog(*w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->statistics_heading()->text(), QStringLiteral("Statistics"));
    EXPECT_EQ(dialog->replicates_box()->value(), 1000);
    dialog->level_box()->setValue(90.0);
    dialog->replicates_box()->setValue(500);
    // This is 2^64 - 1, the largest unsigned 64-bit value. It fits neither a signed 64-bit integer
    // nor, exactly, a double, so it shows that the seed passes from text to store without either.
    dialog->seed_field()->setText(QStringLiteral("18446744073709551615"));
    // setText() does not emit editingFinished(), which normally comes from Enter or loss of focus,
    // so the signal is sent by hand.
    Q_EMIT dialog->seed_field()->editingFinished();
    // Created after the edits, so the values below are read through a separate object and not from
    // the dialog.
    const Settings settings;
    EXPECT_EQ(settings.ci_level(), 90.0);
    EXPECT_EQ(settings.ci_replicates(), 500);
    EXPECT_EQ(settings.ci_seed(), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(results_view(*w).show_intervals_box->text(), QStringLiteral("Show 90 % intervals"));

    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_EQ(results_view(*w).show_intervals_box->text(), QStringLiteral("90 % 信頼区間を表示"));
    EXPECT_EQ(dialog->statistics_heading()->text(), QStringLiteral("統計"));
    w->apply_language(QStringLiteral("English"));
    // Puts back the values the test began with, since the store outlives the window and later
    // tests could otherwise start from 90 % and the huge seed.
    set_interval_settings(1000, 95, 1);
}
