// The six help topics, their info buttons and topic dialogs, and the addresses they open.
#include "config/settings.h"
#include "dialogs/info_dialog.h"
#include "dialogs/info_topics.h"
#include "language_test_access.h"
#include "qt_printers.h"
#include "url_capture.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvessa;
using Access = LanguageTestAccess;

namespace {

// The language is passed around as its plain English name, to demo_info_topic(), DemoInfoDialog
// and apply_language() alike, so these two strings must match the names those functions know.
const QString EN = QStringLiteral("English");
const QString JA = QStringLiteral("Japanese");

// What one topic must give in both languages. The key selects the topic and is also what a button
// carries in its "topicKey" property. The help path is joined to HELP_BASE_URL, so it has no
// leading slash, and an empty path means the base address itself.
struct TopicCase
{
    const char *key;
    const char *english_title;
    const char *japanese_title;
    const char *help_path;
};

// Nearly every test here loops over this table, so a new topic needs a row. The first test
// compares the row count with DEMO_INFO_TOPIC_KEYS and stops if they differ.
const TopicCase TOPICS[] = {
    { "introduction", "About Aquaphotomics", "アクアフォトミクスについて", "" },
    { "input", "Open a MicroNIR data file", "MicroNIR データファイルを開く",
        "getting-started/#open-a-file" },
    { "recipe", "Preview workflow", "プレビュー版ワークフロー", "user-guide/#operations" },
    { "aquagram", "Classic-12 Aquagram®", "Classic-12 Aquagram®",
        "user-guide/#reading-the-aquagram" },
    { "results", "Classic-12 result table", "Classic-12 結果表", "user-guide/#overall-mean-table" },
    { "intervals", "Confidence intervals", "信頼区間", "user-guide/#confidence-intervals" },
    { "spectra", "Prepared spectra", "前処理済みスペクトル", "user-guide/#prepared-spectra" },
    { "exports", "Export results", "結果を出力", "tutorial/#export" },
};

// The table holds UTF-8 bytes, and decoding them as UTF-8 keeps the Japanese titles and the ® sign
// whole. Read as Latin-1, the two bytes of ® would become two characters and the comparison would
// fail.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(HelpTopics, TitlesBodiesAndAddressesInBothLanguages)
{
    // Addresses are formed by plain joining, so the base must end with a slash: base +
    // "tutorial/#export" is only an address because of it. These are assertions that stop the
    // test, since every address below builds on them.
    ASSERT_TRUE(HELP_BASE_URL.startsWith(u"https://"));
    ASSERT_TRUE(HELP_BASE_URL.endsWith(u'/'));
    ASSERT_EQ(DEMO_INFO_TOPIC_KEYS.size(), std::size(TOPICS));
    for (const TopicCase &c : TOPICS) {
        SCOPED_TRACE(c.key);
        const DemoInfoTopic english = demo_info_topic(u8(c.key), EN);
        const DemoInfoTopic japanese = demo_info_topic(u8(c.key), JA);
        EXPECT_EQ(english.title, u8(c.english_title));
        EXPECT_EQ(japanese.title, u8(c.japanese_title));
        // The key is the language-neutral identity of a topic, whereas title and body are
        // translated.
        EXPECT_EQ(japanese.key, english.key);
        // The help site is the same whatever language the topic is read in.
        EXPECT_EQ(english.help_url(), HELP_BASE_URL + u8(c.help_path));
        EXPECT_EQ(japanese.help_url(), english.help_url());
        for (const DemoInfoTopic &topic : { english, japanese }) {
            // Paragraphs are separated by exactly one empty line.
            EXPECT_FALSE(topic.body.contains(u"\n\n\n"));
            // With no newline at either end and no run of three, a pair of newlines can only stand
            // between two paragraphs. The count below therefore asks for at least two paragraphs
            // in every body.
            EXPECT_FALSE(topic.body.startsWith(u'\n') || topic.body.endsWith(u'\n'));
            EXPECT_GE(topic.body.count(u"\n\n"), 1);
        }
        // Titles may be equal in both languages, as with the aquagram topic, so it is the body
        // that shows a translation exists.
        EXPECT_NE(english.body, japanese.body);
    }
    EXPECT_TRUE(demo_info_topic(QStringLiteral("introduction"), EN)
                    .body.startsWith(u"Norvessa — Reading the language of water in spectra.\n\n"));
}

TEST(HelpTopics, HelpButtonOpensTheTopicAddressAndStaysOpen)
{
    // One capture serves all 16 clicks, eight topics in two languages. Each take() is compared
    // with a list of exactly one address, so it has to leave nothing behind for the next round,
    // and a click that opened two addresses would fail.
    test::UrlCapture browser;
    for (const TopicCase &c : TOPICS) {
        for (const QString &language : { EN, JA }) {
            SCOPED_TRACE(std::string(c.key) + " " + language.toStdString());
            DemoInfoDialog dialog(demo_info_topic(u8(c.key), language), language);
            dialog.show();
            QTest::mouseClick(dialog.help_button(), Qt::LeftButton);
            EXPECT_EQ(browser.take(), QStringList { HELP_BASE_URL + u8(c.help_path) });
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST(HelpTopics, DialogShowsItsTopicInTheLanguageItWasBuiltWith)
{
    const DemoInfoTopic topic = demo_info_topic(QStringLiteral("recipe"), JA);
    DemoInfoDialog japanese(topic, JA);
    EXPECT_EQ(japanese.objectName(), u"demoInfoDialog");
    EXPECT_EQ(japanese.windowTitle(), u"プレビュー版ワークフロー");
    EXPECT_EQ(japanese.accessibleName(), u"説明を開く: プレビュー版ワークフロー");
    EXPECT_EQ(japanese.title_label()->objectName(), u"demoInfoTitle");
    EXPECT_EQ(japanese.title_label()->text(), topic.title);
    EXPECT_EQ(japanese.body_label()->objectName(), u"demoInfoBody");
    EXPECT_EQ(japanese.body_label()->text(), topic.body);
    EXPECT_TRUE(japanese.body_label()->wordWrap());
    EXPECT_EQ(japanese.help_button()->objectName(), u"demoInfoHelpButton");
    EXPECT_EQ(japanese.help_button()->text(), u"Norvessa Help で詳しく見る");
    EXPECT_EQ(japanese.help_button()->accessibleName(),
        u"Norvessa Help を開く: プレビュー版ワークフロー");
    EXPECT_EQ(japanese.close_button()->text(), u"閉じる");
    EXPECT_GE(japanese.minimumWidth(), 440);

    // The language argument is left out here, and the check below holds the default to English.
    DemoInfoDialog english(demo_info_topic(QStringLiteral("recipe"), EN));
    EXPECT_EQ(english.language(), EN);
    EXPECT_EQ(english.accessibleName(), u"Information about Preview workflow");
    EXPECT_EQ(english.help_button()->accessibleName(), u"Open Norvessa Help: Preview workflow");
    EXPECT_EQ(english.close_button()->text(), u"Close");

    english.show();
    QTest::mouseClick(english.close_button(), Qt::LeftButton);
    EXPECT_FALSE(english.isVisible());
    // Close ends the dialog as rejected, the same result that reject() gives in the later tests.
    EXPECT_EQ(english.result(), QDialog::Rejected);
}

// Tool tip, accessible name and description of every "i" button, in the language in force, and
// after each switch at once.
TEST(HelpTopics, InfoButtonsFollowTheLanguage)
{
    DemoWindow w;
    for (const TopicCase &c : TOPICS) {
        // The window already has buttons for some topics. The rest are made here through the same
        // factory, which must enter them in info_buttons for the size check below to hold. Making
        // the window their parent gives them an owner that deletes them.
        if (!w.info_buttons.contains(u8(c.key)))
            Access::make_info_button(w, u8(c.key))->setParent(&w);
    }
    ASSERT_EQ(w.info_buttons.size(), qsizetype(std::size(TOPICS)));

    // The sequence covers both directions, Japanese to English and back, on the same buttons. Text
    // set once at construction, or changed in one direction only, would fail.
    for (const QString &language : { JA, EN, JA }) {
        w.apply_language(language);
        for (const TopicCase &c : TOPICS) {
            SCOPED_TRACE(std::string(c.key) + " " + language.toStdString());
            QToolButton *button = w.info_buttons.value(u8(c.key));
            // An assertion, because the lines below dereference the button.
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->objectName(), u"demoInfoButton");
            EXPECT_EQ(button->text(), u"i");
            EXPECT_EQ(button->property("topicKey").toString(), u8(c.key));
            if (language == EN) {
                const QString title = u8(c.english_title);
                EXPECT_EQ(button->toolTip(), title);
                EXPECT_EQ(button->accessibleName(), QStringLiteral("Information about ") + title);
                EXPECT_EQ(button->accessibleDescription(),
                    QStringLiteral("Open information about ") + title + u'.');
            } else {
                const QString title = u8(c.japanese_title);
                EXPECT_EQ(button->toolTip(), QStringLiteral("説明: ") + title);
                EXPECT_EQ(button->accessibleName(), QStringLiteral("説明を開く: ") + title);
                EXPECT_EQ(
                    button->accessibleDescription(), title + QStringLiteral(" の説明を開く。"));
            }
        }
    }
}

TEST(HelpTopics, ShowingATopicOpensAWindowModalDialogThatKeepsItsLanguage)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.apply_language(EN);

    // The dialog deletes itself after it is closed. QPointer turns null at that moment, which is
    // what the end of this test looks for; a raw pointer would dangle.
    QPointer<DemoInfoDialog> first = Access::show_info(w, QStringLiteral("exports"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    EXPECT_EQ(first->parentWidget(), &w);
    EXPECT_EQ(first->windowTitle(), u"Export results");
    EXPECT_EQ(Access::open_info_dialogs(w), 1);

    // The open dialog must keep its English text through this switch. Only a dialog built
    // afterwards takes the new language.
    w.apply_language(JA);
    EXPECT_EQ(first->title_label()->text(), u"Export results");
    EXPECT_EQ(first->close_button()->text(), u"Close");

    // Every click builds a new dialog, now in Japanese.
    QPointer<DemoInfoDialog> second = Access::show_info(w, QStringLiteral("exports"));
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(second->windowTitle(), u"結果を出力");
    EXPECT_EQ(Access::open_info_dialogs(w), 2);

    test::UrlCapture browser;
    QTest::mouseClick(second->help_button(), Qt::LeftButton);
    EXPECT_EQ(browser.take(), QStringList { HELP_BASE_URL + QStringLiteral("tutorial/#export") });

    second->reject();
    first->reject();
    // Closed dialogs leave the count at once, while their objects still wait for deletion.
    EXPECT_EQ(Access::open_info_dialogs(w), 0);
    // Deferred deletions are not carried out by a plain sendPostedEvents() or processEvents() call
    // here, so this event type is asked for by name. Without it both pointers would still be set
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST(HelpTopics, InputGuidanceOnTheErrorPageOpensTheInputTopic)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.apply_language(EN);
    w.open_input(QStringLiteral("/nonexistent/folder/scan.csv"));
    // The page is checked with no wait after open_input(), so a path that does not exist must lead
    // to the error page before the call returns.
    ASSERT_EQ(w.current_page(), DemoWindow::ERROR);

    QTest::mouseClick(w.error_guidance_button, Qt::LeftButton);
    // The dialog is found as a child of the window, which works because the window is its parent.
    const QList<DemoInfoDialog *> dialogs = w.findChildren<DemoInfoDialog *>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.front()->topic().key, u"input");
    EXPECT_EQ(dialogs.front()->windowTitle(), u"Open a MicroNIR data file");

    test::UrlCapture browser;
    QTest::mouseClick(dialogs.front()->help_button(), Qt::LeftButton);
    EXPECT_EQ(browser.take(),
        QStringList { HELP_BASE_URL + QStringLiteral("getting-started/#open-a-file") });
    dialogs.front()->reject();
    // The closed dialog remains a child of the window until its deferred deletion runs. Without
    // this line the second search would find two dialogs instead of one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same topic as the selection page's own "i" button.
    QToolButton *selection_info = w.info_buttons.value(QStringLiteral("input"));
    ASSERT_NE(selection_info, nullptr);
    // click() needs the button enabled but not visible, which matters because the window was last
    // seen on the error page and this button belongs to another page.
    selection_info->click();
    const QList<DemoInfoDialog *> again = w.findChildren<DemoInfoDialog *>();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.front()->topic().key, u"input");
    again.front()->reject();
}

// The topic heading keeps its own 18 px whatever text scale the window applies.
TEST(HelpTopics, TopicHeadingKeepsItsSizeAtEveryTextScale)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Goes below and above the normal scale and then back to it, so a heading size that is
    // multiplied, or that carries over from the previous scale, would show.
    for (int scale : { 90, 200, 100 }) {
        w.apply_font_scale(scale);
        DemoInfoDialog *dialog = Access::show_info(w, QStringLiteral("aquagram"));
        // A font from a style sheet takes effect when the widget is polished. Forcing that first
        // makes sure the size read below is the final one. QFontInfo then reports the font really
        // in use, not the one requested.
        dialog->title_label()->ensurePolished();
        EXPECT_EQ(QFontInfo(dialog->title_label()->font()).pixelSize(), 18) << scale;
        EXPECT_TRUE(dialog->title_label()->font().bold()) << scale;
        dialog->reject();
    }
}

// The whole body of every topic can be read: the wrapped text fits the label, and the label
// either fits the visible area or the area scrolls over all of it. Measured with the body's own
// font metrics, not the label's layout.
TEST(HelpTopics, EveryBodyShowsWholeInBothLanguagesAtEveryTextScale)
{
    DemoWindow w;
    w.resize(1060, 720);
    w.show();
    for (const QString &language : { EN, JA }) {
        w.apply_language(language);
        // Twelve scales, two languages and eight topics make 192 dialogs, so anything slow added
        // to this loop counts many times over.
        for (int scale = 90; scale <= 200; scale += 10) {
            w.apply_font_scale(scale);
            for (const TopicCase &c : TOPICS) {
                SCOPED_TRACE(std::string(c.key) + " " + language.toStdString() + " "
                    + std::to_string(scale));
                // The dialog lives on the stack although the window is its parent. It leaves scope
                // in each round before the window does and so removes itself from the parent,
                // which never gets to delete it.
                DemoInfoDialog dialog(demo_info_topic(u8(c.key), language), language, &w, scale);
                dialog.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                // Lets pending layout work finish, so the heights read below are the settled ones.
                QCoreApplication::processEvents();
                const QLabel *body = dialog.body_label();
                const QScrollArea *scroll = dialog.body_scroll();
                // Wraps the text at the label's real width in a rectangle 1048576 pixels high, so
                // the height is in effect unlimited and the result is what the text needs.
                const QRect text = QFontMetrics(body->font())
                                       .boundingRect(QRect(0, 0, body->width(), 1 << 20),
                                           Qt::TextWordWrap | Qt::AlignLeft, body->text());
                // One pixel is allowed for rounding: text 301 pixels high passes in a label of
                // 300, text of 302 does not.
                EXPECT_GE(body->height() + 1, text.height());
                const int visible = scroll->viewport()->height();
                if (body->height() > visible) {
                    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
                    // The scroll range must cover what does not fit. A body of 900 pixels in a
                    // visible area of 400 needs a maximum of at least 500 to bring its last line
                    // into view.
                    EXPECT_GE(scroll->verticalScrollBar()->maximum(), body->height() - visible);
                }
                // The dialog stays on the screen.
                EXPECT_LE(dialog.height(), dialog.screen()->availableGeometry().height());
                // The buttons show their whole text.
                for (const QPushButton *button : { dialog.help_button(), dialog.close_button() })
                    EXPECT_GE(button->height(), QFontMetrics(button->font()).height());
            }
        }
    }
}

TEST(HelpTopics, TopicTextGrowsWithTheWindowsTextScale)
{
    DemoWindow w;
    w.show();
    w.apply_font_scale(100);
    QPointer<DemoInfoDialog> normal = Access::show_info(w, QStringLiteral("recipe"));
    // The actual size at scale 100 is taken before the dialog closes and is the base for both
    // ratios below.
    const qreal normal_size = QFontInfo(normal->body_label()->font()).pointSizeF();
    normal->reject();
    w.apply_font_scale(200);
    QPointer<DemoInfoDialog> large = Access::show_info(w, QStringLiteral("recipe"));
    // Within a pixel of twice the size.
    EXPECT_NEAR(QFontInfo(large->body_label()->font()).pointSizeF() / normal_size, 2.0, 0.08);
    // The button is measured against the body text at scale 100, so button and body have to grow
    // to about the same size. The ratio may lie between 1.92 and 2.08.
    EXPECT_NEAR(QFontInfo(large->close_button()->font()).pointSizeF() / normal_size, 2.0, 0.08);
    // The first dialog is closed but still read here. That works only while its deferred deletion
    // has not run, so no event processing for deletions may be put between its reject() and this
    // line.
    EXPECT_GT(large->width(), normal->width());
    large->reject();
}
