#include "util/number_parse.h"

#include <QChar>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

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

constexpr double EXACT_POWERS[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
// Eight UTF-16 characters that are all ASCII digits, as their value; false otherwise.
inline bool eight_digits(const char16_t *p, quint32 &value)
{
    const __m128i v
        = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi16('0'));
    const __m128i ok = _mm_and_si128(
        _mm_cmpgt_epi16(v, _mm_set1_epi16(-1)), _mm_cmplt_epi16(v, _mm_set1_epi16(10)));
    if (_mm_movemask_epi8(ok) != 0xFFFF)
        return false;
    // One digit per byte, the first in the lowest byte; then combine pairs, fours, eights.
    quint64 bytes = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
    bytes = bytes * 10 + (bytes >> 8);
    bytes = (((bytes & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)))
                + (((bytes >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))))
        >> 32;
    value = quint32(bytes);
    return true;
}
#endif

// A run of ASCII digits into the mantissa; false when it would pass 19 significant digits.
inline bool read_digit_run(const char16_t *&p, const char16_t *end, quint64 &mantissa, int &digits)
{
    if (digits == 0)
        while (p < end && *p == u'0')
            ++p;
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
    quint32 eight;
    while (end - p >= 8 && digits + 8 <= 19 && eight_digits(p, eight)) {
        mantissa = mantissa * 100000000ULL + eight;
        digits += mantissa != 0 ? 8 : 0;
        p += 8;
    }
#endif
    while (p < end && *p >= u'0' && *p <= u'9') {
        if (digits > 0 || *p != u'0') {
            if (++digits > 19)
                return false;
            mantissa = mantissa * 10 + quint64(*p - u'0');
        }
        ++p;
    }
    return true;
}

#if defined(__SIZEOF_INT128__)
using u128 = unsigned __int128;

// 5^q as a 128-bit significand with its top bit set, for q in [-27, 27]; negative powers
// rounded up, as the Eisel-Lemire method needs.
struct PowersOfFive
{
    std::array<u128, 55> table {};
    constexpr PowersOfFive()
    {
        for (int q = -27; q <= 27; ++q) {
            quint64 p = 1;
            for (int i = 0; i < (q < 0 ? -q : q); ++i)
                p *= 5;
            u128 entry;
            if (q >= 0) {
                entry = u128(p << __builtin_clzll(p)) << 64;
            } else {
                int z = 0;
                while ((u128(1) << z) < p)
                    ++z;
                // floor(2^(z+127) / p) + 1 by long division in base 2^64.
                const int b = z + 127;
                quint64 digits[3] = { 0, 0, 0 }; // most significant first
                digits[2 - b / 64] = quint64(1) << (b % 64);
                u128 remainder = 0;
                u128 quotient = 0;
                for (quint64 digit : digits) {
                    const u128 current = (remainder << 64) | digit;
                    quotient = (quotient << 64) | (current / p);
                    remainder = current % p;
                }
                entry = quotient + 1;
            }
            table[size_t(q + 27)] = entry;
        }
    }
};

constexpr PowersOfFive POWERS_OF_FIVE {};

// Decimal mantissa w (not zero) times 10^q as the nearest double, after Eisel and Lemire;
// false when the product is too close to a rounding boundary to decide.
bool eisel_lemire(quint64 w, int q, double &out)
{
    const u128 power = POWERS_OF_FIVE.table[size_t(q + 27)];
    const int lz = __builtin_clzll(w);
    w <<= lz;
    const u128 first = u128(w) * quint64(power >> 64);
    quint64 high = quint64(first >> 64);
    quint64 low = quint64(first);
    if ((high & 0x1FF) == 0x1FF) {
        const u128 second = u128(w) * quint64(power);
        const quint64 carry_in = quint64(second >> 64);
        low += carry_in;
        if (carry_in > low)
            ++high;
        if (low == ~quint64(0))
            return false;
    }
    const int upper = int(high >> 63);
    const int shift = upper + 64 - 52 - 3;
    quint64 mantissa = high >> shift;
    int power2 = (((152170 + 65536) * q) >> 16) + 63 + upper - lz + 1023;
    if (power2 <= 0)
        return false;
    if (low <= 1 && q >= -4 && q <= 23 && (mantissa & 3) == 1 && (mantissa << shift) == high)
        mantissa &= ~quint64(1);
    mantissa += mantissa & 1;
    mantissa >>= 1;
    if (mantissa >= (quint64(2) << 52)) {
        mantissa = quint64(1) << 52;
        ++power2;
    }
    mantissa &= ~(quint64(1) << 52);
    if (power2 >= 0x7FF)
        return false;
    const quint64 bits = mantissa | (quint64(power2) << 52);
    std::memcpy(&out, &bits, sizeof out);
    return true;
}
#endif

// mantissa x 10^exponent as the nearest double, for a mantissa of at most 19 digits whose
// text after the sign is `begin` .. `end` (`has_comma`: its decimal point is a comma).
// Correctly rounded; false when the value is out of a double's range (the general reading
// decides those).
template <typename Char>
inline bool decimal_to_double(quint64 mantissa, int exponent, bool negative, const Char *begin,
    const Char *end, bool has_comma, double &value)
{
    if (mantissa == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    // Clinger's single exact operation first, then the Eisel-Lemire products, then
    // std::from_chars for the rare products those cannot decide. Each answer is correctly
    // rounded, so the order changes only the time.
    if (mantissa <= (quint64(1) << 53) && exponent >= -22 && exponent <= 22) {
        const double m = double(mantissa);
        value = exponent < 0 ? m / EXACT_POWERS[-exponent] : m * EXACT_POWERS[exponent];
        value = negative ? -value : value;
        return true;
    }
#if defined(__SIZEOF_INT128__)
    if (exponent >= -27 && exponent <= 27) {
        double lemire;
        if (eisel_lemire(mantissa, exponent, lemire)) {
            value = negative ? -lemire : lemire;
            return true;
        }
    }
#endif
    // The rare product too close to a rounding boundary: std::from_chars (the fast-float
    // algorithm in libstdc++) on the text itself, straight from the bytes when it has a
    // decimal point, on a copy with the point written in otherwise.
    const size_t n = size_t(end - begin);
    double parsed = 0.0;
    std::from_chars_result result;
    if constexpr (std::is_same_v<Char, char>) {
        if (!has_comma) {
            result = std::from_chars(begin, end, parsed);
            if (result.ec != std::errc() || result.ptr != end)
                return false;
            value = negative ? -parsed : parsed;
            return true;
        }
    }
    char stack[64];
    std::string heap;
    char *buffer = stack;
    if (n > sizeof stack) {
        heap.resize(n);
        buffer = heap.data();
    }
    for (size_t i = 0; i < n; ++i)
        buffer[i] = begin[i] == Char(',') ? '.' : char(begin[i]);
    result = std::from_chars(buffer, buffer + n, parsed);
    if (result.ec != std::errc() || result.ptr != buffer + n)
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

// The common cell, plain ASCII such as "0.12345678901234567", "-1,5" or "1342", its syntax
// checked as its digits are gathered, its value as decimal_to_double() gives it. Gives up
// (returns false) on everything else, and on more than 19 significant digits.
bool parse_plain_decimal(QStringView text, double &value)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    if (p == end)
        return false;
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    quint64 mantissa = 0;
    int digits = 0; // significant digits in the mantissa
    const char16_t *integer_start = p;
    if (!read_digit_run(p, end, mantissa, digits))
        return false;
    bool any_digit = p != integer_start;
    int exponent = 0; // decimal exponent applied to the mantissa
    const bool has_comma = p < end && *p == u',';
    if (p < end && (*p == u'.' || *p == u',')) {
        ++p;
        const char16_t *fraction_start = p;
        if (!read_digit_run(p, end, mantissa, digits))
            return false;
        exponent = -int(p - fraction_start);
        any_digit = any_digit || p != fraction_start;
    }
    if (!any_digit)
        return false;
    if (p < end && (*p == u'e' || *p == u'E')) {
        ++p;
        bool exp_negative = false;
        if (p < end && (*p == u'-' || *p == u'+')) {
            exp_negative = *p == u'-';
            ++p;
        }
        if (p == end)
            return false;
        int e = 0;
        while (p < end && *p >= u'0' && *p <= u'9') {
            if (e > 10000)
                return false;
            e = e * 10 + (*p - u'0');
            ++p;
        }
        exponent += exp_negative ? -e : e;
    }
    if (p != end)
        return false;
    return decimal_to_double(mantissa, exponent, negative, integer_start, end, has_comma, value);
}

// Eight bytes that are all ASCII digits, as their value; false otherwise (SWAR on one word).
inline bool eight_digit_bytes(const char *p, quint32 &value)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    if (((word & 0xF0F0F0F0F0F0F0F0ULL)
            | (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4))
        != 0x3333333333333333ULL)
        return false;
    // Little-endian: the first digit is the lowest byte; combine pairs, fours, eights.
    word -= 0x3030303030303030ULL;
    word = word * 10 + (word >> 8);
    word = (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)))
               + (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))))
        >> 32;
    value = quint32(word);
    return true;
}

// read_digit_run on UTF-8 bytes.
inline bool read_digit_run_bytes(const char *&p, const char *end, quint64 &mantissa, int &digits)
{
    if (digits == 0)
        while (p < end && *p == '0')
            ++p;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        quint32 eight;
        while (end - p >= 8 && digits + 8 <= 19 && eight_digit_bytes(p, eight)) {
            mantissa = mantissa * 100000000ULL + eight;
            digits += mantissa != 0 ? 8 : 0;
            p += 8;
        }
    }
    while (p < end && *p >= '0' && *p <= '9') {
        if (digits > 0 || *p != '0') {
            if (++digits > 19)
                return false;
            mantissa = mantissa * 10 + quint64(*p - '0');
        }
        ++p;
    }
    return true;
}

} // namespace

bool read_plain_decimal(QStringView text, double &value)
{
    return parse_plain_decimal(text, value);
}

bool scan_plain_decimal(const char *&begin, const char *end, bool comma_is_point, double &value)
{
    const char *p = begin;
    if (p == end)
        return false;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // The usual field of a spectral table, one digit, a point and 16 to 18 more, read in one
    // straight line; the 19 digits at most cannot pass the significant-digit limit.
    if (end - p >= 21 && unsigned(p[0] - '0') <= 9u
        && (p[1] == '.' || (p[1] == ',' && comma_is_point))) {
        quint32 high;
        quint32 low;
        if (eight_digit_bytes(p + 2, high) && eight_digit_bytes(p + 10, low)) {
            quint64 mantissa
                = quint64(p[0] - '0') * 10000000000000000ULL + quint64(high) * 100000000ULL + low;
            const char *q = p + 18;
            int exponent = -16;
            for (int extra = 0; extra < 2 && unsigned(*q - '0') <= 9u; ++extra, ++q, --exponent)
                mantissa = mantissa * 10 + quint64(*q - '0');
            if (unsigned(*q - '0') > 9u && *q != 'e' && *q != 'E') {
                if (!decimal_to_double(mantissa, exponent, negative, p, q, p[1] == ',', value))
                    return false;
                begin = q;
                return true;
            }
        }
    }
    quint64 mantissa = 0;
    int digits = 0;
    const char *integer_start = p;
    // One digit before the point is the usual form; the run reading costs more than it.
    if (end - p >= 2 && unsigned(p[0] - '0') <= 9u
        && (p[1] == '.' || (p[1] == ',' && comma_is_point))) {
        mantissa = quint64(p[0] - '0');
        digits = mantissa != 0;
        ++p;
    } else if (!read_digit_run_bytes(p, end, mantissa, digits)) {
        return false;
    }
    bool any_digit = p != integer_start;
    int exponent = 0;
    const bool has_comma = p < end && *p == ',' && comma_is_point;
    if (p < end && (*p == '.' || (*p == ',' && comma_is_point))) {
        ++p;
        const char *fraction_start = p;
        if (!read_digit_run_bytes(p, end, mantissa, digits))
            return false;
        exponent = -int(p - fraction_start);
        any_digit = any_digit || p != fraction_start;
    }
    if (!any_digit)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exp_negative = false;
        if (p < end && (*p == '-' || *p == '+')) {
            exp_negative = *p == '-';
            ++p;
        }
        if (p == end || *p < '0' || *p > '9')
            return false;
        int e = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            if (e > 10000)
                return false;
            e = e * 10 + (*p - '0');
            ++p;
        }
        exponent += exp_negative ? -e : e;
    }
    if (!decimal_to_double(mantissa, exponent, negative, integer_start, p, has_comma, value))
        return false;
    begin = p;
    return true;
}

std::optional<double> parse_number(QStringView text)
{
    double value;
    if (read_number(text, value))
        return value;
    return std::nullopt;
}

bool read_number(QStringView text, double &result)
{
    if (parse_plain_decimal(text, result))
        return true;
    text = trimmed_view(text);
    const qsizetype n = text.size();
    if (n == 0)
        return false;

    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    if (i < n && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z'))) {
        const QStringView word = text.mid(i);
        if (equals_ascii_lower(word, "nan")) {
            result = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (equals_ascii_lower(word, "inf") || equals_ascii_lower(word, "infinity")) {
            result = negative ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
            return true;
        }
        return false;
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
                return false;
            previous_digit = false;
            ++i;
            continue;
        }
        previous_digit = false;
        if (c == u'.' || c == u',') {
            if (part != Integer)
                return false;
            part = Fraction;
            buffer[out++] = '.';
        } else if (c == u'e' || c == u'E') {
            if ((part != Integer && part != Fraction) || !mantissa_digit)
                return false;
            part = ExponentSign;
            buffer[out++] = 'e';
        } else if (c == u'+' || c == u'-') {
            if (part != ExponentSign)
                return false;
            part = Exponent;
            buffer[out++] = static_cast<char>(c);
        } else {
            return false;
        }
        ++i;
    }
    if (!mantissa_digit || ((part == ExponentSign || part == Exponent) && !exponent_digit))
        return false;

    double value = 0.0;
    const auto parsed = std::from_chars(buffer, buffer + out, value, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range)
        value = out_of_range_value(buffer, buffer + out);
    else if (parsed.ec != std::errc() || parsed.ptr != buffer + out)
        return false;
    result = negative ? -value : value;
    return true;
}

} // namespace norvessa
