/*
 * Turns two colours into a contrast ratio through their luminances; alpha is ignored, so callers
 * pass colours as already blended.
 */
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace norvessa::testing {

// WCAG relative luminance and contrast ratio, from the sRGB channels.
inline double luminance(const QColor &c)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so argument order does not matter: equal colours give 1, black and
    // white 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace norvessa::testing
