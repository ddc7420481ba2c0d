#include "i18n/localization.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace norvessa;

TEST(Localization, EnglishSourceIsTheFallbackAndPlaceholdersAreFilled)
{
    EXPECT_EQ(demo_text(QStringLiteral("window_title"), QStringLiteral("English")), QString());
    EXPECT_EQ(demo_text(QStringLiteral("no_such_key"), QStringLiteral("Japanese")), QString());
    EXPECT_EQ(demo_format(QStringLiteral("no_such_key"), QStringLiteral("Japanese"),
                  QStringLiteral("Open bundled {title}"),
                  { { QStringLiteral("title"), QStringLiteral("Demo 1") } }),
        QStringLiteral("Open bundled Demo 1"));
    struct Case
    {
        const char *text;
        FormatValues values;
        const char *expected;
    };
    const Case cases[] = {
        { "{title}", { { "title", "Info" } }, "Info" },
        { "{selected} of {total} selected", { { "total", "9" }, { "selected", "2" } },
            "2 of 9 selected" },
        // A value is inserted as it is: braces inside it are not read again.
        { "Select {name} now", { { "name", "{name}" } }, "Select {name} now" },
        { "{a}{b}", { { "a", "{b}" }, { "b", "x" } }, "{b}x" },
        { "keep {unknown} and {", { { "a", "1" } }, "keep {unknown} and {" },
        { "{}", {}, "{}" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            fill_placeholders(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.expected))
            << c.text;
}

// The last four characters of each Japanese paragraph are joined (U+2060 between them), so a
// wrapped line never ends a paragraph with one or two characters alone; anything else is left.
TEST(Localization, ListItemsKeepWhole)
{
    const QString j = QString(QChar(0x2060)), nb = QString(QChar(0x00a0));
    EXPECT_EQ(keep_list_items_whole(QString::fromUtf8(".sam  ·  ベンダー CSV  ·  ベンダー XLSX")),
        "." + j + "s" + j + "a" + j + "m  ·  ベ" + j + "ン" + j + "ダ" + j + "ー" + nb + "C" + j + "S"
            + j + "V  ·  ベ" + j + "ン" + j + "ダ" + j + "ー" + nb + "X" + j + "L" + j + "S" + j
            + "X");
    EXPECT_EQ(keep_list_items_whole("a"), "a");
    EXPECT_EQ(keep_list_items_whole(QString::fromUtf8(" · ")), QString::fromUtf8(" · "));
    EXPECT_EQ(keep_list_items_whole(""), "");
}

TEST(Localization, ParagraphEndsKeepTogether)
{
    const QString j = QString(QChar(0x2060));
    struct Case
    {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        { "選んでください。", "選んでくだ" + j + "さ" + j + "い" + j + "。" },
        // Each paragraph on its own; a short one and a Latin ending stay as they are.
        { "確認してください。\nファイル a.csv",
            "確認してくだ" + j + "さ" + j + "い" + j + "。\nファイル a.csv" },
        { "ok。", "ok。" },
        { "群。", "群" + j + "。" },
        { "Plain English.", "Plain English." },
        { "", "" },
        { "\n", "\n" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keep_paragraph_ends_together(c.text), c.expected) << c.text.toStdString();
        // Nothing is lost: without the joiners the text is the same.
        EXPECT_EQ(keep_paragraph_ends_together(c.text).remove(QChar(0x2060)), c.text);
    }
}
