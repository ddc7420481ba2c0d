#pragma once

#include <QString>

namespace norvessa {

// General number format with at most `significant` digits: C's %.*g.
QString format_general(double value, int significant);

// Shortest decimal text that reads back to the same double, with a decimal point and at
// least one fractional digit; exponent form when the decimal exponent is below -4 or at
// least 16, as Python's repr writes it (0.12345678901234568, 1.2345678901234567e-05, 1342.0,
// 1e+16).
QString format_shortest(double value);

} // namespace norvessa
