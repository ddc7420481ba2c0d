/*
 * Checks that a text without a translation comes back empty, that demo_format then uses the
 * English source it was given, and that named placeholders are filled in one pass.
 */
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
    // Names without a value, a lone brace and an empty pair stay as written. In {a}{b} the first
    // becomes a literal {b} that is not filled again, the second becomes x, giving {b}x.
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

