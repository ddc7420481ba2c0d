// The language switch on the window: what it stores, the font it gives, what changes at once and
// what keeps the language it was composed in, and the Japanese failure details.
#include "config/settings.h"
#include "language_test_access.h"
#include "qt_printers.h"
#include "widgets/rail_step_frame.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

const QString EN = QStringLiteral("English");
const QString JA = QStringLiteral("Japanese");

QString write_file(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QStringList rail_texts(const DemoWindow &w)
{
    QStringList texts { w.windowTitle(), w.edition_label->text(), w.tagline_label->text() };
    for (const auto &step : w.rail_steps)
        texts << step.title->text() << step.detail->text();
    return texts;
}

} // namespace

TEST(LanguageSwitch, StoresEveryChoiceAndGivesTheWindowAJapaneseFont)
{
    Settings().set_demo_language(EN);
    DemoWindow w;
    const QFont english_font = w.font();
    EXPECT_EQ(english_font, QApplication::font());

    for (const QString &language : { JA, JA, EN, EN, JA }) {
        // Erased first, so a store written only on a change would show here.
        Settings().set_demo_language(QStringLiteral("unset"));
        w.apply_language(language);
        EXPECT_EQ(Settings().demo_language(), language);
        EXPECT_EQ(w.language(), language);
        EXPECT_EQ(w.property("demoLanguage").toString(), language);
    }

    const QFont japanese = w.font();
    EXPECT_EQ(japanese.families().mid(0, 3),
        QStringList({ "Yu Gothic UI", "Meiryo UI", "BIZ UDPGothic" }));
    EXPECT_TRUE(japanese.families().contains(u"Noto Sans CJK JP"));
    EXPECT_EQ(japanese.styleHint(), QFont::SansSerif);
    EXPECT_EQ(japanese.pointSizeF(), QApplication::font().pointSizeF());
    // With fonts-noto-cjk installed the stack lands on a face that has the Japanese glyphs.
    ASSERT_TRUE(QFontDatabase::families().contains(u"Noto Sans CJK JP"))
        << "fonts-noto-cjk is missing (scripts/install-deps)";
    for (char32_t glyph : { U'設', U'定', U'サ', U'ン', U'プ', U'ル', U'群', U'。' })
        EXPECT_TRUE(QFontMetrics(japanese).inFontUcs4(glyph)) << uint32_t(glyph);

    w.apply_language(EN);
    EXPECT_EQ(w.font(), english_font);
    // Anything else reads as English.
    w.apply_language(QStringLiteral("French"));
    EXPECT_EQ(w.language(), EN);
    EXPECT_EQ(Settings().demo_language(), EN);
}

// The Japanese tagline is one line of full-width glyphs: a size smaller keeps it on one line in
// the rail, also after a switch at run time.
TEST(LanguageSwitch, JapaneseTaglineFitsOnOneRailLine)
{
    Settings().set_demo_language(EN);
    Settings().set_demo_font_scale(100);
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto tagline_size = [&] {
        w.tagline_label->ensurePolished();
        return QFontInfo(w.tagline_label->font()).pixelSize();
    };
    EXPECT_EQ(tagline_size(), 11);
    for (int round = 0; round < 2; ++round) {
        w.apply_language(JA);
        EXPECT_EQ(tagline_size(), 10);
        const QFontMetrics metrics(w.tagline_label->font());
        EXPECT_LE(metrics.horizontalAdvance(w.tagline_label->text()),
            w.tagline_label->contentsRect().width());
        w.apply_language(EN);
        EXPECT_EQ(tagline_size(), 11);
    }
}

TEST(LanguageSwitch, ShellTextsChangeAtOnceAndDescriptionsAtTheNextPageChange)
{
    Settings().set_demo_language(EN);
    DemoWindow w;
    const QStringList english = rail_texts(w);
    EXPECT_EQ(english.mid(0, 5),
        QStringList(
            { "Norvessa Preview", "PREVIEW EDITION", "Reading the language of water\nin spectra.",
                "Open MicroNIR file", ".sam, CSV, or XLSX" }));
    EXPECT_EQ(w.settings_button->toolTip(), u"Settings");
    EXPECT_EQ(w.settings_button->accessibleName(), u"Open Preview settings");

    w.apply_language(JA);
    EXPECT_EQ(rail_texts(w),
        QStringList({ "Norvessa プレビュー版", "プレビュー版",
            "スペクトルにある水の言葉を読み解く。", "MicroNIR ファイルを開く", ".sam、CSV、XLSX",
            "サンプル群を選択", "前処理する群を選ぶ", "行の演算", "平均・加算・減算",
            "Classic-12 WAMACS", "Aquagram® と結果" }));
    EXPECT_EQ(w.settings_button->toolTip(), u"設定");
    EXPECT_EQ(w.settings_button->accessibleName(), u"設定");
    EXPECT_EQ(w.japanese_button->toolTip(), u"言語を日本語に切り替える");
    EXPECT_EQ(w.english_button->accessibleName(), u"言語を英語に切り替える");
    EXPECT_EQ(w.english_button->text(), u"EN");
    EXPECT_EQ(w.brand_label->text(), u"Norvessa");
    EXPECT_EQ(w.error_eyebrow->text(), u"ファイルの確認が必要です");
    EXPECT_EQ(w.error_back_button->text(), u"戻る");
    EXPECT_EQ(w.error_guidance_button->text(), u"入力ガイドを表示");

    // The steps' accessible descriptions follow at once, and the next page change keeps them.
    EXPECT_EQ(w.rail_steps[1].frame->accessibleDescription(),
        u"先に前のワークフローの手順を完了してください。");
    w.navigate_rail(0);
    EXPECT_EQ(w.rail_steps[1].frame->accessibleDescription(),
        u"先に前のワークフローの手順を完了してください。");
    EXPECT_EQ(w.rail_steps[0].frame->accessibleDescription(),
        u"選択すると、このワークフローの手順に戻ります。");

    w.apply_language(EN);
    EXPECT_EQ(rail_texts(w), english);
}

// In Japanese a failure gives the fixed sentence, and beneath it the reader's or the file
// system's message in Japanese, with the file's own values; a switch tells it again in the other
// language while the failure is on show, and clears it once another file is open.
TEST(LanguageSwitch, JapaneseDetailNamesTheCauseBeneathTheFixedSentence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *what;
        QString path;
        QString file_label;
        QString cause;
    };
    const Case cases[] = {
        { "missing file", dir.filePath(QStringLiteral("gone.csv")), QStringLiteral("gone.csv"),
            QStringLiteral("ファイル gone.csv が見つかりません。") },
        { "no wavelength headers",
            write_file(dir, QStringLiteral("words.csv"), "name,colour,size\nA,red,3\n"),
            QStringLiteral("words.csv"),
            QStringLiteral(
                "入力データには、サンプル名の列の後に数値の波長見出しが 2 つ以上必要です。") },
        { "unsupported extension", write_file(dir, QStringLiteral("notes.txt"), "hello\n"),
            QStringLiteral("notes.txt"),
            QStringLiteral(
                "プレビュー版で開けるのは、MicroNIR の .sam、ベンダー CSV、ベンダー XLSX "
                "の各ファイルだけです。") },
        { "binary rubbish as .sam", write_file(dir, QStringLiteral("scan.sam"), "\x01\x02\x03"),
            QStringLiteral("scan.sam"),
            QStringLiteral(
                "ファイル形式の識別子が正しくありません: '\\x02' ('MNIR' であるはずです)") },
    };
    const QString fixed = QStringLiteral("Norvessa はこのファイルを読み取れませんでした: "
                                         "入力データの形式または値を確認してください。");
    const QString good = QStringLiteral(NORVESSA_FIXTURES_DIR "/analysis/workbook_twin.csv");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings().set_demo_language(EN);
        DemoWindow w;
        w.open_input(c.path);
        ASSERT_EQ(w.current_page(), DemoWindow::ERROR);
        const QString english = w.status_label->text();
        EXPECT_TRUE(english.startsWith(u"Norvessa could not read this file: "));
        EXPECT_GT(english.size(), QStringLiteral("Norvessa could not read this file: ").size());
        EXPECT_EQ(w.error_file_label->text(), c.file_label);

        w.apply_language(JA);
        EXPECT_EQ(w.status_label->text(), fixed + u'\n' + c.cause);
        EXPECT_EQ(w.error_file_label->text(), c.file_label);
        w.open_input(c.path);
        EXPECT_EQ(w.status_label->text(), fixed + u'\n' + c.cause);
        w.apply_language(EN);
        EXPECT_EQ(w.status_label->text(), english);

        w.open_input(good);
        ASSERT_EQ(w.current_page(), DemoWindow::SELECT);
        w.apply_language(JA);
        EXPECT_EQ(w.status_label->text(), QString());
    }
    Settings().set_demo_language(EN);
}
