// Exports from the real window: the save dialog, the extension fix-up, the files themselves
// read back by openpyxl and compared with what the batch command writes, and failures.
#include "results_page_access.h"
#include "../core/unprivileged.h"

#include "qt_printers.h"
#include "report/palette.h"
#include "widgets/processed_row_widget.h"
#include "widgets/rail_step_frame.h"
#include "widgets/segmented_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <set>

using namespace norvessa;
using namespace norvessa::results_test;
using Access = ResultsPageTestAccess;

namespace {

// Answers the modal dialogs an action opens, one answer per new dialog in order, from inside
// their own event loops (the way a person would, while the action waits for them).
class ModalAnswers
{
public:
    using Answer = std::function<void(QWidget *)>;

    // The caller builds this before the click that opens the dialogs, because that click does not
    // return until they are closed. The list needs one answer for each dialog the action will
    // open.
    explicit ModalAnswers(std::vector<Answer> answers)
        : answers_(answers.begin(), answers.end())
    {
        poll();
    }
    // An answer leaves the queue just before it runs, so true means that each one was handed a
    // dialog, not that its own checks passed.
    bool all_given() const { return answers_.empty(); }

private:
    // Looks for a new modal widget about every 10 ms. Once the queue is empty it sets no further
    // timer, so the polling ends by itself after the last answer.
    void poll()
    {
        if (answers_.empty())
            return;
        // The next poll is set up first: an answer may itself open a nested dialog.
        QTimer::singleShot(10, &context_, [this] { poll(); });
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog that is still open at the next poll has had its answer and is passed over. It
        // counts as new again once another modal widget has been answered in between, as when a
        // question box closes and the file dialog under it becomes active.
        if (!modal || modal == last_)
            return;
        // The widget is noted and its answer taken off the queue before the answer runs. A poll
        // inside a nested event loop would otherwise give the same dialog the same answer again.
        last_ = modal;
        // Copied, since pop_front destroys the element that front() refers to.
        Answer answer = answers_.front();
        answers_.pop_front();
        answer(modal);
    }

    std::deque<Answer> answers_;
    // Clears itself when the dialog is deleted, so a later dialog that happens to get the same
    // address is not mistaken for it.
    QPointer<QWidget> last_;
    QObject context_; // ends the polling with this object
};

// What save_as notes down while the dialog is open, for the test to compare after the click has
// returned.
struct SaveDialogSeen
{
    QString title;
    QString proposed_name;
    QStringList filters;
    // Starts false, so a dialog that was not looked at cannot pass for one that asks.
    bool confirms_overwrite = false;
};

// The path is copied into the answer, but seen is kept as a pointer, so the struct must outlive
// the ModalAnswers that holds the answer.
ModalAnswers::Answer save_as(const QString &path, SaveDialogSeen *seen = nullptr)
{
    // The lambda returns void because gtest's ASSERT macros leave the function with a plain
    // return; they end this answer and not the test that uses it.
    return [path, seen](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        ASSERT_NE(dialog, nullptr) << "expected the save dialog";
        if (seen) {
            seen->title = dialog->windowTitle();
            // value(0) gives an empty string where nothing is selected, while indexing an empty
            // list would be out of range.
            seen->proposed_name = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            seen->filters = dialog->nameFilters();
            seen->confirms_overwrite = dialog->acceptMode() == QFileDialog::AcceptSave
                && !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        }
        // Typed into the name field, as a person would (selectFile leaves a focused field alone).
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The field belongs to Qt's own widget dialog and is found by the object name Qt gives it,
        // so this answer depends on the dialog not being a native one.
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // accept() is protected in QFileDialog and public in QDialog, hence the cast to the base
        // class.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept, reached virtually
    };
}

ModalAnswers::Answer cancel_dialog()
{
    // The cast is unchecked, so this answer may only be given to a QDialog; file dialogs and
    // message boxes both are.
    return [](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); };
}

// The button must be one the box offers, as QMessageBox::button returns null for one it lacks. The
// text is copied before the click, which closes the box.
ModalAnswers::Answer answer_box(QMessageBox::StandardButton button, QString *text = nullptr)
{
    return [button, text](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        ASSERT_NE(box, nullptr) << "expected a question";
        if (text)
            *text = box->text();
        box->button(button)->click();
    };
}

// A file that cannot be opened gives a marker and not an empty array, so a missing file differs
// from an empty one. Two missing files do compare equal, so a comparison of two files needs a
// check of the content as well.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces what the file held. The folder must exist already, and the file is closed on return, so
// what follows sees all the bytes.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What openpyxl (and Python's csv module) read from an exported file.
QJsonObject read_back(const char *kind, const QString &path)
{
    const QByteArray out = run_program(python3(),
        { QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/read_back.py"), QString::fromLatin1(kind),
            path });
    // Output that is not a JSON object ends up as an empty object, so callers that compare two
    // results first check that one is not empty.
    return QJsonDocument::fromJson(out).object();
}

// Returns the text of the failure box and closes it, or an empty string if there is none. With
// several boxes open the text of the last one found is returned, so a test that fails repeatedly
// calls this after each failure.
QString failure_message(DemoWindow &w)
{
    QString text;
    for (QMessageBox *box :
        w.findChildren<QMessageBox *>(QStringLiteral("demoExportFailedMessage"))) {
        text = box->text();
        box->close();
    }
    // Deferred deletions are carried out here, so that a box which deletes itself on closing is
    // gone before the next call searches the window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
}

// Each test gets its own temporary folder and its own window with a finished analysis, so no test
// depends on files or hidden lines left by another.
class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        w = window_with_demo_rows();
        Access::generate(*w);
        ASSERT_TRUE(Access::analysis(*w).has_value());
        // Handles the events posted so far, layout requests among them, before tests read
        // positions and sizes from the widgets.
        QCoreApplication::processEvents();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Declared before the window and so destroyed after it: the folder is still there while the
    // window is torn down.
    QTemporaryDir dir;
    std::unique_ptr<DemoWindow> w;
};

} // namespace

TEST(ExportNames, TheExtensionIsFixedUpToTheFormat)
{
    struct Case
    {
        const char *chosen;
        const char *extension;
        const char *written;
    };
    // What follows the last dot of the file name counts as the extension and is replaced, so
    // run.2024 becomes run.xlsx. One that already matches is kept in its own case, as in
    // Result.CSV. A dot at the start of the name or in a folder's name does not begin an
    // extension, and a dot at the end is not doubled.
    const Case cases[] = {
        { "/data/results.txt", "csv", "/data/results.csv" },
        { "/data/results", "csv", "/data/results.csv" },
        { "/data/chart.jpeg", "jpg", "/data/chart.jpg" },
        { "/data/Result.CSV", "csv", "/data/Result.CSV" },
        { "/data/run.2024.xlsx", "xlsx", "/data/run.2024.xlsx" },
        { "/data/run.2024", "xlsx", "/data/run.xlsx" },
        { "/data/archive.tar.gz", "png", "/data/archive.tar.png" },
        { "/data.d/results", "png", "/data.d/results.png" },
        { "/data/.results", "csv", "/data/.results.csv" },
        { "/data/results.", "csv", "/data/results.csv" },
        { "/data/results.xlsx", "csv", "/data/results.csv" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Access::fixed_name(QString::fromUtf8(c.chosen), QString::fromLatin1(c.extension)),
            QString::fromUtf8(c.written))
            << c.chosen;
}

TEST_F(Export, TablesFromTheWindowEqualTheBatchCommandsForTheSameChoices)
{
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("xlsx"), path("window.xlsx")));
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("csv"), path("window.csv")));
    // The batch command's defaults are the window's choices here: every group, first overtone.
    run_program(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"),
        { QStringLiteral("-o"), path("batch.xlsx"), QStringLiteral("-o"), path("batch.csv"),
            demo_path("demo_1") });

    const QJsonObject window_book = read_back("xlsx", path("window.xlsx"));
    const QJsonObject batch_book = read_back("xlsx", path("batch.xlsx"));
    // Two failed readings would both be empty and compare equal, so this has to come before the
    // comparison.
    ASSERT_FALSE(window_book.isEmpty());
    // Cell types and repr() of every float, so equal to the last bit.
    EXPECT_EQ(window_book, batch_book);
    const QJsonArray cells = window_book.value("cells").toArray();
    // One heading row and twelve rows below it. The indexes run row, column, then 0 for the cell's
    // type or 1 for its value, so cells[0][1][1] is the text of the second heading.
    ASSERT_EQ(cells.size(), 13);
    EXPECT_EQ(cells[0].toArray()[1].toArray()[1].toString(), QStringLiteral("Basalt (#0070c0)"));
    EXPECT_EQ(cells[1].toArray()[1].toArray()[0].toString(), QStringLiteral("float"));
    EXPECT_EQ(window_book.value("sheets").toArray()[0].toString(),
        QStringLiteral("Classic-12 Aquagram®"));

    EXPECT_EQ(file_bytes(path("window.csv")), file_bytes(path("batch.csv")));
    // Also rules out that both files were unreadable, which the comparison above would let
    // through.
    EXPECT_TRUE(file_bytes(path("window.csv")).startsWith("WAMACS,Basalt (#0070c0),"));
}

TEST_F(Export, HiddenLegendLinesAreExportedLikeVisibleOnes)
{
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("csv"), path("all.csv")));
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("xlsx"), path("all.xlsx")));
    for (const auto &[line, button] : Access::legend(*w))
        if (line != 4)
            button->click();
    // Every line but one is hidden on the chart before the second export.
    DemoAquagramChart *chart = Access::chart(*w);
    ASSERT_TRUE(chart);
    const int lines = int(Access::analysis(*w)->group_names.size());
    ASSERT_GT(lines, 4);
    for (int line = 0; line < lines; ++line)
        ASSERT_EQ(chart->is_line_visible(line), line == 4) << line;
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("csv"), path("hidden.csv")));
    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("xlsx"), path("hidden.xlsx")));
    EXPECT_EQ(file_bytes(path("hidden.csv")), file_bytes(path("all.csv")));
    // The cells are compared and not the bytes: an XLSX file is a zip archive, which can carry
    // times that differ between two exports of the same table.
    EXPECT_EQ(read_back("xlsx", path("hidden.xlsx")).value("cells"),
        read_back("xlsx", path("all.xlsx")).value("cells"));
}

TEST_F(Export, PicturesHoldTheChartAndLegendAsShown)
{
    const QRect rect = Access::chart_image_rect(*w);
    DemoAquagramChart *chart = Access::chart(*w);
    const QRect chart_rect(chart->mapTo(results_view(*w).chart_panel, QPoint(0, 0)), chart->size());
    const QRect legend_rect(
        results_view(*w).legend_row->mapTo(results_view(*w).chart_panel, QPoint(0, 0)),
        results_view(*w).legend_row->size());
    EXPECT_EQ(rect, chart_rect.united(legend_rect));
    EXPECT_GT(legend_rect.height(), 0);

    Access::legend(*w).at(0)->click(); // a hidden line's button is pictured as it stands
    const qreal density = w->devicePixelRatioF();
    for (const char *extension : { "png", "jpg" }) {
        const QString file = path(QStringLiteral("chart.") + QLatin1String(extension));
        ASSERT_TRUE(Access::export_to_path(*w, QLatin1String(extension), file)) << extension;
        QImageReader reader(file);
        EXPECT_EQ(reader.format(),
            extension == QByteArray("png") ? QByteArray("png") : QByteArray("jpeg"));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << extension;
        EXPECT_EQ(image.size(), rect.size() * density) << extension;
        // The picture starts at the chart's white canvas.
        EXPECT_GE(
            image.pixelColor(chart_rect.topLeft() - rect.topLeft() + QPoint(3, 3)).lightness(), 250)
            << extension;
        // Below the chart lies the legend: the second line's name is written in its colour.
        const QColor granite("#b06f00");
        int near = 0;
        for (int y = (chart_rect.bottom() - rect.top() + 1) * density; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                near += std::abs(c.red() - granite.red()) + std::abs(c.green() - granite.green())
                        + std::abs(c.blue() - granite.blue())
                    < 60;
            }
        EXPECT_GT(near, 5) << extension;
    }
}

TEST_F(Export, FailuresAreReportedAndDestroyNothing)
{
    // Root may write anywhere, so the folder is made unusable in ways that hold for root too:
    // its "parent folder" is a regular file, or the target itself is a folder with content.
    write_bytes(path("plain_file"), "keep me");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.csv/inner")));
    write_bytes(path("taken.csv/inner/data.txt"), "inner data");

    const DemoAnalysis before = *Access::analysis(*w);
    DemoAquagramChart *chart = Access::chart(*w);
    Access::legend(*w).at(3)->click();
    const int page = w->current_page();

    struct Case
    {
        const char *extension;
        QString target;
        const char *message_start;
    };
    const std::vector<Case> cases = {
        { "xlsx", path("plain_file/out.xlsx"), "Export failed: Could not write " },
        { "csv", path("plain_file/out.csv"), "Export failed: Could not write " },
        { "png", path("plain_file/out.png"), "Export failed: Could not write " },
        { "jpg", path("plain_file/out.jpg"), "Export failed: Could not write " },
        { "csv", path("taken.csv"), "Export failed: Could not write " },
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Access::export_to_path(*w, QLatin1String(c.extension), c.target))
            << c.extension;
        const QString message = failure_message(*w);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message_start)))
            << c.extension << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(c.target))) << message.toStdString();
    }
    EXPECT_EQ(file_bytes(path("plain_file")), QByteArray("keep me"));
    EXPECT_EQ(file_bytes(path("taken.csv/inner/data.txt")), QByteArray("inner data"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({ "plain_file", "taken.csv" }));

    // No state changed.
    ASSERT_TRUE(Access::analysis(*w).has_value());
    EXPECT_EQ(Access::analysis(*w)->data, before.data);
    EXPECT_EQ(Access::analysis(*w)->group_names, before.group_names);
    EXPECT_EQ(Access::chart(*w), chart);
    EXPECT_FALSE(chart->is_line_visible(3));
    EXPECT_EQ(w->current_page(), page);
    for (const auto &[extension, button] : results_view(*w).export_buttons)
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(Export, InJapaneseTheFailureAsksToCheckTheDestination)
{
    ASSERT_FALSE(demo_text(QStringLiteral("export_failed"), QStringLiteral("Japanese")).isEmpty())
        << "the Japanese catalogue lacks export_failed";
    w->apply_language(QStringLiteral("Japanese"));
    EXPECT_FALSE(
        Access::export_to_path(*w, QStringLiteral("csv"), dir.filePath("no/such/folder/x.csv")));
    const QString target = QDir::toNativeSeparators(dir.filePath("no/such/folder/x.csv"));
    const QString message = failure_message(*w);
    w->apply_language(QStringLiteral("English"));
    // Beneath, why: the writer's message in Japanese, the path as it stands.
    const QStringList lines = message.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << message.toStdString();
    EXPECT_EQ(lines[0],
        QStringLiteral("出力に失敗しました: 出力先とファイルへのアクセス権を確認してください。"));
    EXPECT_TRUE(lines[1].startsWith(target + QStringLiteral(" に書き込めませんでした: ")))
        << lines[1].toStdString();
}

TEST_F(Export, TheSaveDialogProposesTheNameAndFilterAndTheNameIsFixedUp)
{
    const struct
    {
        const char *extension;
        const char *title;
        const char *filter;
    } formats[] = {
        { "xlsx", "Export XLSX", "Excel workbook (*.xlsx)" },
        { "csv", "Export CSV", "CSV table (*.csv)" },
        { "png", "Export PNG", "PNG image (*.png)" },
        { "jpg", "Export JPG", "JPEG image (*.jpg)" },
    };
    for (const auto &format : formats) {
        const QString extension = QString::fromLatin1(format.extension);
        SaveDialogSeen seen;
        ModalAnswers answers({ save_as(path("typed_" + extension + ".txt"), &seen) });
        results_view(*w).export_buttons.at(extension)->click();
        EXPECT_TRUE(answers.all_given());
        EXPECT_EQ(seen.title, QString::fromLatin1(format.title));
        EXPECT_EQ(seen.proposed_name, QStringLiteral("Norvessa_Preview.") + extension);
        EXPECT_EQ(seen.filters, QStringList({ QString::fromLatin1(format.filter) }));
        EXPECT_TRUE(seen.confirms_overwrite);
        EXPECT_TRUE(QFileInfo(path("typed_" + extension + "." + extension)).size() > 0)
            << format.extension;
        EXPECT_FALSE(QFileInfo::exists(path("typed_" + extension + ".txt")));
    }

    // Cancel writes nothing.
    ModalAnswers cancelled({ cancel_dialog() });
    results_view(*w).export_buttons.at(QStringLiteral("csv"))->click();
    EXPECT_TRUE(cancelled.all_given());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(Export, AFixedUpNameThatExistsIsOnlyReplacedOnceTheDialogAskedAboutIt)
{
    write_bytes(path("results.csv"), "an earlier export");

    // The fix-up turns results.txt into the existing results.csv: the dialog comes back with
    // that name, and declining its question there keeps the file.
    SaveDialogSeen second;
    QString question;
    ModalAnswers declined({ save_as(path("results.txt")),
        [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            ASSERT_NE(dialog, nullptr);
            second.proposed_name = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            // Accepting asks about the existing file; "No" leaves the dialog open.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
        },
        answer_box(QMessageBox::No, &question), cancel_dialog() });
    results_view(*w).export_buttons.at(QStringLiteral("csv"))->click();
    EXPECT_TRUE(declined.all_given());
    EXPECT_EQ(second.proposed_name, QStringLiteral("results.csv"));
    EXPECT_TRUE(question.contains(QStringLiteral("results.csv"))) << question.toStdString();
    EXPECT_EQ(file_bytes(path("results.csv")), QByteArray("an earlier export"));

    // Saying yes replaces it with the export.
    ModalAnswers accepted({ save_as(path("results.txt")),
        [](QWidget *widget) {
            QTimer::singleShot(0, widget, [widget] { static_cast<QDialog *>(widget)->accept(); });
        },
        answer_box(QMessageBox::Yes) });
    results_view(*w).export_buttons.at(QStringLiteral("csv"))->click();
    EXPECT_TRUE(accepted.all_given());
    EXPECT_TRUE(file_bytes(path("results.csv")).startsWith("WAMACS,"));
    EXPECT_FALSE(QFileInfo::exists(path("results.txt")));
}

// A finished export says so beside the export row for a while and to screen readers; the next
// save dialog opens where the last file went, the first one beside the input.
TEST_F(Export, ASuccessfulExportSaysSoAndTheNextDialogOpensThere)
{
    QLabel *status = results_view(*w).export_status_label;
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->isVisible());
    // Announced: a screen reader meets it as an alert.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->role(), QAccessible::AlertMessage);
    // The input is a bundled demo: the first dialog opens in the home folder, which has no
    // documents folder here.
    const QString input_folder = QDir::homePath();

    const struct
    {
        QString language;
        QString file;
        QString folder_before;
        QString saved;
    } cases[] = {
        { QStringLiteral("English"), QStringLiteral("first.csv"), input_folder,
            QStringLiteral("Saved first.csv") },
        { QStringLiteral("Japanese"), QStringLiteral("second.csv"), dir.path(),
            QStringLiteral("second.csv を保存しました") },
    };
    for (const auto &c : cases) {
        w->apply_language(c.language);
        QString folder;
        ModalAnswers answers({ [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            ASSERT_NE(dialog, nullptr);
            folder = dialog->directory().absolutePath();
            save_as(path(c.file))(widget);
        } });
        results_view(*w).export_buttons.at(QStringLiteral("csv"))->click();
        EXPECT_TRUE(answers.all_given());
        EXPECT_EQ(folder, QDir(c.folder_before).absolutePath()) << c.file.toStdString();
        EXPECT_TRUE(status->isVisible()) << c.file.toStdString();
        EXPECT_EQ(status->text(), c.saved);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), c.saved);
    }
    // A switch while it shows says it in the new language, to the eye and to screen readers.
    for (const auto &[language, saved] :
        { std::pair { QStringLiteral("English"), QStringLiteral("Saved second.csv") },
            std::pair { QStringLiteral("Japanese"), QStringLiteral("second.csv を保存しました") },
            std::pair { QStringLiteral("English"), QStringLiteral("Saved second.csv") } }) {
        w->apply_language(language);
        EXPECT_EQ(status->text(), saved);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), saved);
    }

    // Gone after its few seconds (the timer is run out at once here).
    auto *timer = status->findChild<QTimer *>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), ResultsPage::EXPORT_STATUS_MS);
    timer->start(0);
    QTest::qWait(20);
    EXPECT_FALSE(status->isVisible());
    w->apply_language(QStringLiteral("Japanese"));
    w->apply_language(QStringLiteral("English"));
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(status->text().isEmpty());

    // A failed export says nothing of the kind.
    write_bytes(path("plain_file"), "keep me");
    ModalAnswers failed({ save_as(path("plain_file/out.csv")) });
    results_view(*w).export_buttons.at(QStringLiteral("csv"))->click();
    EXPECT_TRUE(failed.all_given());
    EXPECT_TRUE(failure_message(*w).startsWith(QStringLiteral("Export failed")));
    EXPECT_FALSE(status->isVisible());
}

// The first save dialog opens beside the input only where the user may write a file (root may
// write anywhere, so this runs as an ordinary user); elsewhere in the home folder.
TEST_F(Export, TheFirstSaveDialogOpensBesideTheInputOnlyWhereAFileCanBeWritten)
{
    ASSERT_TRUE(norvessa::testing::let_others_traverse(dir.path()));
    const struct
    {
        const char *folder;
        QFileDevice::Permissions permissions;
        bool beside_input;
    } cases[] = {
        { "locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther,
            false },
        { "open", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther,
            true },
    };
    for (const auto &c : cases) {
        const QString folder = path(QString::fromLatin1(c.folder));
        const QString input = folder + QStringLiteral("/demo.xlsx");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(demo_path("demo_1"), input));
        ASSERT_TRUE(QFile::setPermissions(input, QFileInfo(input).permissions() | QFileDevice::ReadOther));
        ASSERT_TRUE(QFile::setPermissions(folder, c.permissions));
        DemoWindow window;
        Access::open(window, input);
        EXPECT_EQ(norvessa::testing::as_unprivileged_user(
                      [&] { return Access::export_folder(window); }),
            c.beside_input ? QFileInfo(folder).absoluteFilePath() : QDir::homePath())
            << c.folder;
        QFile::setPermissions(folder, c.permissions | QFileDevice::WriteOwner);
    }
}

TEST_F(Export, ThePictureHoldsEveryLegendEntryInItsStateWhereTheStripScrolls)
{
    // Eighty lines: far more than the three rows of entries the strip shows on screen.
    for (int i = 0; i < 67; ++i)
        Access::derive(
            *w, "average", { "Granite", "Quartz" }, QStringLiteral("Average number %1").arg(i));
    Access::generate(*w);
    QCoreApplication::processEvents();
    const auto legend = Access::legend(*w);
    ASSERT_EQ(legend.size(), 80u);
    const std::set<int> hidden = { 1, 40, 79 };
    for (int line : hidden)
        legend.at(line)->click();
    LegendStrip *strip = Access::legend_strip(*w);
    ASSERT_LT(results_view(*w).legend_row->height(), strip->heightForWidth(strip->width()) / 2);

    ASSERT_TRUE(Access::export_to_path(*w, QStringLiteral("png"), path("many.png")));
    const QImage image(path("many.png"));
    const qreal density = w->devicePixelRatioF();
    const QRect rect = Access::chart_image_rect(*w);
    const QPoint legend_at(
        strip->mapTo(results_view(*w).chart_panel, QPoint(0, 0)).x() - rect.left(),
        results_view(*w).legend_row->mapTo(results_view(*w).chart_panel, QPoint(0, 0)).y()
            - rect.top());
    const LegendLayout layout = strip->layout_at(strip->width());
    EXPECT_EQ(image.size(), QSize(rect.width(), legend_at.y() + layout.height) * density);

    // Each entry's box holds its name in the line's colour and the border of its state: solid
    // grey while shown, dashed on white while hidden.
    for (int line = 0; line < 80; ++line) {
        const QRect box = layout.rects[size_t(line)].translated(legend_at);
        const QRect pixels(box.topLeft() * density, box.size() * density);
        ASSERT_TRUE(image.rect().contains(pixels)) << line;
        const QColor colour(QLatin1String(line_color(line)));
        int named = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                named += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue())
                    < 60;
            }
        EXPECT_GT(named, 2 * layout.texts[size_t(line)].size()) << "line " << line;
        int white = 0;
        for (int x = pixels.left() + 8; x <= pixels.right() - 8; ++x)
            white += qGray(image.pixel(x, pixels.top())) > 250;
        if (hidden.count(line))
            EXPECT_GT(white, (pixels.width() - 16) / 2) << "line " << line << " dashed";
        else
            EXPECT_EQ(white, 0) << "line " << line << " solid";
    }
}

namespace {

// The button a person sees with this text, wherever the window keeps it.
QAbstractButton *shown_button(QWidget &window, const QString &text)
{
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void click_row(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->scrollToItem(found.front());
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

} // namespace

// Every group carried, each but Basalt minus Basalt through the processing page's Subtract, only
// the differences generated: the window's table and `norvessa-aquagram -b Basalt`'s, byte for
// byte.
TEST(ExportRoutes, TheWindowsSubtractRouteGivesTheBatchCommandsBaselineTable)
{
    QTemporaryDir dir;
    auto w = std::make_unique<DemoWindow>();
    w->apply_language(QStringLiteral("English"));
    w->resize(1400, 900);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->open_input(demo_path("demo_1"));
    QTest::mouseClick(shown_button(*w, QStringLiteral("Select all")), Qt::LeftButton);
    QTest::mouseClick(
        shown_button(*w, QStringLiteral("Continue to row processing")), Qt::LeftButton);
    ASSERT_EQ(w->current_page(), DemoWindow::PROCESS);

    for (SegmentedControl *control : w->findChildren<SegmentedControl *>())
        if (QToolButton *subtract = control->button(QStringLiteral("subtract")))
            QTest::mouseClick(subtract, Qt::LeftButton);
    auto *operands = w->findChild<QListWidget *>(QStringLiteral("demoPreparedRowsList"));
    ASSERT_TRUE(operands);
    ASSERT_EQ(operands->count(), 13);
    for (int i = 0; i < operands->count(); ++i)
        if (operands->item(i)->text() != u"Basalt")
            click_row(operands, operands->item(i)->text());
    click_row(
        w->findChild<QListWidget *>(QStringLiteral("demoBaselineList")), QStringLiteral("Basalt"));
    QTest::mouseClick(shown_button(*w, QStringLiteral("Create subtract row(s)")), Qt::LeftButton);

    auto *inputs = w->findChild<QListWidget *>(QStringLiteral("demoProcessedRowsList"));
    ASSERT_TRUE(inputs);
    int differences = 0;
    for (int i = 0; i < inputs->count(); ++i) {
        inputs->scrollToItem(inputs->item(i));
        QCoreApplication::processEvents();
        auto *row = qobject_cast<ProcessedRowWidget *>(inputs->itemWidget(inputs->item(i)));
        if (row && row->name().endsWith(QStringLiteral(" \u2212 Basalt"))) {
            QTest::mouseClick(row->checkbox(), Qt::LeftButton);
            ++differences;
        }
    }
    ASSERT_EQ(differences, 12);
    QTest::mouseClick(
        shown_button(*w, QStringLiteral("Generate Classic-12 Aquagram\u00ae")), Qt::LeftButton);
    ASSERT_EQ(w->current_page(), DemoWindow::RESULTS);

    const ModalAnswers answers({ save_as(dir.filePath(QStringLiteral("window.csv"))) });
    QTest::mouseClick(shown_button(*w, QStringLiteral("Export CSV")), Qt::LeftButton);
    EXPECT_TRUE(answers.all_given());

    run_program(QStringLiteral(NORVESSA_BIN_DIR "/norvessa-aquagram"),
        { QStringLiteral("-b"), QStringLiteral("Basalt"), QStringLiteral("-o"),
            dir.filePath(QStringLiteral("batch.csv")), demo_path("demo_1") });
    const QByteArray window_table = file_bytes(dir.filePath(QStringLiteral("window.csv")));
    EXPECT_EQ(window_table, file_bytes(dir.filePath(QStringLiteral("batch.csv"))));
    EXPECT_TRUE(window_table.startsWith("WAMACS,Granite \xe2\x88\x92 Basalt (#0070c0),Quartz "))
        << window_table.left(80).toStdString();
}

// The failure box is modal: a screen reader's press or toggle on the window behind it does
// nothing until it is closed, and the window's controls work again once it has been.
TEST_F(Export, BehindTheFailureBoxTheWindowRefusesAScreenReadersActions)
{
    const auto act = [](QWidget *widget, const QString &action) {
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(item && item->actionInterface());
        item->actionInterface()->doAction(action);
    };
    write_bytes(path("plain_file"), "keep me");
    EXPECT_FALSE(Access::export_to_path(*w, QStringLiteral("csv"), path("plain_file/out.csv")));
    const auto boxes = w->findChildren<QMessageBox *>(QStringLiteral("demoExportFailedMessage"));
    ASSERT_EQ(boxes.size(), 1);
    QPointer<QMessageBox> box = boxes.front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));

    act(w->japanese_button, QAccessibleActionInterface::toggleAction());
    act(results_view(*w).results_back_button, QAccessibleActionInterface::pressAction());
    act(w->rail_steps[0].frame, QAccessibleActionInterface::pressAction());
    QTest::qWait(300); // a press that got through clicks once its short animation ends
    EXPECT_EQ(w->language(), QStringLiteral("English"));
    EXPECT_EQ(w->current_page(), DemoWindow::RESULTS);

    // The box's own button answers, and closes it.
    act(box->button(QMessageBox::Ok), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }));
    EXPECT_TRUE(results_view(*w).results_back_button->isEnabled());
    act(w->japanese_button, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(w->language(), QStringLiteral("Japanese"));
    w->apply_language(QStringLiteral("English"));
    act(results_view(*w).results_back_button, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->current_page() == DemoWindow::PROCESS; }));
}

// A bundled demo sits among the program's own files: the first save dialog proposes the user's
// documents folder, or the home folder where there is none, even where the demo's folder could
// take a file.
TEST_F(Export, TheFirstSaveDialogFromABundledDemoOpensInTheUsersDocuments)
{
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_FALSE(QFileInfo::exists(documents));
    EXPECT_EQ(Access::export_folder(*w), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(QFileInfo(Access::export_folder(*w)).canonicalFilePath(),
        QFileInfo(documents).canonicalFilePath());
    QDir(documents).removeRecursively();
}
