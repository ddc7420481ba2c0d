/*
 * Pins the exact text of two number writers with tables of values. format_general takes a number
 * of significant digits and follows printf's %g, so 1234567.0 with 6 digits gives 1.23457e+06.
 * format_shortest follows Python's layout: whole numbers keep ".0", and 1e16 switches to an
 * exponent while 1234567890123456.0 does not.
 */
#include "util/number_format.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

TEST(NumberFormat, GeneralMatchesPrintfG)
{
    struct Case { double v; int n; const char *text; };
    const Case cases[] = {
        {1342.0, 6, "1342"},        {908.123456, 6, "908.123"}, {1234567.0, 6, "1.23457e+06"},
        {0.000012345678901, 10, "1.23456789e-05"}, {0.5, 2, "0.5"}, {-0.0001, 6, "-0.0001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format_general(c.v, c.n), QString::fromLatin1(c.text)) << c.v;
}

TEST(NumberFormat, ShortestReadsBackAndUsesPythonLayout)
{
    struct Case { double v; const char *text; };
    const Case cases[] = {
        {0.12345678901234568, "0.12345678901234568"},
        {1.2345678901234568e-05, "1.2345678901234568e-05"},
        {1342.0, "1342.0"}, {0.0, "0.0"}, {-2.5, "-2.5"}, {0.0001, "0.0001"},
        {1e16, "1e+16"}, {1234567890123456.0, "1234567890123456.0"}, {1.5e300, "1.5e+300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format_shortest(c.v), QString::fromLatin1(c.text)) << c.v;
}

} // namespace
} // namespace norvessa
