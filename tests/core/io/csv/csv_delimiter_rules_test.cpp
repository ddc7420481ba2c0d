// The rules that pick a CSV delimiter from the counts on each line: how much irregularity is
// tolerated, and which candidate wins when several are regular.
#include "io/csv/csv_sniffer.h"
#include "io/vendor_table.h"

#include "error_of.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

std::optional<CsvDialect> sniff(const QString &text)
{
    return sniff_csv_dialect(csv_sample(text));
}

// `lines` semicolon lines of a table, the `odd` ones with a field too few.
QString semicolon_lines(int lines, std::initializer_list<int> odd)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += std::find(odd.begin(), odd.end(), i) != odd.end()
            ? QStringLiteral("S-%1;0.5\n").arg(i)
            : QStringLiteral("S-%1;0.5;0.25\n").arg(i);
    return text;
}

// Consistency is (lines with the usual count - lines with another) / lines seen; a candidate
// qualifies down to 0.90 inclusive.
TEST(CsvDelimiterRules, ConsistencyFloorIsNinetyHundredthsInclusive)
{
    struct Case
    {
        const char *name;
        QString text;
        bool semicolon;
    };
    const Case cases[] = {
        { "20 lines, one odd: (19 - 1) / 20 = 0.90", semicolon_lines(20, { 3 }), true },
        { "19 lines, one odd: (18 - 1) / 19 = 0.89", semicolon_lines(19, { 3 }), false },
        { "30 lines, two odd in the first ten: 26 / 30 = 0.87, then nothing else",
            semicolon_lines(30, { 1, 2 }), false },
        { "40 lines, two odd: 36 / 40 = 0.90", semicolon_lines(40, { 1, 2 }), true },
        { "10 lines, none odd: 1.00 at once", semicolon_lines(10, {}), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CsvDialect> dialect = sniff(c.text);
        if (c.semicolon) {
            ASSERT_TRUE(dialect.has_value());
            EXPECT_EQ(dialect->delimiter, u';');
        } else {
            EXPECT_FALSE(dialect.has_value());
        }
    }
}

// The twenty-line table with one short row reads as a semicolon table and fails on that row,
// rather than being read with commas and refused for its header.
TEST(CsvDelimiterRules, OneShortRowInTwentyIsReportedAsThatRow)
{
    QString text = QStringLiteral("Sample;1342;1512\n");
    for (int i = 0; i < 19; ++i)
        text += i == 6 ? QStringLiteral("S-%1;0.5\n").arg(i) : QStringLiteral("S-%1;0.5;0.25\n").arg(i);
    QTemporaryDir dir;
    const QString path = dir.filePath("short_row.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    EXPECT_EQ(error_of([&] { load_vendor_spectral_table(path); }),
        QStringLiteral("Non-numeric spectral value at row 8, column 3."));
}

// When several candidates are equally regular, the usual order is comma, then tab, then
// semicolon. This program departs from it for comma: a table with a decimal comma in every
// number has commas exactly as regular as its real delimiter, so any other regular candidate
// beats comma. Between tab and semicolon the usual order holds.
TEST(CsvDelimiterRules, TiesGoToTabThenSemicolonThenComma)
{
    struct Case
    {
        const char *line; // repeated on every line
        char16_t expected;
    };
    const Case cases[] = {
        { "a,b\tc\n", u'\t' }, // comma and tab: tab (the usual order says comma)
        { "a,b;c\n", u';' }, // comma and semicolon: semicolon (the usual order says comma)
        { "a\tb;c\n", u'\t' }, // tab and semicolon: tab, as usual
        { "a,b\tc;d\n", u'\t' }, // all three: tab
        { "S;0,5;0,25\n", u';' }, // the decimal-comma table this is for
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<CsvDialect> dialect = sniff(QString::fromLatin1(c.line).repeated(12));
        ASSERT_TRUE(dialect.has_value());
        EXPECT_EQ(dialect->delimiter, c.expected);
    }
}

} // namespace
