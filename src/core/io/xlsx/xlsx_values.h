#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace norvessa {

// Whether a number format shows a date or a time: one of the built-in date formats (14-22,
// 45-47), or a custom code with a date/time letter (d m h y s) outside quoted literals,
// bracketed colours and locales, and backslash escapes. Only the first section counts.
bool is_date_number_format(int id, std::optional<QStringView> custom_code);

// An Excel serial day number as date-time text in the form Python prints a datetime
// ("2024-03-15 00:00:00", ".250000" appended for fractions of a second), rounded to the
// millisecond. The 1900 system repeats Excel's phantom 29 February 1900 (serials below 60
// are a day early); a value in [0, 1) is a time of day ("06:00:00"). Empty when the serial
// is not finite or falls outside the years 1 to 9999.
std::optional<QString> excel_serial_text(double serial, bool date1904);

// An ISO 8601 date cell (t="d") in the same form.
std::optional<QString> iso_date_cell_text(QStringView iso);

// Undoes the _xHHHH_ escapes Office uses for control characters in cell text ("_x000D_" is
// a carriage return, "_x005F_" a literal underscore).
QString unescape_office_text(QString text);

} // namespace norvessa
