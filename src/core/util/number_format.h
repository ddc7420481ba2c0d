#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace norvessa {

// General number format with at most `significant` digits: C's %.*g.
QString format_general(double value, int significant);

// Shortest decimal text that reads back to the same double, with a decimal point and at
// least one fractional digit; exponent form when the decimal exponent is below -4 or at
// least 16, as Python's repr writes it (0.12345678901234568, 1.2345678901234567e-05, 1342.0,
// 1e+16).
QString format_shortest(double value);

// The text of a Number cell as the program shows it (names, metadata): a number written
// without '.', 'e' or 'E' is an integer and gives its digits ("1342", "-7"); any other gives
// the shortest decimal text that reads back as the same double ("1342.5", "1342.0").
QString number_cell_text(QStringView raw);

// "512 MiB", "2 GiB", "4096 bytes": a size limit as a message shows it.
QString describe_byte_count(std::int64_t bytes);

} // namespace norvessa
