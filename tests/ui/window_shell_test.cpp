/*
 * Builds real DemoWindow objects and checks what a user meets in them: the page shown, the marks
 * and availability of the rail steps, the error page, the texts, the stored preferences and the
 * widths at several font scales. Tests that need a later workflow stage write the window's private
 * state through DemoWindowTestAccess, then call set_page, navigate_rail or open_input and read the
 * outcome back through the widgets. Two tests drive a RailStepFrame on its own with a recording
 * callback. Language, font scale and theme live in Settings, outside any one window, so a test
 * that changes them there has to put the usual values back for the tests that follow.
 */
#include "config/settings.h"
#include "qt_printers.h"
#include "util/error.h"
#include "widgets/rail_step_frame.h"
#include "window/demo_window.h"
#include "window/pages/open_page.h"
#include "window/pages/processing_page.h"
#include "window/pages/results_page.h"
#include "window/pages/selection_page.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace norvessa {

// Reaches the window's workflow state the way the later pages will fill it.
struct DemoWindowTestAccess
{
    // Only the presence of the optional counts for has_input and the rail, so an empty
    // SpectralData is enough to stand for an opened file.
    static void load_input(DemoWindow &w) { w.data_ = SpectralData {}; }
    // Fills three members together so that they agree: the one prepared row is named "A", the
    // processed rows copy it, and the checked name refers to that same row.
    static void prepare_rows(DemoWindow &w)
    {
        w.prepared_rows_ = { PreviewProcessedRow { QStringLiteral("A"), {}, 3 } };
        w.processed_rows_ = w.prepared_rows_;
        w.checked_processed_names_ = { QStringLiteral("A") };
    }
    // Runs no analysis; it puts an empty result in place, which is enough for has_result and for
    // the last rail step to count as reachable.
    static void generate(DemoWindow &w) { w.analysis_ = DemoAnalysis {}; }
    static bool has_input(const DemoWindow &w) { return w.data_.has_value(); }
    static size_t prepared_count(const DemoWindow &w) { return w.prepared_rows_.size(); }
    static bool has_result(const DemoWindow &w) { return w.analysis_.has_value(); }
    static QSet<QString> checked(const DemoWindow &w) { return w.checked_processed_names_; }
    // Returns -1 when there is no summary at all, which keeps that state apart from a summary that
    // holds zero groups.
    static int group_count(const DemoWindow &w)
    {
        return w.repeat_summary_ ? static_cast<int>(w.repeat_summary_->group_count()) : -1;
    }
    // The count stays optional on its way out, so a comparison with a plain number such as 13
    // fails when the page has no count for the key.
    static std::optional<int> bundled_count(const DemoWindow &w, const QString &key)
    {
        return w.empty_page->demo_group_count(key);
    }
    static bool has_recipe(const DemoWindow &w) { return w.recipe_.has_value(); }
};

} // namespace norvessa

using namespace norvessa;
using Access = DemoWindowTestAccess;

namespace {

// Joins the mark characters in rail order, so a whole rail compares as one string: "✓●○○" is the
// first step done, the second current and the last two pending.
QString marks(const DemoWindow &w)
{
    QString text;
    for (const auto &step : w.rail_steps)
        text += step.mark->text();
    return text;
}

// Gives one digit for each step, 1 for enabled, so "1100" means that the first two can be chosen.
// On the way it also checks that the property, the cursor and the accessible description of a step
// agree with its enabled state, so a call to it is a test in itself.
QString availability(const DemoWindow &w)
{
    QString text;
    for (const auto &step : w.rail_steps) {
        const bool enabled = step.frame->isEnabled();
        // toString() turns a bool property into "true" or "false" as well, so the check holds
        // whether the property is stored as a bool or as text.
        EXPECT_EQ(step.frame->property("available").toString(),
            enabled ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(step.frame->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(step.frame->accessibleDescription(),
            enabled ? QStringLiteral("Select to return to this workflow step.")
                    : QStringLiteral("Complete the earlier workflow steps first."));
        text += enabled ? u'1' : u'0';
    }
    return text;
}

} // namespace

// Pins down the state of a window that has been given no file: the empty page, the first step
// current, and nothing further along the rail enabled.
TEST(DemoWindowShell, StartsOnTheEmptyPageWithOnlyTheFirstStageOpen)
{
    DemoWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("demoScreen"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Norvessa Preview"));
    EXPECT_EQ(w.minimumSize(), QSize(1060, 720));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.page_stack->count(), 5);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    EXPECT_EQ(marks(w), QStringLiteral("●○○○"));
    EXPECT_EQ(availability(w), QStringLiteral("1000"));
    // The stage is read from a frame, a title and a detail label in turn, because a dynamic
    // property belongs to one widget and is not passed on to its children.
    EXPECT_EQ(w.rail_steps[0].frame->property("stage").toString(), QStringLiteral("current"));
    EXPECT_EQ(w.rail_steps[2].title->property("stage").toString(), QStringLiteral("pending"));
    EXPECT_EQ(w.rail_steps[2].detail->property("stage").toString(), QStringLiteral("pending"));
    // The page positions match the page constants.
    EXPECT_EQ(w.page_stack->indexOf(w.empty_page), DemoWindow::EMPTY);
    EXPECT_EQ(w.page_stack->indexOf(w.loaded_page), DemoWindow::SELECT);
    EXPECT_EQ(w.page_stack->indexOf(w.process_page), DemoWindow::PROCESS);
    EXPECT_EQ(w.page_stack->indexOf(w.results_page), DemoWindow::RESULTS);
    EXPECT_EQ(w.page_stack->indexOf(w.error_page), DemoWindow::ERROR);
}

// Expects the English button to be checked from the start, so it relies on the stored language
// being English. Tests that switch to Japanese switch back at their end for this reason.
TEST(DemoWindowShell, RailTextsNamesAndControls)
{
    DemoWindow w;
    EXPECT_EQ(w.rail->objectName(), QStringLiteral("demoRail"));
    EXPECT_EQ(w.rail->width(), 246);
    EXPECT_EQ(w.brand_label->text(), QStringLiteral("Norvessa"));
    EXPECT_EQ(w.edition_label->text(), QStringLiteral("PREVIEW EDITION"));
    EXPECT_EQ(
        w.tagline_label->text(), QStringLiteral("Reading the language of water\nin spectra."));
    const QStringList titles
        = { "Open MicroNIR file", "Select sample groups", "Process rows", "Classic-12 WAMACS" };
    const QStringList details = { ".sam, CSV, or XLSX", "Choose the groups to prepare",
        "Average, Add, or Subtract", "Aquagram® and results" };
    // An assertion rather than an expectation, because the loop below indexes four steps and would
    // read past the end of a shorter list.
    ASSERT_EQ(w.rail_steps.size(), 4u);
    // Steps are indexed from 0 in the code but named from 1 for the user, so index 0 has the
    // accessible name "Go to workflow step 1".
    for (int i = 0; i < 4; ++i) {
        const auto &step = w.rail_steps[i];
        EXPECT_EQ(step.frame->objectName(), QStringLiteral("demoStep"));
        EXPECT_EQ(step.mark->objectName(), QStringLiteral("demoStepMark"));
        EXPECT_EQ(step.mark->width(), 16);
        EXPECT_EQ(step.title->text(), titles[i]);
        EXPECT_EQ(step.detail->text(), details[i]);
        EXPECT_TRUE(step.title->wordWrap() && step.detail->wordWrap());
        EXPECT_EQ(
            step.frame->accessibleName(), QStringLiteral("Go to workflow step %1").arg(i + 1));
    }
    EXPECT_EQ(w.settings_button->objectName(), QStringLiteral("demoSettingsButton"));
    EXPECT_EQ(w.settings_button->toolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(w.settings_button->accessibleName(), QStringLiteral("Open Preview settings"));
    EXPECT_EQ(w.settings_button->iconSize(), QSize(18, 18));
    EXPECT_FALSE(w.settings_button->icon().isNull());
    EXPECT_EQ(w.english_button->text(), QStringLiteral("EN"));
    EXPECT_EQ(w.japanese_button->text(), QStringLiteral("JA"));
    EXPECT_EQ(w.english_button->property("demoLanguage").toString(), QStringLiteral("English"));
    EXPECT_EQ(w.japanese_button->property("demoLanguage").toString(), QStringLiteral("Japanese"));
    EXPECT_TRUE(w.english_button->isChecked());
    EXPECT_FALSE(w.japanese_button->isChecked());
    EXPECT_EQ(w.english_button->accessibleName(), QStringLiteral("Switch language to English"));
    EXPECT_EQ(w.japanese_button->toolTip(), QStringLiteral("Switch language to Japanese"));
    // A Settings object made here knows nothing of the window, so the language can be read from it
    // only if it reached the store.
    EXPECT_EQ(Settings().demo_language(), QStringLiteral("English")); // stored at start
}

// Shows that the two parts of the rail have different sources. The marks follow the page alone,
// while availability follows the input, rows and result that exist, whatever page is shown.
TEST(DemoWindowShell, MarksAndAvailabilityFollowPageAndState)
{
    struct Case
    {
        const char *what;
        bool input, rows, result;
        int page;
        const char *marks;
        const char *available;
    };
    // The two SELECT rows have the same marks "✓●○○", but the one with a result keeps all four
    // steps open, "1111" against "1100". Likewise an ERROR page always marks the first step as
    // current, yet after a failed generation the input and rows still keep three steps open.
    const Case cases[] = {
        { "results page", true, true, true, DemoWindow::RESULTS, "✓✓✓●", "1111" },
        { "processing page", true, true, false, DemoWindow::PROCESS, "✓✓●○", "1110" },
        { "selection page", true, false, false, DemoWindow::SELECT, "✓●○○", "1100" },
        { "failed open", false, false, false, DemoWindow::ERROR, "●○○○", "1000" },
        { "failed generation", true, true, false, DemoWindow::ERROR, "●○○○", "1110" },
        { "back to selection with a result", true, true, true, DemoWindow::SELECT, "✓●○○", "1111" },
        { "empty page with everything kept", true, true, true, DemoWindow::EMPTY, "●○○○", "1111" },
    };
    for (const Case &c : cases) {
        // A new window for each row, so state written for one case cannot enable steps in the
        // next.
        DemoWindow w;
        if (c.input)
            Access::load_input(w);
        if (c.rows)
            Access::prepare_rows(w);
        if (c.result)
            Access::generate(w);
        // Comes after the state is written, because the access helpers set members without telling
        // the window; this is the call after which the rail has to show them.
        w.set_page(c.page);
        EXPECT_EQ(w.current_page(), c.page) << c.what;
        // The marks lie outside ASCII and are decoded as UTF-8; the availability digits are plain
        // ASCII, for which Latin-1 does.
        EXPECT_EQ(marks(w), QString::fromUtf8(c.marks)) << c.what;
        EXPECT_EQ(availability(w), QString::fromLatin1(c.available)) << c.what;
    }
}

// Calls navigate_rail directly, past the disabled frames, so the refusal has to come from the
// method itself: with no input, stages 1 and 2 leave the page as it was.
TEST(DemoWindowShell, NavigationGoesOnlyWhereInputsExistAndKeepsState)
{
    DemoWindow w;
    w.navigate_rail(2);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    w.navigate_rail(1);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);

    // No window call stands between these writes and navigate_rail(2), so navigation has to go by
    // the state present at the moment it is called.
    Access::load_input(w);
    Access::prepare_rows(w);
    w.navigate_rail(2);
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);
    w.navigate_rail(3); // no result yet
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);

    // Going back to the first stage is a change of page only. The input, the one row and its
    // checked name all survive, so the rail still reads "1110" and the later stages can be entered
    // again without repeating any work.
    w.navigate_rail(0);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    EXPECT_TRUE(Access::has_input(w));
    EXPECT_EQ(Access::prepared_count(w), 1u);
    EXPECT_EQ(Access::checked(w), QSet<QString> { QStringLiteral("A") });
    EXPECT_EQ(availability(w), QStringLiteral("1110"));

    w.navigate_rail(1);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    w.navigate_rail(2);
    EXPECT_EQ(w.current_page(), DemoWindow::PROCESS);
    EXPECT_EQ(Access::checked(w), QSet<QString> { QStringLiteral("A") });
}

TEST(DemoWindowShell, OnlyALeftPressOnAnEnabledStepNavigates)
{
    DemoWindow w;
    Access::load_input(w);
    // The input was written behind the window's back; setting the page again lets the second step
    // become enabled before the clicks are sent to it.
    w.set_page(DemoWindow::EMPTY);
    RailStepFrame *select_step = w.rail_steps[1].frame;
    RailStepFrame *process_step = w.rail_steps[2].frame;

    QTest::mouseClick(select_step, Qt::RightButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
    QTest::mouseClick(select_step, Qt::MiddleButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);

    // Without this the next click would prove nothing: the page has to stay because the step is
    // disabled, so the test stops if it is not.
    ASSERT_FALSE(process_step->isEnabled());
    QTest::mouseClick(process_step, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);

    QTest::mouseClick(select_step, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    QTest::mouseClick(w.rail_steps[0].frame, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
}

TEST(DemoWindowShell, RailStepFrameCallsBackWithItsStage)
{
    // Records every callback in order, so one comparison at the end covers both the stage passed
    // and the number of calls.
    std::vector<int> calls;
    RailStepFrame frame(2, [&](int stage) { calls.push_back(stage); });
    // The frame is in no layout and is never shown, so it is given a size here; QTest clicks at
    // the centre of the widget when no position is passed.
    frame.resize(100, 30);
    EXPECT_EQ(frame.accessibleName(), QStringLiteral("Go to workflow step 3"));
    EXPECT_EQ(frame.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&frame, Qt::LeftButton);
    QTest::mouseClick(&frame, Qt::RightButton);
    frame.setEnabled(false);
    QTest::mouseClick(&frame, Qt::LeftButton);
    // Three clicks give one call: the right button and the disabled frame add nothing. The
    // callback gets the stage 2 as constructed, not the 3 that appears in the accessible name.
    EXPECT_EQ(calls, std::vector<int> { 2 });
}

// The keyboard and a screen reader reach a step as a click does, and a disabled step as a
// click does not.
TEST(DemoWindowShell, RailStepTakesTheKeyboardAndTheScreenReadersPress)
{
    // Keyboard focus needs a window on the screen, so the frame lives in a shown parent here,
    // which also owns and deletes it.
    QWidget window;
    std::vector<int> calls;
    auto *frame = new RailStepFrame(
        1, [&](int stage) { calls.push_back(stage); }, &window);
    frame->resize(100, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    frame->setFocus();
    EXPECT_TRUE(frame->hasFocus());
    QTest::keyClick(frame, Qt::Key_Space);
    QTest::keyClick(frame, Qt::Key_Return);
    // Qt keeps and owns the interface it returns, so it is not deleted here and the same pointer
    // can be asked again after the frame is disabled.
    QAccessibleInterface *step = QAccessible::queryAccessibleInterface(frame);
    ASSERT_TRUE(step && step->actionInterface());
    EXPECT_EQ(step->role(), QAccessible::Button);
    EXPECT_EQ(step->text(QAccessible::Name), QStringLiteral("Go to workflow step 2"));
    EXPECT_TRUE(step->state().focusable);
    EXPECT_EQ(step->actionInterface()->actionNames(),
        QStringList { QAccessibleActionInterface::pressAction() });
    step->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One call each from Space, Return and the accessible press action, all with the stage 1.
    EXPECT_EQ(calls, (std::vector<int> { 1, 1, 1 }));

    // Qt takes the focus from a widget that is disabled. The interface obtained earlier has to
    // notice the change too: it offers no action and no longer reports itself as focusable, and a
    // press sent anyway leaves the count at three.
    frame->setEnabled(false);
    EXPECT_FALSE(frame->hasFocus());
    EXPECT_TRUE(step->actionInterface()->actionNames().isEmpty());
    EXPECT_FALSE(step->state().focusable);
    step->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClick(frame, Qt::Key_Space);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(DemoWindowShell, FailedOpenShowsTheErrorPageAndClearsTheRoute)
{
    DemoWindow w;
    // Fills the whole route first, so that the checks after the failed open show state being
    // cleared and not state that was never there.
    Access::load_input(w);
    Access::prepare_rows(w);
    Access::generate(w);
    const QString missing = QStringLiteral("/nonexistent/folder/scans.csv");
    w.open_input(missing);
    EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
    EXPECT_FALSE(Access::has_input(w));
    EXPECT_EQ(Access::prepared_count(w), 0u);
    EXPECT_FALSE(Access::has_result(w));
    EXPECT_EQ(marks(w), QStringLiteral("●○○○"));
    // Differs from a failed generation, which shows the same page with "1110": a failed open
    // leaves no input to return to, so only the first step stays open.
    EXPECT_EQ(availability(w), QStringLiteral("1000"));
    EXPECT_TRUE(
        w.status_label->text().startsWith(QStringLiteral("Norvessa could not read this file: ")));

    QTest::mouseClick(w.error_back_button, Qt::LeftButton);
    EXPECT_EQ(w.current_page(), DemoWindow::EMPTY);
}

TEST(DemoWindowShell, OpeningRealFilesMovesAlongTheRouteOrToTheErrorPage)
{
    DemoWindow w;
    EXPECT_TRUE(Access::has_recipe(w));
    EXPECT_EQ(Access::bundled_count(w, QStringLiteral("demo_1")), 13);
    EXPECT_EQ(Access::bundled_count(w, QStringLiteral("demo_2")), 12);

    // The fixtures folder is a macro that expands to a string literal, so the compiler joins it
    // with the rest of the path inside QStringLiteral.
    w.open_input(QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.csv"));
    EXPECT_EQ(w.current_page(), DemoWindow::SELECT);
    EXPECT_EQ(Access::group_count(w), 12);
    EXPECT_EQ(marks(w), QStringLiteral("✓●○○"));

    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file therefore exists, and the refusal below is about its type, not about a missing file.
    QFile(notes).open(QIODevice::WriteOnly);
    w.open_input(notes);
    EXPECT_EQ(w.current_page(), DemoWindow::ERROR);
    // -1 means that the summary of 12 groups from the file opened before is gone, not merely
    // empty.
    EXPECT_EQ(Access::group_count(w), -1);
    EXPECT_EQ(w.error_file_label->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(w.status_label->text(),
        QStringLiteral("Norvessa could not read this file: Demo accepts only MicroNIR .sam, vendor "
                       "CSV, or vendor XLSX files."));
}

// A file name or an excerpt longer than the card without a place to break (a name of one long
// token) wraps inside the token: the heading and the message stay within the card and are as
// tall as all of their lines.
TEST(DemoWindowShell, TheErrorPageWrapsLongTokensInsideTheCard)
{
    QTemporaryDir dir;
    // The name comes to 184 characters, with no space or hyphen at which ordinary wrapping could
    // break it.
    const QString long_name = QString(180, u'n') + QStringLiteral(".txt");
    QFile(dir.filePath(long_name)).open(QIODevice::WriteOnly);
    const QString excerpt_csv = dir.filePath(QStringLiteral("header.csv"));
    {
        // The inner scope closes the file, and so flushes it, before a window opens the same path.
        // The run of 200 digits in the header is the long token that ends up in the error message.
        QFile f(excerpt_csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Sample,1342,1512,Site," + QByteArray(200, '7') + "\nA-1,1,2,x,y\n");
    }
    for (const QString &path : { dir.filePath(long_name), excerpt_csv }) {
        DemoWindow w;
        // Smaller than the window's minimum of 1060 × 720, which Qt applies to resize(), so the
        // page is laid out at the smallest size a user can give it.
        w.resize(900, 700);
        w.show();
        w.open_input(path);
        ASSERT_EQ(w.current_page(), DemoWindow::ERROR);
        // Geometry is read below, so the pending layout events have to be handled first; before
        // that the labels may still have the sizes they had for other texts.
        QApplication::processEvents();
        auto *card = w.error_page->findChild<QFrame *>(QStringLiteral("demoErrorCard"));
        ASSERT_NE(card, nullptr);
        for (QLabel *label : { w.error_file_label, w.status_label }) {
            SCOPED_TRACE(label->text().toStdString());
            // geometry() is in the coordinates of the label's parent, so this comparison supposes
            // that the labels sit directly in the card.
            EXPECT_LE(label->geometry().right(), card->contentsRect().right());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
        // The long token itself takes more than one line.
        const QLabel *longest = path == excerpt_csv ? w.status_label : w.error_file_label;
        // The long token lands in a different label for each file: in the heading for the long
        // name, in the message for the CSV header. More than two font heights means that it really
        // was wrapped there.
        EXPECT_GT(longest->height(), 2 * longest->fontMetrics().height());
    }
}

TEST(DemoWindowShell, ErrorPageLayoutAndStatusLine)
{
    // The window is never shown here, so the card is judged by its size hint and maximum and not
    // by an actual width.
    DemoWindow w;
    auto *card = w.error_page->findChild<QFrame *>(QStringLiteral("demoErrorCard"));
    ASSERT_NE(card, nullptr);
    // At least 520 px wide where the page has the room; only a page narrowed by large text
    // makes it narrower (see ScaleLayout).
    EXPECT_GE(card->sizeHint().width(), 520);
    EXPECT_EQ(card->maximumWidth(), 760);
    EXPECT_EQ(w.error_eyebrow->text(), QStringLiteral("FILE NEEDS ATTENTION"));
    EXPECT_EQ(w.error_eyebrow->objectName(), QStringLiteral("demoEyebrow"));
    EXPECT_EQ(w.error_file_label->objectName(), QStringLiteral("demoHeading"));
    EXPECT_EQ(w.status_label->objectName(), QStringLiteral("demoErrorText"));
    EXPECT_EQ(w.error_hint->objectName(), QStringLiteral("demoMuted"));
    EXPECT_TRUE(w.error_hint->text().startsWith(QStringLiteral("The Preview expects")));
    EXPECT_EQ(w.error_back_button->text(), QStringLiteral("Back"));
    EXPECT_EQ(w.error_back_button->objectName(), QStringLiteral("demoPrimaryButton"));
    EXPECT_EQ(w.error_guidance_button->text(), QStringLiteral("View input guidance"));
    EXPECT_EQ(w.error_guidance_button->objectName(), QStringLiteral("demoSecondaryButton"));
    // The status line is the label on the error page that also carries the message of a failed
    // open, so the text set here replaces it.
    w.set_status(QStringLiteral("Something failed."));
    EXPECT_EQ(w.status_label->text(), QStringLiteral("Something failed."));
}

// In English the user sees the exception's own text, whichever class it has. In Japanese both
// exceptions give the same catalogue sentence, so no English detail shows up in a Japanese window.
TEST(DemoWindowShell, FailureDetailIsOneFixedSentenceInJapanese)
{
    DemoWindow w;
    const Error own(QStringLiteral("The file holds no spectra."));
    const std::runtime_error other("disk on fire");
    EXPECT_EQ(w.display_error(own), QStringLiteral("The file holds no spectra."));
    EXPECT_EQ(w.display_error(other), QStringLiteral("disk on fire"));
    w.apply_language(QStringLiteral("Japanese"));
    EXPECT_EQ(Settings().demo_language(), QStringLiteral("Japanese"));
    EXPECT_TRUE(w.japanese_button->isChecked());
    EXPECT_FALSE(w.english_button->isChecked());
    // Asked for after the switch, so t() answers in the language that display_error has to use;
    // the second argument is the English wording of the same key.
    const QString fixed = w.t(QStringLiteral("input_error_detail"),
        QStringLiteral("Check the input data format or values."));
    EXPECT_EQ(w.display_error(own), fixed);
    EXPECT_EQ(w.display_error(other), fixed);
    // The language was written to Settings, so leaving it at Japanese would change what the next
    // new window starts with.
    w.apply_language(QStringLiteral("English"));
    EXPECT_EQ(Settings().demo_language(), QStringLiteral("English"));
}

// Fractions are cut off: 110 % gives 246 × 1.1 = 270.6, so 270, and 16 × 1.1 = 17.6, so 17. The
// value 125 gets the widths of 120 %: 246 × 1.2 = 295.2, so 295, and 16 × 1.2 = 19.2, so 19.
TEST(DemoWindowShell, FontScaleSetsRailAndMarkWidths)
{
    struct Case
    {
        int percent, rail, mark;
    };
    DemoWindow w;
    w.resize(1500, 900); // wide enough that the rail's share of the window does not hold it back
    // The scales jump up and down on one window, so a width computed from the previous one instead
    // of from the usual 246 and 16 would drift and fail. The usual 100 % comes last.
    for (const Case &c : { Case { 200, 492, 32 }, Case { 90, 221, 14 }, Case { 110, 270, 17 },
             Case { 125, 295, 19 }, Case { 100, 246, 16 } }) {
        w.apply_font_scale(c.percent);
        // Equal minimum and maximum widths fix the rail, so the layout can neither stretch nor
        // squeeze it.
        EXPECT_EQ(w.rail->minimumWidth(), c.rail) << c.percent;
        EXPECT_EQ(w.rail->maximumWidth(), c.rail) << c.percent;
        for (const auto &step : w.rail_steps)
            EXPECT_EQ(step.mark->maximumWidth(), c.mark) << c.percent;
    }
}

// Above the usual text the rail grows with it only up to 35 % of the window's width, never
// narrower than its usual width, and follows the window when it is resized.
TEST(DemoWindowShell, RailStopsAtItsShareOfTheWindow)
{
    struct Case
    {
        int window_width, percent, rail;
    } cases[] = {
        { 1060, 200, 371 }, // 1060 × 0.35 = 371 rather than 492
        { 1060, 150, 369 }, // 246 × 1.5 = 369 is within its share
        { 1060, 100, 246 }, { 1060, 90, 221 }, // the usual width and below it unchanged
        { 1300, 200, 455 }, { 1500, 200, 492 }, // 1300 × 0.35 = 455; at 1500 px the full 492
    };
    DemoWindow w;
    w.show();
    for (const Case &c : cases) {
        // Size first, then scale, then the pending events, so that the rail width read below
        // belongs to this pair of values.
        w.resize(c.window_width, 720);
        w.apply_font_scale(c.percent);
        QCoreApplication::processEvents();
        // The expected rail width is a share of this window width, so it means something only if
        // the window really took the size asked for.
        EXPECT_EQ(w.width(), c.window_width);
        EXPECT_EQ(w.rail->width(), c.rail) << c.window_width << " px at " << c.percent << " %";
    }
    w.apply_font_scale(100);
}

TEST(DemoWindowShell, StoredPreferencesShapeTheNewWindow)
{
    {
        // Written before the window exists, because the test is about what the constructor reads;
        // no setter is called on the window itself.
        Settings s;
        s.set_demo_font_scale(200);
        s.set_demo_theme(ThemeName::AQUA);
    }
    DemoWindow w;
    EXPECT_EQ(w.font_scale(), 200);
    EXPECT_EQ(w.rail->maximumWidth(), 371); // 492 at 200 %, held to 35 % of the 1060-px window
    // The mark doubles in full, 16 × 2 = 32, although the rail around it is held back by the
    // window's width.
    EXPECT_EQ(w.rail_steps[0].mark->maximumWidth(), 32);
    EXPECT_EQ(w.property("demoTheme").toString(), QStringLiteral("Aqua"));
    {
        // Puts the usual scale and theme back in the store; otherwise later windows would start
        // with a wide rail and fail the checks that expect 246 px.
        Settings s;
        s.set_demo_font_scale(100);
        s.set_demo_theme(ThemeName::LIGHT);
    }
}
