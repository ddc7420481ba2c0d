/*
 * Formats doubles and byte counts as text and normalises number cells read as text.
 * format_shortest takes the shortest digits that read back to the same double and arranges them
 * itself; number_cell_text uses it for cells with a point or an exponent, but handles plain
 * integers purely as text.
 */
#include "util/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace norvessa {

QString format_general(double value, int significant)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", significant, value);
    return QString::fromLatin1(buffer);
}

QString format_shortest(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Scientific form gives the shortest digits and the exponent; lay them out ourselves.
    char buffer[64];
    // For 1500 this gives "1.5e+03", which is split below into the digits "15" and the exponent 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);
    const bool negative = !sci.empty() && sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto e_pos = sci.find('e');
    std::string mantissa = sci.substr(0, e_pos);
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;

    std::string text;
    // The sign was taken off earlier and is put back at the end, so negative zero becomes "-0.0".
    if (value == 0.0) {
        text = "0.0";
    } else if (exponent < -4 || exponent >= 16) {
        // Like Python's repr: "1e+16", "1.5e+300".
        text = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
        char exp_text[16];
        std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        text += exp_text;
    } else if (exponent < 0) {
        // 0.00012 has exponent -4 and digits "12", so three zeros follow the point.
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t int_len = static_cast<size_t>(exponent) + 1;
        // 1500 needs 4 integer places and has 2 digits, so two zeros and ".0" are added; 12.5 has
        // 3 digits for 2 places, so the point goes between them.
        if (digits.size() <= int_len) {
            text = digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return QString::fromLatin1((negative ? "-" : "") + text);
}

// Text that is not a number comes back as it was given, with its surrounding spaces.
QString number_cell_text(QStringView raw)
{
    const QStringView text = raw.trimmed();
    if (text.contains(u'.') || text.contains(u'e') || text.contains(u'E')) {
        const std::string latin = text.toString().toStdString();
        double value = 0;
        const char *begin = latin.data();
        if (!latin.empty() && latin[0] == '+')
            ++begin;
        const auto [end, error] = std::from_chars(begin, latin.data() + latin.size(), value);
        // The whole text must be a number within a double's range, so "1.5 mm" and "1e999" are
        // returned unchanged.
        if (error != std::errc() || end != latin.data() + latin.size())
            return raw.toString();
        return format_shortest(value);
    }
    // Integers never pass through a double, so 12345678901234567890 keeps all its digits.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return raw.toString();
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return raw.toString();
    // Stops at the last digit, so "007" becomes "7" and "000" becomes "0"; "-0" loses its sign
    // below.
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    QString digits = text.mid(i).toString();
    if (negative && digits != u"0")
        digits.prepend(u'-');
    return digits;
}

QString describe_byte_count(std::int64_t bytes)
{
    constexpr std::int64_t mib = std::int64_t(1) << 20;
    constexpr std::int64_t gib = std::int64_t(1) << 30;
    // A unit is used only when it divides evenly: 1610612736 is "1536 MiB", not 1.5 GiB, and 1500
    // is "1500 bytes".
    if (bytes >= gib && bytes % gib == 0)
        return QStringLiteral("%1 GiB").arg(bytes / gib);
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace norvessa
