// The prepared-spectra dialog in the real window: the results page's button, a dialog that
// follows the results, the legend and the language, and its CSV export through the save dialog,
// equal to the batch command's table for the same lines.
#include "results_page_access.h"

#include "config/settings.h"
#include "dialogs/spectra_dialog.h"
#include "qt_printers.h"
#include "save_dialog_answer.h"
#include "report/spectra_table.h"
#include "window/window_stylesheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSet>
#include <QTimer>

using namespace norvessa;
using namespace norvessa::results_test;
using Access = ResultsPageTestAccess;
using norvessa::test::answer_next_save_dialog;
using norvessa::test::file_bytes;

namespace {

// Clicks through a real window, a new one for each test. Except in the theme and text scale test,
// groups are chosen or left as they are, a result is generated, and only then does the results
// page's button open the dialog. The dialog has the window as parent, so a plain pointer to it
// stays good while results, legend, language and input change around it. Export tests arrange the
// save dialog's answer, click, then read the file back from a temporary folder: CSV is compared
// with the batch program's output, PNG with the chart's own picture.
TEST(SpectraDialog, FollowsTheResultsTheLegendAndANewInput)
{
    auto w = window_with_demo_rows();
    SpectraDialog *dialog = w->spectra_dialog;
    QPushButton *button = results_view(*w).view_spectra_button;
    EXPECT_EQ(button->text(), QStringLiteral("View spectra"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("View prepared spectra"));
    EXPECT_EQ(button->parentWidget(), results_view(*w).show_table_button->parentWidget());
    EXPECT_FALSE(button->isEnabled()) << "nothing to show before a result";

    Access::choose_only(*w, { "Basalt", "Quartz", "Gypsum" });
    Access::generate(*w);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Later steps need this: they use the main window's legend, language and input while the
    // dialog stays open.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), w.get());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Prepared spectra"));
    EXPECT_EQ(dialog->stack->currentWidget(), static_cast<QWidget *>(dialog->chart));
    EXPECT_FALSE(dialog->spread_check->isChecked());
    EXPECT_EQ(dialog->spread_check->text(), QStringLiteral("Show spread of scans"));

    // Every plotted line over the whole grid, in its aquagram colour.
    const SpectraChartData &shown = dialog->chart->data();
    // Stops the test here on a wrong count, since the loop below indexes three lines and three
    // colours.
    ASSERT_EQ(shown.lines.size(), 3u);
    // Colours go by plotted position: the first line gets #0070c0 whatever its group, which is why
    // the single difference line in the CSV tests has that colour too.
    const char *colours[] = { "#0070c0", "#b06f00", "#b4236b" };
    for (int line = 0; line < 3; ++line) {
        const PreviewProcessedRow row = Access::row(*w, Access::analysis(*w)->group_names[line]);
        EXPECT_EQ(shown.lines[size_t(line)].name, row.name);
        EXPECT_EQ(shown.lines[size_t(line)].values, row.values);
        EXPECT_EQ(shown.lines[size_t(line)].color, QColor(QLatin1String(colours[line])));
    }
    EXPECT_EQ(shown.wavelengths.size(), shown.lines[0].values.size());
    // Must hold before the next two checks, which read through the optional.
    ASSERT_TRUE(shown.snv_span.has_value());
    EXPECT_GE(shown.snv_span->first, 1298.0);
    EXPECT_LE(shown.snv_span->second, 1601.0);

    // The spread is worked out when first shown: a band per group of several scans.
    dialog->spread_check->click();
    // Checked straight after the click with no waiting, so the spread has to be complete when the
    // click returns, unlike the interval bands, which are awaited in their own test.
    EXPECT_TRUE(dialog->chart->spread_shown());
    for (const SpectraChartLine &line : dialog->chart->data().lines)
        EXPECT_EQ(line.spread.size(), line.values.size()) << line.name.toStdString();
    EXPECT_TRUE(dialog->message->isHidden());

    // A line hidden in the legend is hidden here too.
    Access::legend(*w).at(1)->click();
    EXPECT_FALSE(dialog->chart->is_line_visible(1));
    EXPECT_TRUE(dialog->chart->is_line_visible(0));
    Access::legend(*w).at(1)->click();
    EXPECT_TRUE(dialog->chart->is_line_visible(1));

    // Japanese, then back.
    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("前処理済みスペクトル"));
    EXPECT_EQ(button->text(), QStringLiteral("スペクトルを表示"));
    EXPECT_EQ(dialog->spread_check->text(), QStringLiteral("スキャンのばらつきを表示"));
    w->apply_language(QStringLiteral("English"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Prepared spectra"));

    // A new result replaces the lines; a new input empties the dialog, which stays open.
    Access::choose_only(*w, { "Granite" });
    Access::generate(*w);
    ASSERT_EQ(dialog->chart->data().lines.size(), 1u);
    EXPECT_EQ(dialog->chart->data().lines[0].name, QStringLiteral("Granite"));
    // The box was ticked for the earlier three lines and isn't touched again, so a new result has
    // to work out its own spread, one value per wavelength.
    EXPECT_EQ(dialog->chart->data().lines[0].spread.size(), dialog->chart->data().wavelengths.size())
        << "the band stays on for the new lines";
    w->open_input(demo_path("demo_2"));
    EXPECT_TRUE(dialog->isVisible());
    // The dialog isn't closed on a new input; it turns to its empty page, the chart drops its
    // lines, and both the export and the button that opens it are disabled.
    EXPECT_EQ(dialog->stack->currentWidget(), static_cast<QWidget *>(dialog->empty_label));
    EXPECT_TRUE(dialog->chart->is_empty());
    EXPECT_FALSE(dialog->csv_button->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    dialog->close_button->click();
    EXPECT_FALSE(dialog->isVisible());
}

// The dialog isn't opened here, so theme and text scale have to reach it while it is still hidden.
TEST(SpectraDialog, ThemesAndTextScaleReachTheDialog)
{
    auto w = window_with_demo_rows();
    for (const ThemeName theme : { ThemeName::DARK, ThemeName::AQUA, ThemeName::LIGHT }) {
        w->set_theme(theme);
        QString expected = table_dialog_stylesheet(theme);
        // The dialog shares the table dialog's rules under its own object name, so the name is
        // swapped before comparing; startsWith leaves room for further rules after the shared
        // ones.
        expected.replace(QStringLiteral("demoOverallMeanDialog"), QStringLiteral("demoSpectraDialog"));
        EXPECT_TRUE(w->spectra_dialog->styleSheet().startsWith(expected));
    }
    w->set_font_scale(150);
    EXPECT_EQ(w->spectra_dialog->chart->font_scale(), 150);
    w->set_font_scale(100);
    EXPECT_EQ(w->spectra_dialog->chart->font_scale(), 100);
}

// The same lines from the window's export and from `norvessa-aquagram --spectra`: a difference
// against a baseline, byte for byte.
TEST(SpectraDialog, CsvExportEqualsTheBatchCommandsTable)
{
    auto w = window_with_demo_rows();
    Access::derive(*w, QStringLiteral("subtract"), { "Quartz", "Basalt" });
    // The derived row is found by its name, which has the minus sign U+2212 and not a hyphen; the
    // first operand, Quartz, is the one subtracted from, matching -g and -b below.
    Access::choose_only(*w, { QStringLiteral("Quartz \u2212 Basalt") });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();

    QTemporaryDir dir;
    // Given without a suffix: the file is read back as window.csv, so the export has to add .csv
    // itself.
    const QString chosen = dir.filePath(QStringLiteral("window"));
    QString title;
    // Has to be arranged before the click, because the title and the file are read as soon as the
    // click returns.
    answer_next_save_dialog(chosen, &title);
    w->spectra_dialog->csv_button->click();
    EXPECT_EQ(title, QStringLiteral("Export CSV"));
    const QByteArray window_table = file_bytes(chosen + QStringLiteral(".csv"));

    const QString batch = dir.filePath(QStringLiteral("batch.csv"));
    run_program(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"),
        { QStringLiteral("-g"), QStringLiteral("Quartz"), QStringLiteral("-b"),
            QStringLiteral("Basalt"), QStringLiteral("--spectra"), batch, demo_path("demo_1") });
    EXPECT_EQ(window_table, file_bytes(batch));
    // The bytes e2 88 92 are U+2212 in UTF-8. The header must open the file, with no byte order
    // mark, and end in CRLF; this also rules out two empty files passing as equal.
    EXPECT_TRUE(window_table.startsWith("Wavelength (nm),Quartz \xe2\x88\x92 Basalt (#0070c0)\r\n"))
        << window_table.left(80).toStdString();
}

// The bands at every wavelength, worked out off the GUI thread, and the CSV with their columns:
// the batch command's --intervals --spectra table, byte for byte.
TEST(SpectraDialog, IntervalBandsAndTheirCsvEqualTheBatchCommands)
{
    {
        // Written before the window is made, with the same three numbers the batch command gets
        // below: 200 replicates, level 90, seed 3. Resampled bounds match byte for byte only if
        // all three agree.
        Settings settings;
        settings.set_ci_replicates(200);
        settings.set_ci_level(90);
        settings.set_ci_seed(3);
    }
    auto w = window_with_demo_rows();
    Access::derive(*w, QStringLiteral("subtract"), { "Quartz", "Basalt" });
    Access::choose_only(*w, { QStringLiteral("Quartz \u2212 Basalt") });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    EXPECT_EQ(dialog->intervals_check->text(), QStringLiteral("Show 90 % intervals"));
    // Taken before the box is ticked, as the picture to differ from once the band is drawn.
    const QImage without = dialog->chart->picture(1.0);
    dialog->intervals_check->setChecked(true);
    // Waits up to 20 seconds while events keep running, so the other thread's result can arrive.
    // Exporting sooner could give a table without the interval columns.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->chart->data().lines.at(0).lower.size() > 0; }, 20000));
    EXPECT_NE(dialog->chart->picture(1.0), without) << "the band is drawn";

    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("window.csv"));
    QString title;
    answer_next_save_dialog(chosen, &title);
    dialog->csv_button->click();
    const QString batch = dir.filePath(QStringLiteral("batch.csv"));
    run_program(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"),
        { QStringLiteral("-g"), QStringLiteral("Quartz"), QStringLiteral("-b"),
            QStringLiteral("Basalt"), QStringLiteral("--intervals"), QStringLiteral("--level"),
            QStringLiteral("90"), QStringLiteral("--replicates"), QStringLiteral("200"),
            QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--spectra"), batch,
            demo_path("demo_1") });
    const QByteArray window_table = file_bytes(chosen);
    EXPECT_EQ(window_table, file_bytes(batch));
    // The comma after the lower bound's heading shows that more columns follow it.
    EXPECT_TRUE(window_table.startsWith("Wavelength (nm),Quartz \xe2\x88\x92 Basalt (#0070c0),"
                                        "Quartz \xe2\x88\x92 Basalt (#0070c0) lower 90 %,"))
        << window_table.left(120).toStdString();
    // Writes other values over the three set at the top, once the window's table has been
    // compared.
    Settings settings;
    settings.set_ci_replicates(1000);
    settings.set_ci_level(95);
    settings.set_ci_seed(1);
}

// The PNG is the chart as it stands: its size, its current view.
TEST(SpectraDialog, PngExportIsTheChartAtItsCurrentView)
{
    auto w = window_with_demo_rows();
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraChart *chart = w->spectra_dialog->chart;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->spectra_dialog));
    // Narrows the view to 1400 to 1500, which enables the reset button and makes an export of the
    // full range differ from the chart.
    chart->set_view({ 1400.0, 1500.0 });
    ASSERT_TRUE(w->spectra_dialog->reset_button->isEnabled());

    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("chart.png"));
    QString title;
    answer_next_save_dialog(chosen, &title);
    w->spectra_dialog->png_button->click();
    EXPECT_EQ(title, QStringLiteral("Export PNG"));
    QImage saved(chosen);
    ASSERT_FALSE(saved.isNull());
    // The chart at its view on top, then the legend and the line naming the file and range.
    const qreal ratio = chart->devicePixelRatioF();
    // The reference is drawn at the screen's pixel ratio, and both images are brought to one
    // format because QImage's comparison also takes the format into account.
    const QImage top = chart->picture(ratio).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(saved.width(), top.width());
    // Guarantees more than 20 rows under the chart, so the strip copied below isn't empty.
    ASSERT_GT(saved.height(), top.height() + 20);
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32).copy(0, 0, top.width(), top.height()), top);
    const QImage below = saved.copy(0, top.height(), saved.width(), saved.height() - top.height())
                             .convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < below.height(); ++y)
        for (int x = 0; x < below.width(); ++x)
            colours.insert(below.pixel(x, y));
    // Needs at least one opaque pixel of exactly #0070c0; softened edges blended with the
    // background wouldn't count.
    EXPECT_TRUE(colours.contains(QColor(0x00, 0x70, 0xc0).rgb())) << "the first line's legend entry";
    EXPECT_EQ(w->spectra_dialog->status->text(), QStringLiteral("Saved chart.png"));
    EXPECT_TRUE(w->spectra_dialog->status->isVisible());
    w->spectra_dialog->reset_button->click();
    // Reset returns to the full range and disables its own button again.
    EXPECT_EQ(chart->view(), chart->full_view());
    EXPECT_FALSE(w->spectra_dialog->reset_button->isEnabled());
}

} // namespace
