/*
 * Fixes what counts as a number in text and how text is quoted or shortened for messages. Tables
 * of accepted and rejected spellings set the grammar of parse_number, which returns an empty
 * optional for text that is not a number. A randomised test then compares its values bit for bit
 * in effect with std::from_chars, so speeding up the parser must not cost the last digit. The
 * remaining tests cover trimming, Python-style quoting and the cut at 80 characters.
 */
#include "util/number_parse.h"
#include "util/quoted_literal.h"

#include "qt_printers.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using namespace norvessa;

namespace {

struct NumberCase
{
    const char16_t *text;
    double expected;
};

TEST(NumberParse, ReadsDecimalSyntax)
{
    // Overflow and underflow still count as numbers: 1e400 reads as infinity and 1e-400 as 0. A
    // single comma may stand for the decimal point, and underscores may separate digits.
    const NumberCase cases[] = {
        { u"1342", 1342.0 },
        { u"  908.5\t", 908.5 },
        { u"0,5", 0.5 },
        { u"-0,25", -0.25 },
        { u"+.5", 0.5 },
        { u"5.", 5.0 },
        { u"1e3", 1000.0 },
        { u"1E-2", 0.01 },
        { u"2.5e+1", 25.0 },
        { u"1_342", 1342.0 },
        { u"1_3_4_2.0_5", 1342.05 },
        { u"1e1_0", 1e10 },
        { u"\u0661\u0663\u0664\u0662", 1342.0 }, // Arabic-Indic digits
        { u"\uFF11\uFF12.\uFF15", 12.5 }, // full-width digits
        { u"\U0001D7CF\U0001D7D0", 12.0 }, // mathematical bold digits (outside the BMP)
        { u"\u00A0 7 \u3000", 7.0 }, // Unicode white space around
        { u"0.1", 0.1 },
        { u"0.30000000000000004", 0.30000000000000004 },
        { u"1e400", std::numeric_limits<double>::infinity() },
        { u"-1e400", -std::numeric_limits<double>::infinity() },
        { u"1e-400", 0.0 },
        { u"4.9e-324", 4.9e-324 },
        { u"inf", std::numeric_limits<double>::infinity() },
        { u"-Infinity", -std::numeric_limits<double>::infinity() },
        { u"+INF", std::numeric_limits<double>::infinity() },
    };
    for (const NumberCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const std::optional<double> value = parse_number(text);
        ASSERT_TRUE(value.has_value()) << text.toStdString();
        // Exact equality is meant, with no tolerance. It holds for the infinities too, but not for
        // NaN, which is unequal to itself and so has its own test below.
        EXPECT_EQ(*value, c.expected) << text.toStdString();
    }
}

TEST(NumberParse, NanWordsAreNumbersThatAreNotFinite)
{
    for (const char16_t *text : { u"nan", u"NaN", u"-nan", u" +NAN " }) {
        const std::optional<double> value = parse_number(QString::fromUtf16(text));
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(std::isnan(*value));
    }
}

TEST(NumberParse, RejectsEverythingElse)
{
    // Many of these are near misses of accepted forms. A comma is refused once a point follows it,
    // an underscore must stand between two digits, and full-width letters do not spell "inf"
    // although full-width digits are read.
    for (const char16_t *text :
        { u"", u"   ", u"1,000.5", u"1.2.3", u"_1", u"1_", u"1__0", u"1_.5", u"1._5", u"1e", u"1e+",
            u"e5", u".", u"-", u"+-1", u"--1", u"1 2", u"0x10", u"1d", u"infinit", u"nanx", u"in f",
            u"\uFF49\uFF4E\uFF46", u"1e5.0", u"1,5,", u"Sample", u"12a", u"\u00BD" }) {
        EXPECT_FALSE(parse_number(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
    }
}

TEST(NumberParse, TrimsPythonWhiteSpace)
{
    // Separators such as U+001C and U+0085 are removed at the ends, while the space between "a"
    // and "b" stays.
    EXPECT_EQ(trimmed_view(u"\x1c\u2003 a b \u0085\n"), u"a b");
    EXPECT_TRUE(is_blank(u" \t\u3000"));
    EXPECT_FALSE(is_blank(u" x "));
}

TEST(QuotedLiteral, QuotesAsPythonRepr)
{
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        { u"1384", u"'1384'" },
        { u"", u"''" },
        { u"it's", u"\"it's\"" },
        { u"say \"hi\"", u"'say \"hi\"'" },
        { u"it's \"x\"", u"'it\\'s \"x\"'" },
        { u"back\\slash", u"'back\\\\slash'" },
        { u"tab\there\nnl\rcr", u"'tab\\there\\nnl\\rcr'" },
        { u"\x01\x1f\x7f", u"'\\x01\\x1f\\x7f'" },
        { u"\u00A0\u0085", u"'\\xa0\\x85'" },
        { u"\u200B\u2028", u"'\\u200b\\u2028'" },
        { u"温度", u"'温度'" },
        { u"\uFFFD\uFFFD", u"'\uFFFD\uFFFD'" },
        { u"\U0001F600", u"'\U0001F600'" },
        { u"\U000E0001", u"'\\U000e0001'" },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(quoted_literal(QString::fromUtf16(text)), QString::fromUtf16(expected));
}

TEST(MessageExcerpt, CutsLongTextAtEightyCharactersWithoutSplittingAPair)
{
    const QString eighty(80, u'a');
    EXPECT_EQ(message_excerpt(eighty), eighty);
    EXPECT_EQ(message_excerpt(eighty + u'b'), eighty + QChar(0x2026));
    // However long the input, the result is 80 characters plus the ellipsis, 81 in all.
    EXPECT_EQ(message_excerpt(QString(100'000'000, u'x')).size(), 81);
    // The 80th unit is the first half of an emoji: the cut leaves the pair whole.
    const QString paired = QString(79, u'a') + QString::fromUtf16(u"😀") + u'z';
    EXPECT_EQ(message_excerpt(paired), QString(79, u'a') + QChar(0x2026));
}

} // namespace

namespace {

// The quick reading of plain decimals must give exactly what a correctly rounding reader
// (std::from_chars) gives, also for 17- to 19-digit mantissas and halfway cases.
TEST(NumberParse, AgreesWithACorrectlyRoundingReader)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(1342);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // An ASSERT inside this lambda leaves only the lambda, so the loop goes on after a mismatch
    // and may report several texts.
    auto check = [](const std::string &text) {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<double> value = parse_number(QString::fromStdString(text));
        ASSERT_TRUE(value.has_value()) << text;
        ASSERT_EQ(*value, expected) << text;
    };
    char buffer[64];
    for (int i = 0; i < 200000; ++i) {
        // Powers from 10^-15 to 10^14. Subtracting 0.3 below makes roughly three values in ten
        // negative.
        const double scale = std::pow(10.0, double(int(random() % 30)) - 15.0);
        const double v = (unit(random) - 0.3) * scale;
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        check(std::string(buffer, r.ptr));
        // Twelve fixed decimals give long texts for large values and mostly zeros for tiny ones:
        // 2e-14 becomes 0.000000000000.
        r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 12);
        check(std::string(buffer, r.ptr));
        // Random digit strings of 15 to 19 digits with the point anywhere.
        std::string digits;
        const int n = 15 + int(random() % 5);
        for (int d = 0; d < n; ++d)
            digits += char('0' + random() % 10);
        // The position runs from 0 to the number of digits inclusive, so texts that start or end
        // with the point occur as well.
        digits.insert(random() % (digits.size() + 1), 1, '.');
        check(digits);
        // Adds exponents from -20 to 19 to the same digits.
        check(digits + "e" + std::to_string(int(random() % 40) - 20));
    }
    // Exactly halfway between two doubles: 2^53 + 1, and 0.5 ulp above 1.
    check("9007199254740993");
    // 2^53 + 3 lies midway between 2^53 + 2 and 2^53 + 4 and rounds up to the latter, whose last
    // bit is even. The line before rounds down to 2^53, so always rounding ties one way would fail
    // one of the two.
    check("9007199254740995");
    check("4503599627370497.5");
    check("4503599627370496.5");
    check("18014398509481993");
    check("1.7976931348623157e308");
    check("2.2250738585072014e-308");
    // Exactly 1 + 2^-53, the tie between 1 and the next double, which goes to 1. The line after it
    // cuts the digits short, just below the tie.
    check("1.00000000000000011102230246251565404236316680908203125");
    check("1.0000000000000001110223024625156540");
    check("0.1000000000000000055511151231257827");
}

} // namespace
