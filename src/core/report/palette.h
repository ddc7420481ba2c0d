#pragma once

#include <array>

namespace norvessa {

// Line i of a result takes colour i mod 9 in the chart, the lists, the legend and the exports.
inline constexpr std::array<const char *, 9> CHART_LINE_COLORS = {
    "#0070c0", "#b06f00", "#b4236b", "#16824f", "#7357a8",
    "#be3c36", "#2577a8", "#7e7115", "#007e86",
};

inline const char *line_color(int index)
{
    return CHART_LINE_COLORS[static_cast<size_t>(index) % CHART_LINE_COLORS.size()];
}

} // namespace norvessa
