#include "util/number_parse.h"

#include <QChar>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace norvessa {

bool is_white_space(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    if (c < 0x85)
        return false;
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QStringView trimmed_view(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_white_space(text[begin].unicode()))
        ++begin;
    while (end > begin && is_white_space(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool is_blank(QStringView text)
{
    for (QChar c : text)
        if (!is_white_space(c.unicode()))
            return false;
    return true;
}

namespace {

bool equals_ascii_lower(QStringView text, const char *word)
{
    qsizetype i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c - 'A' + 'a');
        if (c != static_cast<char16_t>(word[i]))
            return false;
    }
    return i == text.size();
}

// The decimal value of the digit starting at text[i] (any Unicode decimal digit, also outside
// the BMP), or -1; `width` receives the number of UTF-16 units it takes.
int digit_at(QStringView text, qsizetype i, int &width)
{
    const char16_t c = text[i].unicode();
    width = 1;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c < 0x80)
        return -1;
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        width = 2;
    }
    if (QChar::category(code) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(code);
}

// A value that from_chars reports as out of range: infinity when the decimal magnitude is
// large, zero when it is tiny.
double out_of_range_value(const char *begin, const char *end)
{
    long long magnitude = 0;
    bool seen_point = false;
    bool seen_nonzero = false;
    long long leading = 0;
    const char *p = begin;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seen_point = true;
            continue;
        }
        if (!seen_nonzero) {
            if (*p != '0') {
                seen_nonzero = true;
                magnitude = seen_point ? -(leading + 1) : 0;
            } else if (seen_point) {
                ++leading;
            }
        } else if (!seen_point) {
            ++magnitude;
        }
    }
    long long exponent = 0;
    if (p < end) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end; ++p)
            exponent = exponent > 100000000 ? exponent : exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    if (!seen_nonzero)
        return 0.0;
    return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

std::optional<double> parse_number(QStringView text)
{
    text = trimmed_view(text);
    const qsizetype n = text.size();
    if (n == 0)
        return std::nullopt;

    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    if (i < n && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z'))) {
        const QStringView word = text.mid(i);
        if (equals_ascii_lower(word, "nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (equals_ascii_lower(word, "inf") || equals_ascii_lower(word, "infinity"))
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return std::nullopt;
    }

    // Normalise to ASCII while checking the syntax:
    // digits [. digits] [e [sign] digits], at least one mantissa digit.
    char stack[96];
    std::string heap;
    char *buffer = stack;
    if (n >= static_cast<qsizetype>(sizeof stack)) {
        heap.resize(static_cast<size_t>(n));
        buffer = heap.data();
    }
    size_t out = 0;
    enum Part { Integer, Fraction, ExponentSign, Exponent } part = Integer;
    bool mantissa_digit = false;
    bool exponent_digit = false;
    bool previous_digit = false;
    while (i < n) {
        const char16_t c = text[i].unicode();
        int width = 1;
        const int digit = (c >= u'0' && c <= u'9') ? c - u'0' : digit_at(text, i, width);
        if (digit >= 0) {
            buffer[out++] = static_cast<char>('0' + digit);
            if (part == ExponentSign)
                part = Exponent;
            if (part == Exponent)
                exponent_digit = true;
            else
                mantissa_digit = true;
            previous_digit = true;
            i += width;
            continue;
        }
        if (c == u'_') {
            // Only between two digits.
            int next_width = 1;
            if (!previous_digit || i + 1 >= n || digit_at(text, i + 1, next_width) < 0)
                return std::nullopt;
            previous_digit = false;
            ++i;
            continue;
        }
        previous_digit = false;
        if (c == u'.' || c == u',') {
            if (part != Integer)
                return std::nullopt;
            part = Fraction;
            buffer[out++] = '.';
        } else if (c == u'e' || c == u'E') {
            if ((part != Integer && part != Fraction) || !mantissa_digit)
                return std::nullopt;
            part = ExponentSign;
            buffer[out++] = 'e';
        } else if (c == u'+' || c == u'-') {
            if (part != ExponentSign)
                return std::nullopt;
            part = Exponent;
            buffer[out++] = static_cast<char>(c);
        } else {
            return std::nullopt;
        }
        ++i;
    }
    if (!mantissa_digit || ((part == ExponentSign || part == Exponent) && !exponent_digit))
        return std::nullopt;

    double value = 0.0;
    const auto result = std::from_chars(buffer, buffer + out, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = out_of_range_value(buffer, buffer + out);
    else if (result.ec != std::errc() || result.ptr != buffer + out)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace norvessa
