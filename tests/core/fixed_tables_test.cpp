// The program's fixed tables, entry by entry, as the product defines them: every Classic-12
// coordinate with its assignment, and every line colour.
#include "model/wamacs.h"
#include "report/palette.h"

#include "qt_printers.h"

#include <QString>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

TEST(FixedTables, EveryClassic12CoordinateAndAssignment)
{
    // ν is U+03BD, ₂ is U+2082; every hyphen is the ASCII hyphen-minus.
    const struct
    {
        int target_nm;
        const char *assignment; // UTF-8
    } expected[] = {
        { 1342, "\u03bd1+\u03bd3 free water" },
        { 1364, "OH-(H\u2082O)1,2,4" },
        { 1374, "\u03bd1+\u03bd3 sym+asym" },
        { 1384, "OH-(H\u2082O)1,4" },
        { 1412, "S0 free OH" },
        { 1426, "H-OH bend" },
        { 1440, "S1 (1 H-bond)" },
        { 1452, "S2 (2 H-bonds)" },
        { 1462, "S3 (3 H-bonds)" },
        { 1476, "S4 (4 H-bonds)" },
        { 1488, "\u03bd2+\u03bd3 protonated" },
        { 1512, "\u03bd1+\u03bd2 strongly bound" },
    };
    ASSERT_EQ(CLASSIC_12.size(), std::size(expected));
    for (size_t i = 0; i < CLASSIC_12.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(CLASSIC_12[i].target_nm, expected[i].target_nm);
        EXPECT_EQ(assignment_text(CLASSIC_12[i]), QString::fromUtf8(expected[i].assignment));
    }
}

TEST(FixedTables, LineColoursRepeatEveryNineLines)
{
    const char *expected[] = { "#0070c0", "#b06f00", "#b4236b", "#16824f", "#7357a8", "#be3c36",
        "#2577a8", "#7e7115", "#007e86" };
    ASSERT_EQ(CHART_LINE_COLORS.size(), std::size(expected));
    for (int line = 0; line < 27; ++line) {
        SCOPED_TRACE(line);
        EXPECT_STREQ(line_color(line), expected[line % 9]);
    }
}

} // namespace
} // namespace norvessa
