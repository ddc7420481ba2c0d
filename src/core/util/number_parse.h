#pragma once

#include <QStringView>
#include <optional>

namespace norvessa {

// True for the characters Python's str.isspace() accepts (Unicode separators, the ASCII
// controls \t..\r and \x1c..\x1f, U+0085), so names are trimmed as spreadsheets users expect.
bool is_white_space(char16_t c);

// The text without white space at either end.
QStringView trimmed_view(QStringView text);

// True when the text holds nothing but white space (or nothing at all).
bool is_blank(QStringView text);

// Reads a table cell as a number: trimmed, every comma taken as a decimal point, then an
// optional sign, digits with an optional point (a digit on at least one side), an optional
// exponent. Any Unicode decimal digit counts; a single underscore may stand between two
// digits. The words nan, inf and infinity (any case, optional sign) give non-finite values.
// Returns nothing when the text is not such a number.
std::optional<double> parse_number(QStringView text);
// Only the plain form: ASCII digits, one point or comma, an exponent, no blanks, words or
// underscores. False for anything else (which read_number may still accept).
bool read_plain_decimal(QStringView text, double &value);
// The same plain form read from ASCII bytes up to the first byte that cannot continue it,
// where `begin` is then left: a field that ends there (at its delimiter or line end) has
// exactly the value read_plain_decimal gives it. A comma continues the number only when
// `comma_is_point`. False, with `begin` unchanged, when the bytes there do not start a plain
// decimal that read_plain_decimal would accept.
bool scan_plain_decimal(const char *&begin, const char *end, bool comma_is_point, double &value);

// The same as parse_number, for hot loops: true and the value, or false.
bool read_number(QStringView text, double &value);

} // namespace norvessa
