/*
 * Turns cell contents as a workbook stores them into plain text, and tells from a number format
 * whether a number stands for a date. Serial day numbers and ISO dates both end in date_time_text,
 * so they share one form and the limit of years 1 to 9999; a value outside it comes back as
 * nullopt. The functions keep no state and can be called in any order.
 */
#include "io/xlsx/xlsx_values.h"

#include "io/xlsx/xlsx_reader.h"
#include "util/number_format.h"

#include <QDate>
#include <QDateTime>

#include <charconv>
#include <cmath>
#include <string>

namespace norvessa {

// A custom code overrides the id, even a built-in date id. Literals are skipped before letters are
// tested, so a quoted "mm" after 0.00 does not make a date, while yyyy is decided at its first
// letter. An unclosed quote or bracket met before any date letter gives false.
bool is_date_number_format(int id, std::optional<QStringView> custom_code)
{
    if (!custom_code)
        return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
    const QStringView code = *custom_code;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            return false; // only the format for positive numbers decides
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped character, a padding width or a fill character
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            // [h], [mm], [ss] are elapsed times; anything else in brackets is a colour,
            // a condition or a locale.
            const QString lower = code.mid(i + 1, close - i - 1).toString().toLower();
            if (lower == u"h" || lower == u"hh" || lower == u"m" || lower == u"mm" || lower == u"s"
                || lower == u"ss")
                return true;
            i = close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'd':
        case u'm':
        case u'h':
        case u'y':
        case u's':
            return true;
        default:
            break;
        }
    }
    return false;
}

namespace {

QString two(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// Expects less than one day, or the hours would pass 23. Milliseconds print as six digits: 250
// becomes 250000 and 5 becomes 005000.
QString time_text(qint64 ms_of_day)
{
    const int hours = int(ms_of_day / 3'600'000);
    const int minutes = int(ms_of_day / 60'000 % 60);
    const int seconds = int(ms_of_day / 1000 % 60);
    const int millis = int(ms_of_day % 1000);
    QString text = two(hours) + u':' + two(minutes) + u':' + two(seconds);
    if (millis != 0)
        text += u'.' + QString::number(millis * 1000).rightJustified(6, u'0');
    return text;
}

std::optional<QString> date_time_text(QDate date, qint64 ms_of_day)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return QString::number(date.year()).rightJustified(4, u'0') + u'-' + two(date.month()) + u'-'
        + two(date.day()) + u' ' + time_text(ms_of_day);
}

} // namespace

std::optional<QString> excel_serial_text(double serial, bool date1904)
{
    // Far outside the years 1 to 9999 either way; keeps the arithmetic below exact.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7)
        return std::nullopt;
    // Rounding down rather than towards zero keeps the fraction in [0, 1) for negative serials:
    // -0.25 is day -1 plus 18 hours.
    double day = std::floor(serial);
    const double fraction = serial - day;
    // Same order of operations and half-to-even rounding as the usual Python reader, so
    // both agree to the millisecond.
    qint64 ms = static_cast<qint64>(std::nearbyint(fraction * 86400.0 * 1000.0));
    // A serial such as 0.9999999999 rounds up to a full day, fails the test on ms and goes on as a
    // date, 1900-01-01 00:00:00 in the 1900 system.
    if (serial >= 0 && serial < 1 && ms < 86'400'000)
        return time_text(ms);
    // The 1899-12-30 epoch fits serials from 61 on, so earlier ones move up a day: 59 becomes
    // epoch + 60, which is 28 February 1900. Serial 60 is not moved and gives 28 February too.
    if (!date1904 && serial > 0 && serial < 60)
        day += 1;
    const qint64 epoch
        = date1904 ? QDate(1904, 1, 1).toJulianDay() : QDate(1899, 12, 30).toJulianDay();
    qint64 julian = epoch + static_cast<qint64>(day) + ms / 86'400'000;
    ms %= 86'400'000;
    return date_time_text(QDate::fromJulianDay(julian), ms);
}

std::optional<QString> iso_date_cell_text(QStringView iso)
{
    const QString text = iso.trimmed().toString();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return date_time_text(date, 0);
    }
    return date_time_text(moment.date(), moment.time().msecsSinceStartOfDay());
}

// Works in one pass and never rescans what it has decoded, so "_x005F_x000D_" becomes the literal
// text "_x000D_" and not a carriage return.
QString unescape_office_text(QString text)
{
    qsizetype at = text.indexOf(u"_x");
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        bool ok = false;
        const uint code = at + 7 <= text.size() && text[at + 6] == u'_'
            ? QStringView(text).mid(at + 2, 4).toUInt(&ok, 16)
            : 0;
        if (ok) {
            out += QStringView(text).mid(from, at - from);
            out += QChar(char16_t(code));
            from = at + 7;
            at = text.indexOf(u"_x", from);
        } else {
            // No valid escape here: from stays where it is, so these characters are copied later
            // with the text around them.
            at = text.indexOf(u"_x", at + 1);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace norvessa
