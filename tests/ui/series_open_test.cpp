// A measurement series in the real window: a folder or several .sam files dropped or chosen
// together open as one input, named by its folder and file count wherever the input is named.
#include "page_views.h"
#include "qt_printers.h"
#include "sam_builder.h"
#include "widgets/group_selection_list.h"
#include "window/demo_window.h"
#include "window_drops.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace norvessa {

// Gathers in one place the tests' reach into the window's own state. Some helpers drive real
// buttons, others call the window's methods or read its fields directly, so renaming a field in
// DemoWindow breaks the build here rather than in each test.
struct SeriesOpenTestAccess
{
    static bool has_input(const DemoWindow &w) { return w.data_.has_value(); }
    // The route counts as empty when no group is selected, no rows are prepared and no analysis is
    // held; one leftover of the three makes this false.
    static bool route_is_empty(const DemoWindow &w)
    {
        return w.selected_group_names_.isEmpty() && w.prepared_rows_.empty() && !w.analysis_;
    }
    static void set_language(DemoWindow &w, const QString &language) { w.apply_language(language); }
    // Works on the selection page, so a series must be open first. All groups are selected before
    // the second click, which carries them forward to processing.
    static void continue_with_all(DemoWindow &w)
    {
        QTest::mouseClick(selection_view(w).select_all_button, Qt::LeftButton);
        QTest::mouseClick(selection_view(w).generate_button, Qt::LeftButton);
    }
    // Ticks the processed rows by writing their names straight into the checked set instead of
    // clicking, then generates. The rows must already exist, so this comes after
    // continue_with_all; with no rows the set gains nothing.
    static void generate_all(DemoWindow &w)
    {
        for (const PreviewProcessedRow &row : w.processed_rows_)
            w.checked_processed_names_.insert(row.name);
        w.generate();
    }
    static QLabel *provenance(const DemoWindow &w) { return results_view(w).provenance_label; }
    // The sign a slow read shows, at a series' count so far.
    static std::pair<QString, QProgressBar *> reading_sign(
        DemoWindow &w, const QStringList &paths, qsizetype done, qsizetype total)
    {
        // A total of 0 skips the progress call and leaves the sign as it first appears, which is
        // how the single-file case is tested.
        w.show_reading_sign(paths);
        if (total > 0)
            w.show_reading_progress(done, total);
        // The text is copied before the sign is hidden, but the bar is the window's own widget.
        // Its range and value are read after hiding, and a later call changes the same bar.
        std::pair<QString, QProgressBar *> shown { w.reading_label_->text(), w.reading_bar_ };
        w.hide_reading_sign();
        return shown;
    }
};

} // namespace norvessa

using namespace norvessa;
using Access = SeriesOpenTestAccess;

namespace {

const QString SERIES = QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/Run 7");

bool drop(DemoWindow &w, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    // The qualified name is needed: a plain drop would find this function first, which takes paths
    // and not URLs.
    return norvessa::test::drop(w, urls);
}

// Writes a scan of 125 points whose level depends on the length of its name. At point 8, "S-1"
// gives 0.2 + 0.008 + 0.03 + 0.003 = 0.241, so "S-1" and "S-2" hold equal values while "S-10" lies
// 0.01 higher.
QString write_scan(const QTemporaryDir &dir, const QString &relative, const QByteArray &name)
{
    const QString path = dir.filePath(relative);
    // Opening a file for writing does not create its folder, so subfolders such as "a" are made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SamBuilder b;
    b.name = name;
    for (int i = 0; i < 125; ++i)
        b.absorbance[size_t(i)] = 0.2 + 0.001 * i + 0.01 * name.size() + 0.003 * (i % 7);
    QFile f(path);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.bytes());
    return path;
}

// Reads the group labels in the order shown, each with its scan count after a line break, so
// comparisons check names, counts and order together.
QStringList entries(const DemoWindow &w)
{
    QStringList names;
    const auto *list = selection_view(w).group_selection_list;
    for (int row = 0; row < list->count(); ++row)
        names << list->text(row);
    return names;
}

} // namespace

TEST(SeriesOpening, ADroppedFolderOpensItsScansAsOneSeriesNamedByFolderAndCount)
{
    DemoWindow w;
    EXPECT_EQ(open_view(w).open_card_series->text(),
        QStringLiteral("Several .sam files or a folder open as one series."));
    ASSERT_TRUE(drop(w, { SERIES }));
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    const auto &view = selection_view(w);
    EXPECT_EQ(view.loaded_source_label->text(), QStringLiteral("Run 7/  \u00b7  35 MicroNIR files"));
    EXPECT_EQ(view.select_intro_label->text(),
        QStringLiteral("7 groups found in Run 7/. Not every group needs to be used \u2014 select "
                       "the ones to carry forward."));
    // isHidden tells whether the label itself was hidden. isVisible would also depend on the
    // window being shown, and this test does not call show.
    EXPECT_FALSE(view.ignored_files_label->isHidden());
    EXPECT_EQ(view.ignored_files_label->text(),
        QStringLiteral("Ignored 3 files that are not MicroNIR sample scans."));
    EXPECT_EQ(view.repeat_warning_label->text(),
        QStringLiteral("Repeat-count warning: expected 4; review Milk (11)."));
    // The counts add up to the 35 files named above: six groups of 4 and Milk with 11, the one
    // group that departs from the expected 4.
    EXPECT_EQ(entries(w),
        (QStringList { "Basalt\n(n=4)", "Granite\n(n=4)", "Leaf\n(n=4)", "Milk\n(n=11)",
            "Quartz\n(n=4)", "Talc\n(n=4)", "Water\n(n=4)" }));

    Access::continue_with_all(w);
    ASSERT_EQ(w.current_page(), DemoWindow::PROCESS);
    Access::generate_all(w);
    ASSERT_EQ(w.current_page(), DemoWindow::RESULTS);
    EXPECT_TRUE(Access::provenance(w)->text().startsWith(
        QStringLiteral("Run 7/  \u00b7  35 MicroNIR files  \u00b7  SNV applied")))
        << Access::provenance(w)->text().toStdString();

    // The switch happens on the results page, yet the texts of the selection and opening pages
    // must change too, without the series being opened again.
    Access::set_language(w, QStringLiteral("Japanese"));
    EXPECT_TRUE(Access::provenance(w)->text().startsWith(
        QStringLiteral("Run 7/  \u00b7  MicroNIR ファイル 35 件")))
        << Access::provenance(w)->text().toStdString();
    EXPECT_EQ(view.loaded_source_label->text(),
        QStringLiteral("Run 7/  \u00b7  MicroNIR ファイル 35 件"));
    EXPECT_EQ(view.ignored_files_label->text(),
        QStringLiteral("MicroNIR のサンプルスキャンではないファイル 3 件を除外しました。"));
    EXPECT_EQ(open_view(w).open_card_series->text(),
        QStringLiteral("複数の .sam ファイルやフォルダーは、1 つのシリーズとして開きます。"));
    Access::set_language(w, QStringLiteral("English")); // the choice is stored

    // One file of it dropped alone opens as a file does, and nothing of the series stays.
    ASSERT_TRUE(drop(w, { SERIES + QStringLiteral("/Milk-10.sam") }));
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(view.loaded_source_label->text(), QStringLiteral("Milk-10.sam"));
    EXPECT_TRUE(view.ignored_files_label->isHidden());
    // A count of 1, not 12, shows that the new input replaced the series instead of joining it.
    EXPECT_EQ(entries(w), QStringList { "Milk\n(n=1)" });
}

TEST(SeriesOpening, SeveralFilesDroppedOrChosenTogetherAreOneSeries)
{
    QTemporaryDir dir;
    const QString a1 = write_scan(dir, QStringLiteral("a/S-1.sam"), "S-1");
    const QString a2 = write_scan(dir, QStringLiteral("a/S-2.sam"), "S-2");
    const QString b10 = write_scan(dir, QStringLiteral("b/S-10.sam"), "S-10");
    DemoWindow w;
    w.show();
    // The files come from two folders, so the name has no folder part, and they are dropped out of
    // order; the shared stem S still makes them one group.
    ASSERT_TRUE(drop(w, { b10, a2, a1 }));
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("3 MicroNIR files"));
    EXPECT_TRUE(selection_view(w).ignored_files_label->isHidden());
    EXPECT_EQ(entries(w), QStringList { "S\n(n=3)" });

    // Two names typed into the real dialog, as a user selecting several files would.
    bool answered = false;
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The click below returns only once the dialog closes, so the answer must come from a timer
    // that runs inside the dialog's own event loop. It polls every 20 ms until a visible file
    // dialog turns up.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            answered = true;
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
            dialog->setDirectory(QFileInfo(a1).absolutePath());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("\"S-2.sam\" \"S-1.sam\""));
            // accept is protected in QFileDialog, so it is called by name through the meta-object
            // system.
            QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
    });
    timer->start();
    QTest::mouseClick(open_view(w).open_button, Qt::LeftButton);
    EXPECT_TRUE(answered);
    // The earlier drop already left the window on this page, so it is the new label and the count
    // of 2 that prove the dialog's files were opened.
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(),
        QStringLiteral("a/  \u00b7  2 MicroNIR files"));
    EXPECT_EQ(entries(w), QStringList { "S\n(n=2)" });
}

TEST(SeriesOpening, ATableAmongTheFilesOpensTheFirstFileAloneAndABadFileOpensNothing)
{
    QTemporaryDir dir;
    const QString scan = write_scan(dir, QStringLiteral("S-1.sam"), "S-1");
    const QString table = dir.filePath(QStringLiteral("t.csv"));
    {
        // The inner block closes the file at its end, so the contents are on disk before the drop
        // reads them.
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Sample,1300,1600\nx-1,1,2\n");
    }
    DemoWindow w;
    ASSERT_TRUE(drop(w, { scan, table }));
    ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(selection_view(w).loaded_source_label->text(), QStringLiteral("S-1.sam"));

    const QString bad = dir.filePath(QStringLiteral("S-2.sam"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The hex escape ends at M, which is not a hex digit, so five bytes are written: 4, then
        // the letters that the error message quotes.
        f.write("\x04MNIX");
    }
    ASSERT_TRUE(drop(w, { scan, bad }));
    EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
    EXPECT_EQ(w.error_file_label->text(), QStringLiteral("2 MicroNIR files"));
    EXPECT_EQ(w.status_label->text(),
        QStringLiteral("Norvessa could not read this file: S-2.sam: Invalid format magic: "
                       "'MNIX', expected 'MNIR'"));
    // The S-1 scan from the first drop was still open, so the failed series must clear the earlier
    // input as well as refuse its own readable file.
    EXPECT_FALSE(Access::has_input(w));
    EXPECT_TRUE(Access::route_is_empty(w));
}

TEST(SeriesOpening, TheReadingSignCountsTheFilesOnABarThatFills)
{
    DemoWindow w;
    w.show();
    const auto [text, bar] = Access::reading_sign(w, { SERIES }, 120, 10000);
    EXPECT_EQ(text, QStringLiteral("Reading 120 of 10000 files\u2026"));
    EXPECT_EQ(bar->maximum(), 1000); // determinate
    // The bar runs in thousandths: 120 of 10000 files is 12 of 1000.
    EXPECT_EQ(bar->value(), 12);
    Access::set_language(w, QStringLiteral("Japanese"));
    EXPECT_EQ(Access::reading_sign(w, { SERIES }, 3, 4).first,
        QStringLiteral("4 件中 3 件のファイルを読み込んでいます\u2026"));
    // A single file's sign stays busy, with no end to show.
    const auto single = Access::reading_sign(w, { QStringLiteral("/tmp/x.csv") }, 0, 0);
    // A maximum of 0 is Qt's busy state. The same bar had a fixed range just before, so showing
    // the sign anew must reset it.
    EXPECT_EQ(single.second->maximum(), 0);
    Access::set_language(w, QStringLiteral("English")); // the choice is stored
}
