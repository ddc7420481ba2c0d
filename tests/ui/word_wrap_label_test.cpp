// Wrapped labels keep words whole by their own line breaking and never change their text: the
// break rule on its own, the label at widths that used to split words, a long token, the
// height a layout gives it, copying, and the texts a screen reader meets on every page.
#include "dialogs/info_dialog.h"
#include "dialogs/info_topics.h"
#include "i18n/catalogue.h"
#include "language_test_access.h"
#include "page_views.h"
#include "results_page_access.h"
#include "widgets/line_breaks.h"
#include "widgets/word_wrap_label.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

// The Unicode word joiner, a character of no width that forbids a line break where it stands.
// Since it is invisible, one left in a text would go unnoticed on the screen but travel along in
// copies and to screen readers, which is why the tests look for it by code.
const QChar JOINER(0x2060);

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// "a|b" as the text "ab" and the break positions {1}.
std::pair<QString, std::vector<qsizetype>> marked(const char *text)
{
    std::pair<QString, std::vector<qsizetype>> out;
    // A bar is recorded as the length of the text gathered so far and is not added to it, so
    // positions count characters of the plain text: "a|b|c" gives "abc" with {1, 2}. A test text
    // therefore cannot contain a bar of its own.
    for (const QChar c : u8(text)) {
        if (c == u'|')
            out.second.push_back(out.first.size());
        else
            out.first += c;
    }
    return out;
}

// Japanese has no spaces to break at, so the expected places are the ends of phrases, with
// particles kept on the word before them. A number stays with the name or counter it belongs to,
// as in "Talc (3)" and "3 件の".
TEST(LineBreaks, JapaneseBreaksBetweenPhrasesAndNumbersKeepToTheirWords)
{
    // A space before a bar belongs to the line that ends there, never to the start of the next. A
    // single hyphen allows a break after it, as in "norvessa-|aquagram", while the two hyphens of
    // "--intervals" stay with their word, and so does a range in brackets with its unit.
    const char *cases[] = {
        "サンプル群を|選択してください。",
        "ファイルをここに|ドラッグするか、|クリックしてください。",
        "コンピューターにありません。",
        "Alpha: |重複 1、|欠番 3。",
        "Talc (3)、|Milk (2)",
        "Talc (3), |Milk (2) |and |Basalt (12)",
        "3 件の|結果を|作成します",
        "「開く」を|押す。",
        "Aquagram® の|線が|複数になり、|表には",
        "読み込みます",
        "1364, |1372, |1382 nm",
        "Check |the |input |data |format |or |values.",
        "MicroNIR |データファイル",
        "norvessa-|aquagram |--intervals |--seed 1",
        "結合音 |(1100–1300 nm) のいずれか",
        "(値 |− 平均) / SD で|標準化",
        "1298 nm から |1601 nm まで|1100–1300",
    };
    for (const char *text : cases) {
        const auto [plain, expected] = marked(text);
        // Compares the complete list, so a break too many fails just as a missing one does.
        EXPECT_EQ(line_breaks(plain).words, expected) << text;
    }
}

TEST(LineBreaks, NoLineStartsWithClosingMarksOrSmallKanaNorEndsWithAnOpeningBracket)
{
    // Closing marks, the long vowel sign, small kana and both widths of the exclamation and
    // question marks: characters that belong to what stands before them, so a line may not begin
    // with one.
    const QString never_first
        = u8("、。，．」』）〕】ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?！？");
    const QString never_last = u8("「『（〔【");
    const char *texts[] = { "「ファイル」を開き、『サンプル群』（3 件）を選びます。",
        "チェックした群はありませんか？コピーしてください！", "ショートカット、キャッシュ。",
        "【注意】〔仮〕ウォーター・バッファー" };
    for (const char *text : texts) {
        const QString plain = u8(text);
        const LineBreaks breaks = line_breaks(plain);
        // The finder's own opportunities obey the same rule, for a phrase wider than its line.
        for (const auto *set : { &breaks.words, &breaks.lines })
            for (const qsizetype at : *set) {
                // A break at position n puts character n at the start of a line and character n -
                // 1 at the end of the one before. Both reads suppose that a break lies strictly
                // inside the text, never at 0 or at its length.
                EXPECT_FALSE(never_first.contains(plain[at]))
                    << text << " breaks before " << plain.mid(at, 1).toStdString();
                EXPECT_FALSE(never_last.contains(plain[at - 1]))
                    << text << " breaks after " << plain.mid(at - 1, 1).toStdString();
            }
    }
}

// With a separator given, the space inside "ベンダー CSV" is no longer a place to break. The break
// falls after the dot and the two spaces behind it, so the first one is at 4 + 2 + 1 + 2 = 9.
TEST(LineBreaks, ListItemsBreakOnlyAfterTheirSeparator)
{
    const auto [plain, expected] = marked(".sam  ·  |ベンダー CSV  ·  |ベンダー XLSX");
    EXPECT_EQ(line_breaks(plain, QChar(0x00b7)).words, expected);
}

// Where the lines of a label start, as indices into its text.
std::vector<qsizetype> line_starts(const QStringList &lines)
{
    // Adds up the lengths of the lines, so "abc " and "de" start at 0 and 4. This is right only
    // while the lines keep all their characters, spaces included; the caller checks that they join
    // back into the text before it relies on the result.
    std::vector<qsizetype> starts;
    qsizetype at = 0;
    for (const QString &line : lines) {
        starts.push_back(at);
        at += line.size();
    }
    return starts;
}

// A size in pixels does not depend on the resolution of the screen. If the font is not installed
// Qt picks a substitute, so the tests measure with the label's own font and do not assume any
// widths.
QFont japanese_font(int pixels)
{
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(pixels);
    return font;
}

// Words that used to be split, each in a sentence, laid out at every width from that of the
// phrase holding the word (with its particles) to one line: no line boundary falls inside the
// phrase, no line is wider than the label, and the lines give back the text.
TEST(WordWrapLabel, KeepsEveryWordWholeAtEveryWidth)
{
    // The phrase has to occur in the text, because its position there is looked up with indexOf.
    struct Case
    {
        const char *text;
        const char *phrase;
    };
    const Case cases[] = {
        { "この画面のサンプル群を選択して、続行してください。", "サンプル群を" },
        { "ファイルをここにドラッグするか、クリックして開きます。", "ドラッグするか、" },
        { "このコンピューターには読み込めるファイルがありません。", "コンピューターには" },
        { "選んだ群を確認して、もう一度選んでください。", "一度選んでください。" },
        { "Alpha: 重複 1、Beta: 重複 2、欠番 3。", "欠番 3。" },
        { "Selected groups: Basalt (12), Quartz (4), Talc (3), Gypsum (7)", "Talc (3)," },
        { "選択できる群がありません", "群がありません" },
    };
    // The second size is twice the first, so the same sentences are also tried at the size of a
    // text scaled to 200 %.
    for (const int pixels : { 13, 26 }) {
        WordWrapLabel label;
        label.setFont(japanese_font(pixels));
        const QFontMetricsF metrics(label.font());
        for (const Case &c : cases) {
            const QString text = u8(c.text), word = u8(c.phrase);
            label.setText(text);
            // The phrase covers the positions from `from` up to but not including `to`. In the
            // first case "サンプル群を" stands after five characters and has six, so the range is 5 to
            // 11.
            const qsizetype from = text.indexOf(word), to = from + word.size();
            // Rounding up and two spare pixels make sure that the narrowest width tried really
            // holds the phrase; in a narrower label a split inside it would be allowed.
            const int widest = int(std::ceil(metrics.horizontalAdvance(word))) + 2;
            const int full = int(std::ceil(metrics.horizontalAdvance(text))) + 2;
            for (int width = widest; width <= full; ++width) {
                const QStringList lines = label.lines_at(width);
                // Asserts instead of expecting, since the loop runs over every pixel width and one
                // fault would otherwise be reported hundreds of times.
                ASSERT_EQ(lines.join(QString()), text) << c.text;
                // A line may start exactly at `from`, which puts the phrase at its beginning, or
                // at `to`, which is the text behind it. With the range 5 to 11 only the starts 6
                // to 10 cut the phrase.
                for (const qsizetype start : line_starts(lines))
                    ASSERT_FALSE(start > from && start < to)
                        << c.text << " at " << width << " px: " << lines.join(u'/').toStdString();
                // Spaces at the end of a line may hang over the edge, so they are trimmed before
                // measuring; the extra pixel allows for rounding.
                for (const QString &line : lines)
                    ASSERT_LE(metrics.horizontalAdvance(line.trimmed()), width + 1)
                        << c.text << " at " << width << " px";
            }
        }
    }
}

// Keeping words whole has to give way when a word alone is wider than the line. It is then cut
// inside, but no character is lost and no piece sticks out of the label.
TEST(WordWrapLabel, ATokenWiderThanTheLineStillBreaksInside)
{
    const QString path = QStringLiteral("/home/user/measurements/") + QString(60, u'x')
        + QStringLiteral(".sam を読み込めませんでした。");
    WordWrapLabel label(path);
    label.setFont(japanese_font(13));
    const QFontMetricsF metrics(label.font());
    for (const int width : { 40, 90, 200 }) {
        const QStringList lines = label.lines_at(width);
        EXPECT_GT(lines.size(), 2) << width;
        EXPECT_EQ(lines.join(QString()), path);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width + 1) << width;
    }
    // A file name breaks after its underscores where the pieces fit.
    label.setText(QStringLiteral("a_very_long_file_name_of_measurements_in_pieces.txt"));
    // The width is that of one piece with its underscore and a spare pixel, so there is room to
    // break after underscores and no need to cut anywhere else.
    const QStringList pieces = label.lines_at(
        int(std::ceil(metrics.horizontalAdvance(QStringLiteral("measurements_")))) + 1);
    ASSERT_GT(pieces.size(), 2);
    // The last piece ends in ".txt" and is left out by the condition i + 1 < size.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_TRUE(pieces[i].endsWith(u'_')) << pieces.join(u'/').toStdString();
    label.setText(path);
    // Narrower than one character, each character takes a line of its own.
    for (const QString &line : label.lines_at(1))
        EXPECT_EQ(line.trimmed().size(), 1) << line.toStdString();
}

// The lowest row of ink that the label draws when it has all the room it wants below.
int ink_bottom(WordWrapLabel &label, int width)
{
    // Makes the label far taller than it asks to be, so a line drawn below the requested height
    // shows up in the image instead of being clipped away. The label keeps this size afterwards.
    label.resize(width, 4 * label.heightForWidth(width) + 40);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    // Scans upwards from the bottom row and stops at the first dark pixel, so the row returned is
    // the lowest one with ink. The limit of 200 against a white of 255 also counts the softer
    // edges of glyphs. Without any ink the result is -1.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return y;
    return -1;
}

TEST(WordWrapLabel, ItsHeightHoldsEveryLineItDraws)
{
    const char *texts[] = { "Check the input data format or values.\nThe second paragraph runs "
                            "on for a while so that it wraps at least once.",
        "このコンピューターには読み込めるファイルがありません。\n別のファイルを選んでください。",
        "Aquagram® の線が複数になり、表にはそれらの全体平均が含まれます。" };
    // The window's Latin font has a leading of its own, the Japanese one none.
    QFont latin(QStringLiteral("Calibri"));
    // Both fonts are 15 px, so the difference between the two runs lies in the fonts themselves
    // and not in their size.
    latin.setPixelSize(15);
    for (const char *text : texts)
        for (const QFont &font : { latin, japanese_font(15) }) {
            WordWrapLabel label(u8(text));
            // Top alignment puts the spare room that ink_bottom adds below the text; with centred
            // text the lowest ink would say nothing about the height needed.
            label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label.setFont(font);
            QPalette palette = label.palette();
            // Black text on the white image keeps the ink under the limit used by ink_bottom,
            // whatever colours the current palette has.
            palette.setColor(QPalette::WindowText, Qt::black);
            label.setPalette(palette);
            for (const int width : { 120, 200, 330, 800 }) {
                // The count comes from the same line breaking that the label draws with. Three
                // lines need three font heights and two leadings, because leading is added between
                // lines only.
                const int lines = int(label.lines_at(width).size());
                const QFontMetrics metrics(label.font());
                // Lines a line spacing apart, as QPainter spaces wrapped text.
                EXPECT_GE(label.heightForWidth(width),
                    lines * metrics.height() + (lines - 1) * metrics.leading())
                    << text << " at " << width;
                // Rows count from 0, so the last row inside a height of 60 is 59 and the
                // comparison has to be strict.
                EXPECT_LT(ink_bottom(label, width), label.heightForWidth(width))
                    << text << " at " << width;
            }
        }
}

// A wrapped label has to tell its layout how its height depends on its width. This checks that a
// real box layout asks for it and follows it when the same window becomes wider.
TEST(WordWrapLabel, ALayoutGivesItTheHeightOfItsLinesAtItsWidth)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *label = new WordWrapLabel(
        u8("ファイルをここにドラッグするか、クリックして開きます。サンプル群を選択してください。"),
        &window);
    label->setFont(japanese_font(16));
    column->addWidget(label);
    // The stretch takes up the spare height of the window, so the label is not made taller than it
    // asks for just to fill the column.
    column->addStretch();
    for (const int width : { 160, 260, 420 }) {
        window.resize(width, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The resize reaches the layout by events, so they are handled before the label's height
        // and lines are read.
        QCoreApplication::processEvents();
        // Uses the width that the label really has, which is smaller than the window's by the
        // margins of the layout.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
        // Even the widest window has to leave more than one line, otherwise the height check would
        // say nothing about wrapping.
        EXPECT_GT(label->displayed_lines().size(), 1) << width;
    }
}

TEST(WordWrapLabel, ASelectableLabelCopiesItsTextUnchanged)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The doubled spaces, dots and dashes are there to be kept: a copy that tidied up spaces or
    // joined lines in another way would differ from this text.
    const QString text
        = u8("Demo 1 — 自然系  ·  SNV 適用済み  ·  3 件の入力 — 元の群 2 件、処理済み 1 件");
    auto *label = new WordWrapLabel(text, &window);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(japanese_font(14));
    column->addWidget(label);
    window.resize(220, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The selection has to run over a line boundary, so the test stops if the text fits on one
    // line at this width.
    ASSERT_GT(label->displayed_lines().size(), 1);

    // A drag from before the first character to past the last selects it all, over its lines.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, 1));
    // Built by hand to be a drag: a move has no button of its own, hence NoButton, but it carries
    // the left button among those held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(label->width() - 1, label->height() - 1),
        label->mapToGlobal(QPointF(label->width() - 1, label->height() - 1)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
    // The lines on the screen are only a matter of layout, so the selection comes back as one text
    // with no line break added where the label wrapped it.
    EXPECT_EQ(label->selected_text(), text);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // A double-click takes the word under the pointer.
    QGuiApplication::clipboard()->clear();
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(2, 4));
    // The point lies near the left edge of the first line. The word is taken without the space
    // behind it.
    EXPECT_EQ(label->selected_text(), QStringLiteral("Demo"));
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Demo"));

    // A new text leaves no selection behind.
    label->setText(QStringLiteral("other"));
    EXPECT_EQ(label->selected_text(), QString());
}

// Looks at the sources of the texts, the catalogue and the help topics in both languages, so a
// joiner typed into one of them is found here under its key and not only on some page.
TEST(WordWrapLabel, NoCatalogueTextOrTopicHoldsAJoiner)
{
    for (auto it = japanese_catalogue().cbegin(); it != japanese_catalogue().cend(); ++it)
        EXPECT_FALSE(it.value().contains(JOINER)) << it.key().toStdString();
    for (const char *key : { "introduction", "input", "recipe", "aquagram", "results", "intervals",
             "spectra", "exports" })
        for (const char *language : { "English", "Japanese" }) {
            const DemoInfoTopic topic = demo_info_topic(u8(key), u8(language));
            EXPECT_FALSE(topic.body.contains(JOINER) || topic.title.contains(JOINER)) << key;
        }
}

// Every text of the accessibility tree under `node`.
void collect_texts(QAccessibleInterface *node, QStringList &texts, int depth = 0)
{
    // Ends a branch at a missing child, and at a depth of more than 60 so that a tree which loops
    // back on itself cannot recurse for ever.
    if (!node || depth > 60)
        return;
    // The four kinds of text that are collected from a node; empty ones are left out, so the
    // number of texts tells how much the walk really found.
    for (const QAccessible::Text role :
        { QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help })
        if (const QString text = node->text(role); !text.isEmpty())
            texts << text;
    for (int i = 0; i < node->childCount(); ++i)
        collect_texts(node->child(i), texts, depth + 1);
}

// No joiner anywhere a screen reader reads, and every wrapped label named by its own text.
void expect_plain_tree(QWidget *root, const std::string &where)
{
    QStringList texts;
    collect_texts(QAccessible::queryAccessibleInterface(root), texts);
    EXPECT_GE(texts.size(), 4) << where; // the walk reached the widgets
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(JOINER)) << where << ": " << text.toStdString();
    for (WordWrapLabel *label : root->findChildren<WordWrapLabel *>()) {
        // isVisibleTo asks whether a label would be visible if the root were shown, so the check
        // also works for a window that is not on the screen. Labels on pages other than the
        // current one count as hidden and are skipped.
        if (label->text().isEmpty() || !label->isVisibleTo(root))
            continue;
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text())
            << where;
    }
}

TEST(WordWrapLabel, EveryPageAndDialogReadsTheTextsExactlyInBothLanguages)
{
    // One window serves both languages. The order within a round matters: pages first, then the
    // result with its dialogs, then the topics, and the failed open last because it throws away
    // the data that the others need.
    auto w = results_test::window_with_demo_rows();
    const auto ja = [](const char *key) { return japanese_catalogue().value(u8(key)); };
    for (const char *language : { "English", "Japanese" }) {
        // Switches the language of a window that already holds data, so texts composed from that
        // data have to be renewed as well and not just the fixed ones.
        w->apply_language(u8(language));
        for (const int page : { DemoWindow::EMPTY, DemoWindow::SELECT, DemoWindow::PROCESS }) {
            w->set_page(page);
            QCoreApplication::processEvents();
            expect_plain_tree(w.get(), std::string(language) + " page " + std::to_string(page));
        }
        ResultsPageTestAccess::generate(*w);
        expect_plain_tree(w.get(), std::string(language) + " results");
        results_view(*w).show_table_button->click();
        results_view(*w).view_spectra_button->click();
        // findChildren also returns dialogs that exist but are hidden, so only those opened by the
        // two clicks above, or otherwise still on the screen, are read and closed.
        for (QDialog *dialog : w->findChildren<QDialog *>())
            if (dialog->isVisible()) {
                expect_plain_tree(
                    dialog, std::string(language) + " " + dialog->objectName().toStdString());
                dialog->close();
            }
        for (const char *key : { "introduction", "input", "recipe", "exports" }) {
            DemoInfoDialog *info = LanguageTestAccess::show_info(*w, u8(key));
            ASSERT_TRUE(info);
            expect_plain_tree(info, std::string(language) + " topic " + key);
            // The whole body of a topic has to be readable as one text, equal to its source and
            // not cut into the lines shown.
            EXPECT_EQ(
                QAccessible::queryAccessibleInterface(info->body_label())->text(QAccessible::Name),
                demo_info_topic(u8(key), u8(language)).body);
            info->close();
        }
        w->open_input(QStringLiteral("/nonexistent/folder/notes.txt"));
        expect_plain_tree(w.get(), std::string(language) + " error page");
        // The catalogue holds Japanese texts only, so this comparison has nothing to compare with
        // in the English round.
        if (QString::fromLatin1(language) == u"Japanese") {
            // The wrapped paragraphs read exactly as the catalogue has them.
            const std::pair<QLabel *, const char *> paragraphs[] = {
                { open_view(*w).empty_description, "empty_description" },
                { open_view(*w).open_card_description, "open_card_description" },
                { open_view(*w).open_card_formats, "open_card_formats" },
                { selection_view(*w).snv_callout_label, "snv_callout" },
                { processing_view(*w).operation_note, "operation_note" },
                { processing_view(*w).processed_note, "processed_note" },
                { w->error_hint, "error_hint" },
            };
            for (const auto &[label, key] : paragraphs)
                EXPECT_EQ(
                    QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), ja(key))
                    << key;
        }
        // The failed open has dropped the input and its rows, so a demo file is loaded and
        // prepared again; without this the next language would have nothing to generate from.
        ResultsPageTestAccess::open(*w, results_test::demo_path("demo_1"));
        ResultsPageTestAccess::prepare(*w);
    }
    // The language is stored beyond this window, so the test leaves it as later tests expect to
    // find it.
    w->apply_language(QStringLiteral("English"));
}

// The export failure box shows its text by the same line breaking, whole, and a switch of
// language re-lays it out; the box's own text is the message as composed.
TEST(WordWrapLabel, TheExportFailureBoxKeepsWordsWholeAndShowsAllItsLines)
{
    auto w = results_test::window_with_demo_rows();
    w->apply_language(QStringLiteral("Japanese"));
    ResultsPageTestAccess::generate(*w);
    // The folder does not exist, so the export has to fail and report it; the message box it
    // raises is what the rest of the test examines.
    ASSERT_FALSE(ResultsPageTestAccess::export_to_path(
        *w, QStringLiteral("csv"), QStringLiteral("/nonexistent/folder/x.csv")));
    auto *box = w->findChild<QMessageBox *>(QStringLiteral("demoExportFailedMessage"));
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // The box stays open throughout. The first round keeps the language it was raised in, the
    // second switches to English beneath it.
    for (const char *language : { "Japanese", "English" }) {
        w->apply_language(u8(language));
        QCoreApplication::processEvents();
        // Looked up again in each round, so the test does not depend on the label surviving a
        // switch of language.
        auto *shown = box->findChild<WordWrapLabel *>(QStringLiteral("demoMessageText"));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        // Qt's own text label remains inside the box but hidden; if both were visible the message
        // would appear twice.
        EXPECT_FALSE(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->isVisible());
        EXPECT_EQ(shown->text(), box->text());
        EXPECT_FALSE(box->text().contains(JOINER));
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << language;
        const QStringList lines = shown->displayed_lines();
        EXPECT_GT(lines.size(), 1) << language;
        for (const QString &line : lines) {
            // A line that begins with these two characters would mean that the polite ending of a
            // Japanese sentence, such as "ください。", had been torn apart.
            EXPECT_FALSE(line.startsWith(u8("い。"))) << lines.join(u'/').toStdString();
            EXPECT_LE(QFontMetricsF(shown->font()).horizontalAdvance(line.trimmed()),
                shown->contentsRect().width() + 1)
                << line.toStdString();
        }
    }
    box->close();
}

TEST(WordWrapLabel, TheResultsProvenanceCopiesAsShown)
{
    auto w = results_test::window_with_demo_rows();
    w->apply_language(QStringLiteral("Japanese"));
    ResultsPageTestAccess::generate(*w);
    // The cast is not checked at run time, so the results page has to build this label as a
    // WordWrapLabel for the test to be valid.
    auto *provenance = static_cast<WordWrapLabel *>(results_view(*w).provenance_label);
    ASSERT_FALSE(provenance->text().isEmpty());
    provenance->setFocus();
    // Selects all and copies with the keyboard alone, so the label has to handle both shortcuts
    // itself; the drag and double-click are covered by the test of the selectable label.
    QTest::keyClick(provenance, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(provenance, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), provenance->text());
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(JOINER));
    w->apply_language(QStringLiteral("English"));
}

} // namespace
