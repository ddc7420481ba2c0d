// One window taking file after file, good and bad in turn, as a long session at the bench
// would, each good one taken through to a result: it never crashes, every step lands on the
// page it should, and memory does not creep.
#include "page_views.h"
#include "window/demo_window.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace norvessa {
namespace {

// Resident memory of this process in bytes.
qint64 resident_bytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// What the event loop would do between two user actions, deferred deletions included (plain
// processEvents() leaves those to the loop).
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(WindowRobustness, TwoHundredOpensGoodAndBadInTurn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray workbook;
    {
        QFile file(QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.xlsx"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        workbook = file.readAll();
    }
    const QString cut_workbook = dir.filePath(QStringLiteral("cut.xlsx"));
    write_file(cut_workbook, workbook.left(workbook.size() / 2));
    const QString not_utf8 = dir.filePath(QStringLiteral("latin1.csv"));
    write_file(not_utf8, "Sample,1342,1512\nGr\xe8s-1,0.1,0.2\n");
    const QString short_sam = dir.filePath(QStringLiteral("short.sam"));
    write_file(short_sam, "\x04MNIR\x03" "3.1");
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    write_file(notes, "not a table");

    const QStringList good = {
        QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.csv"),
        QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.xlsx"),
        QStringLiteral(NORVESSA_FIXTURES_DIR "/demo_1_twin.csv"),
    };
    const QStringList bad = { cut_workbook, not_utf8, short_sam, notes,
        dir.filePath(QStringLiteral("missing.csv")) };

    DemoWindow window;
    window.show();
    qint64 after_twentieth = 0;
    for (int i = 0; i < 200; ++i) {
        const bool valid = i % 2 == 0;
        const QString path = valid ? good[(i / 2) % good.size()] : bad[(i / 2) % bad.size()];
        window.open_input(path);
        settle();
        ASSERT_EQ(window.current_page(), valid ? DemoWindow::SELECT : DemoWindow::ERROR)
            << "open " << i + 1 << ": " << path.toStdString();
        if (valid) {
            // On along the route: every group, Continue, every row, Generate.
            selection_view(window).select_all_button->click();
            selection_view(window).generate_button->click();
            settle();
            ASSERT_EQ(window.current_page(), DemoWindow::PROCESS) << "open " << i + 1;
            processing_view(window).select_all_processed_button->click();
            processing_view(window).process_generate_button->click();
            settle();
            ASSERT_EQ(window.current_page(), DemoWindow::RESULTS) << "open " << i + 1;
        }
        if (i == 19)
            after_twentieth = resident_bytes();
    }
    const qint64 after_last = resident_bytes();
    ASSERT_GT(after_twentieth, 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine, so resident memory says nothing about
    // what the window keeps; the opens above still ran under its checks.
    (void)after_last;
#else
    EXPECT_LE(after_last - after_twentieth, qint64(10) << 20)
        << "after the 20th open " << after_twentieth << " bytes, after the 200th " << after_last;
#endif
}

} // namespace
} // namespace norvessa
