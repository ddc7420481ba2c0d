/*
 * Holds the fixed table of twelve target wavelengths with their assignment labels, and turns a
 * label into a QString. The report code pairs analysis columns with the entries by index, so
 * reordering them would mislabel results.
 */
#pragma once

#include <QString>
#include <array>

namespace norvessa {

struct WamacsCoordinate
{
    int target_nm;
    const char16_t *assignment;
};

// The twelve classic water matrix coordinates, in axis and table order.
inline constexpr std::array<WamacsCoordinate, 12> CLASSIC_12 = {{
    {1342, u"ν1+ν3 free water"},
    {1364, u"OH-(H₂O)1,2,4"},
    {1374, u"ν1+ν3 sym+asym"},
    {1384, u"OH-(H₂O)1,4"},
    {1412, u"S0 free OH"},
    {1426, u"H-OH bend"},
    {1440, u"S1 (1 H-bond)"},
    {1452, u"S2 (2 H-bonds)"},
    {1462, u"S3 (3 H-bonds)"},
    {1476, u"S4 (4 H-bonds)"},
    {1488, u"ν2+ν3 protonated"},
    {1512, u"ν1+ν2 strongly bound"},
}};

inline QString assignment_text(const WamacsCoordinate &c)
{
    return QString::fromUtf16(c.assignment);
}

} // namespace norvessa
