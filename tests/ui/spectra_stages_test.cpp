// The spectra dialog's stages and scans in the real window: the Raw / SNV / Prepared control,
// the scans behind the groups, and the exports at each stage, equal byte for byte to the batch
// command's tables for the same lines.
#include "results_page_access.h"

#include "dialogs/spectra_dialog.h"
#include "qt_printers.h"
#include "save_dialog_answer.h"
#include "widgets/legend_strip.h"
#include "widgets/segmented_control.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace norvessa;
using namespace norvessa::results_test;
using Access = ResultsPageTestAccess;
using norvessa::test::answer_next_save_dialog;
using norvessa::test::file_bytes;

namespace {

QByteArray exported(QPushButton *button, const QString &path)
{
    answer_next_save_dialog(path);
    button->click();
    return file_bytes(path);
}

QByteArray batch(const QStringList &args)
{
    return run_program(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"), args);
}

void choose_stage(SpectraDialog *dialog, const char *key)
{
    dialog->stage_control->button(QString::fromLatin1(key))->click();
}

const char *const STAGES[] = { "raw", "snv", "prepared" };

// Two differences against basalt: the window's lines and `-g … -b Basalt`'s.
TEST(SpectraStages, EachStagesCsvEqualsTheBatchCommandsAndDerivedRowsHaveNoSpread)
{
    auto w = window_with_demo_rows();
    Access::derive(*w, QStringLiteral("subtract"), { "Quartz", "Basalt" });
    Access::derive(*w, QStringLiteral("subtract"), { "Calcite", "Basalt" });
    Access::choose_only(*w, { QStringLiteral("Quartz \u2212 Basalt"), QStringLiteral("Calcite \u2212 Basalt") });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    EXPECT_EQ(dialog->stage_control->current(), QStringLiteral("prepared"));
    EXPECT_EQ(dialog->stage_control->button("raw")->text(), QStringLiteral("Raw"));
    EXPECT_EQ(dialog->stage_control->button("snv")->text(), QStringLiteral("SNV"));
    EXPECT_EQ(dialog->stage_control->button("prepared")->text(), QStringLiteral("Prepared"));
    const Vector prepared = dialog->chart->data().lines[0].values;

    QTemporaryDir dir;
    const QString data = demo_path("demo_1");
    for (const char *stage : STAGES) {
        SCOPED_TRACE(stage);
        choose_stage(dialog, stage);
        EXPECT_EQ(dialog->chart->data().stage, *parse_spectra_stage(QString::fromLatin1(stage)));
        const QByteArray window = exported(dialog->csv_button, dir.filePath(QStringLiteral("w_%1.csv").arg(stage)));
        const QString table = dir.filePath(QStringLiteral("b_%1.csv").arg(stage));
        batch({ "-g", "Quartz", "-g", "Calcite", "-b", "Basalt", "--spectra", table,
            "--spectra-stage", QString::fromLatin1(stage), data });
        EXPECT_EQ(window, file_bytes(table));
        const QByteArray suffix = QByteArray(stage) == "raw" ? " raw" : QByteArray(stage) == "snv" ? " SNV" : "";
        EXPECT_TRUE(window.startsWith("Wavelength (nm),Quartz \xe2\x88\x92 Basalt (#0070c0)" + suffix + ","))
            << window.left(90).toStdString();
        EXPECT_EQ(dialog->status->text(), QStringLiteral("Saved w_%1.csv").arg(stage));
    }
    // Back at Prepared the values are today's, and a difference of raw means is not a prepared one.
    EXPECT_EQ(dialog->chart->data().lines[0].values, prepared);

    // Only derived rows: the spread has nothing to show, and the note says so.
    dialog->spread_check->click();
    EXPECT_TRUE(dialog->note->text().contains(
        QStringLiteral("Spread is shown for prepared groups of two or more scans.")));
    dialog->spread_check->click();
    EXPECT_FALSE(dialog->note->text().contains(QStringLiteral("Spread is shown")));
}

// Basalt (4 scans) and Quartz (3): the scans at the SNV stage, their CSV against the batch
// command's, the spread's SD columns, the hover card of a scan and the stage's axis title.
TEST(SpectraStages, ScansAtAStageAndTheSpreadColumns)
{
    auto w = window_with_demo_rows();
    Access::choose_only(*w, { "Basalt", "Quartz" });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_FALSE(dialog->scans_csv_button->isEnabled());
    choose_stage(dialog, "snv");
    dialog->scans_check->click();
    const SpectraChartData &shown = dialog->chart->data();
    ASSERT_EQ(shown.scans.size(), 7u);
    EXPECT_EQ(shown.scans[0].name, QStringLiteral("Basalt-1"));
    EXPECT_EQ(shown.scans[4].line, 1);
    ASSERT_TRUE(dialog->scans_csv_button->isEnabled());
    EXPECT_EQ(dialog->scans_csv_button->text(), QStringLiteral("Export scans CSV"));

    QTemporaryDir dir;
    const QString data = demo_path("demo_1");
    const QString scans = dir.filePath(QStringLiteral("b_scans.csv"));
    const QString table = dir.filePath(QStringLiteral("b.csv"));
    batch({ "-g", "Basalt", "-g", "Quartz", "--spectra-stage", "snv", "--spectra-scans", scans,
        "--spectra", table, data });
    const QByteArray window_scans = exported(dialog->scans_csv_button, dir.filePath("w_scans.csv"));
    EXPECT_EQ(window_scans, file_bytes(scans));
    EXPECT_TRUE(window_scans.startsWith("Wavelength (nm),Basalt-1,Basalt-2,Basalt-3,Basalt-4,Quartz_1"))
        << window_scans.left(80).toStdString();

    // With the spread the CSV gains an SD column after each group: the batch table's columns
    // with them in between.
    dialog->spread_check->click();
    EXPECT_TRUE(dialog->note->text().contains(QStringLiteral("(divisor n \u2212 1)")));
    const QByteArray with_sd = exported(dialog->csv_button, dir.filePath("w_sd.csv"));
    EXPECT_TRUE(with_sd.startsWith("Wavelength (nm),Basalt (#0070c0) SNV,Basalt (#0070c0) SNV SD,"
                                   "Quartz (#b06f00) SNV,Quartz (#b06f00) SNV SD\r\n"))
        << with_sd.left(120).toStdString();
    const QList<QByteArray> ours = with_sd.split('\n'), theirs = file_bytes(table).split('\n');
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype r = 1; r + 1 < ours.size(); ++r) {
        const QList<QByteArray> a = ours[r].split(','), b = theirs[r].split(',');
        ASSERT_EQ(a.size(), 5);
        EXPECT_EQ(a[0] + ',' + a[1] + ',' + a[3], b[0] + ',' + b[1] + ',' + b[2].trimmed()) << r;
    }

    // The pointer on a scan that stands apart from its mean names that scan.
    const SpectraChart *chart = dialog->chart;
    int best_scan = 0;
    Eigen::Index best_index = 0;
    double apart = -1.0;
    for (size_t k = 0; k < shown.scans.size(); ++k) {
        const Vector gap = (shown.scans[k].values - shown.lines[size_t(shown.scans[k].line)].values).cwiseAbs();
        Eigen::Index at = 0;
        const double most = gap.segment(40, gap.size() - 80).maxCoeff(&at);
        if (most > apart) {
            apart = most;
            best_scan = int(k);
            best_index = at + 40;
        }
    }
    const auto hover = chart->hover_at(QPointF(chart->x_of(shown.wavelengths[best_index]),
        chart->y_of(shown.scans[size_t(best_scan)].values[best_index])));
    ASSERT_TRUE(hover.has_value());
    EXPECT_EQ(hover->scan, best_scan);
    EXPECT_EQ(hover->index, int(best_index));
}

TEST(SpectraStages, JapaneseStageNamesAndTheSavedStatus)
{
    auto w = window_with_demo_rows();
    Access::choose_only(*w, { "Basalt" });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_EQ(dialog->stage_control->button("raw")->text(), QStringLiteral("生データ"));
    EXPECT_EQ(dialog->stage_control->button("snv")->text(), QStringLiteral("SNV 後"));
    EXPECT_EQ(dialog->stage_control->button("prepared")->text(), QStringLiteral("前処理後"));
    EXPECT_EQ(dialog->scans_check->text(), QStringLiteral("スキャンを表示"));
    w->apply_language(QStringLiteral("English"));

    // The status carries the saved file's name to screen readers (and, with a bridge, an alert).
    QTemporaryDir dir;
    exported(dialog->csv_button, dir.filePath(QStringLiteral("spectra.csv")));
    EXPECT_EQ(dialog->status->text(), QStringLiteral("Saved spectra.csv"));
    EXPECT_EQ(dialog->status->accessibleName(), QStringLiteral("Saved spectra.csv"));
    EXPECT_TRUE(dialog->status->isVisible());
    // Announced: a screen reader meets it as an alert.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog->status)->role(), QAccessible::AlertMessage);
    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_EQ(dialog->status->text(), QStringLiteral("spectra.csv を保存しました"));
    w->apply_language(QStringLiteral("English"));
    EXPECT_EQ(dialog->chart->accessibleName(), QStringLiteral("Spectra chart"));
    EXPECT_TRUE(dialog->chart->toolTip().isEmpty()) << "no tool tip over the hover card";
}

// The note says at which stage the lines are shown: as read, after SNV alone, or prepared, in
// both languages, and follows a switch of the stage.
TEST(SpectraStages, TheNoteNamesTheStageShown)
{
    auto w = window_with_demo_rows();
    Access::choose_only(*w, { "Basalt", "Granite" });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    const struct
    {
        const char *language;
        SpectraStage stage;
        const char *opening;
    } cases[] = {
        { "English", SpectraStage::Raw,
            "Each plotted line from the absorbance as read, before SNV, over the whole wavelength grid." },
        { "English", SpectraStage::Snv,
            "Each plotted line after SNV alone, before the standardisation across the file," },
        { "English", SpectraStage::Prepared, "Each plotted line after the recipe," },
        { "Japanese", SpectraStage::Raw, "プロットした各線の生データ (SNV 前の吸光度) を、" },
        { "Japanese", SpectraStage::Snv, "プロットした各線の SNV 後の値 (ファイル全体での標準化の前) を、" },
        { "Japanese", SpectraStage::Prepared, "プロットした各線の前処理後の値を、" },
    };
    for (const auto &c : cases) {
        w->apply_language(QString::fromLatin1(c.language));
        dialog->set_stage(c.stage);
        EXPECT_TRUE(dialog->note->text().startsWith(QString::fromUtf8(c.opening)))
            << c.language << " " << spectra_stage_key(c.stage).toStdString() << ": "
            << dialog->note->text().toStdString();
    }
    w->apply_language(QStringLiteral("English"));
}

// The darkest pixel of a widget as it paints itself: its text, on these buttons.
int darkest(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int dark = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark = std::min(dark, image.pixelColor(x, y).lightness());
    return dark;
}

// In Light the disabled exports fade; the dialog's legend hides its lines, and follows the
// results page's.
TEST(SpectraStages, DisabledButtonsFadeAndTheLegendTogglesLines)
{
    auto w = window_with_demo_rows();
    w->set_theme(ThemeName::LIGHT);
    SpectraDialog *dialog = w->spectra_dialog;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_FALSE(dialog->png_button->isEnabled());
    const int disabled = darkest(dialog->png_button);
    Access::choose_only(*w, { "Basalt", "Quartz" });
    Access::generate(*w);
    ASSERT_TRUE(dialog->png_button->isEnabled());
    const int enabled = darkest(dialog->png_button);
    EXPECT_LT(enabled, 60);
    EXPECT_GT(disabled, enabled + 60) << "a disabled button's text is faded";

    ASSERT_EQ(dialog->legend->count(), 2);
    EXPECT_EQ(dialog->legend->entries()[1].name, QStringLiteral("Quartz"));
    dialog->legend->toggle(1);
    EXPECT_FALSE(dialog->chart->is_line_visible(1));
    EXPECT_TRUE(Access::legend_strip(*w)->is_shown(1)) << "the results page keeps its line";
    dialog->legend->toggle(1);
    EXPECT_TRUE(dialog->chart->is_line_visible(1));
    Access::legend_strip(*w)->toggle(0);
    EXPECT_FALSE(dialog->legend->is_shown(0));
    EXPECT_FALSE(dialog->chart->is_line_visible(0));
}

// A flat scan of a group not carried forward is left out of the preparation, and the note says
// so from the opening and at every stage, in both languages.
TEST(SpectraStages, TheNoteNamesAScanLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "Sample";
        for (int c = 0; c < 41; ++c)
            text += "," + QByteArray::number(1250 + 10 * c);
        text += "\n";
        const char *names[] = { "Alpha-1", "Alpha-2", "Beta-1", "Beta-2" };
        for (int r = 0; r < 4; ++r) {
            text += names[r];
            for (int c = 0; c < 41; ++c)
                text += "," + QByteArray::number(r == 2 ? 0.5 : 0.1 * r + 0.01 * ((c * (r + 3)) % 7));
            text += "\n";
        }
        file.write(text);
    }
    auto w = std::make_unique<DemoWindow>();
    w->apply_language(QStringLiteral("English"));
    w->show();
    Access::open(*w, path);
    Access::prepare(*w, { "Alpha" });
    Access::generate(*w);
    results_view(*w).view_spectra_button->click();
    SpectraDialog *dialog = w->spectra_dialog;
    const QString left_out = QStringLiteral("Left out: Beta-1 (no variation in the SNV range).");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(dialog->note->text().contains(left_out)) << dialog->note->text().toStdString();
    choose_stage(dialog, "raw");
    EXPECT_TRUE(dialog->note->text().contains(left_out)) << dialog->note->text().toStdString();
    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_TRUE(dialog->note->text().endsWith(QStringLiteral("除外: Beta-1 (SNV 範囲で変動なし)。")))
        << dialog->note->text().toStdString();
    w->apply_language(QStringLiteral("English"));
}

// Eighty lines: the legend scrolls within three rows and the chart keeps its height.
TEST(SpectraStages, ALongLegendScrollsWithinThreeRows)
{
    SpectraDialog dialog(nullptr);
    SpectraChartData data;
    data.wavelengths = Vector::LinSpaced(50, 1300.0, 1600.0);
    for (int l = 0; l < 80; ++l)
        data.lines.push_back({ QStringLiteral("Sample %1").arg(l + 1), QColor(0, 112, 192),
            Vector::Constant(50, l * 0.01), Vector() });
    dialog.show_lines(std::move(data), nullptr);
    dialog.resize(900, 680);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *area = dialog.findChild<QScrollArea *>(QStringLiteral("demoSpectraLegendArea"));
    ASSERT_NE(area, nullptr);
    const int width = area->viewport()->width();
    EXPECT_EQ(area->height(), dialog.legend->rows_height(width, 3));
    EXPECT_LT(area->height(), dialog.legend->heightForWidth(width));
    EXPECT_GE(dialog.chart->height(), dialog.chart->minimumHeight());
    EXPECT_LE(dialog.height(), 680);
}

// At 200 % text the dialog grows with it, up to the screen.
TEST(SpectraStages, TheDialogGrowsWithTheText)
{
    auto w = window_with_demo_rows();
    SpectraDialog *dialog = w->spectra_dialog;
    const QSize screen = dialog->screen()->availableSize();
    w->set_font_scale(200);
    EXPECT_EQ(dialog->minimumSize(), QSize(1440, 1120).boundedTo(screen));
    EXPECT_GE(dialog->width(), dialog->minimumWidth());
    w->set_font_scale(100);
    EXPECT_EQ(dialog->minimumSize(), QSize(720, 560).boundedTo(screen));
}

} // namespace
