/*
 * Turns an analysis into its CSV and XLSX tables, one row per coordinate and one column per line,
 * or three per line when intervals are given. result_csv_bytes and result_sheet check the shapes
 * first, then build the header and the rows in the same column order, sharing the label helpers so
 * that both formats name their columns alike. The CSV writes values with ten significant digits,
 * while the sheet stores the doubles themselves and sizes its columns from the length of their
 * shortest text. The write functions build the whole content before handing it to the file writer.
 */
#include "report/result_tables.h"

#include "model/wamacs.h"
#include "io/atomic_write.h"
#include "io/csv/csv_writer.h"
#include "report/palette.h"
#include "util/error.h"
#include "util/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace norvessa {

namespace {

// The loops below index the columns by position in CLASSIC_12 and the names by row, so both
// exports call this before they touch the data.
void require_coordinates(const DemoAnalysis &analysis)
{
    if (analysis.data.cols() != Eigen::Index(CLASSIC_12.size())
        || analysis.data.rows() != Eigen::Index(analysis.group_names.size()))
        throw Error(QStringLiteral("The result does not hold the 12 Classic WAMACS coordinates."));
}

qsizetype code_point_length(const QString &text)
{
    qsizetype length = 0;
    // A surrogate pair is two UTF-16 units but one code point, so its second half is not counted;
    // a low surrogate without a high one before it still counts as one. A letter followed by an
    // emoji has size 3 and gives 2.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++length;
    return length;
}

} // namespace

qsizetype general_10(double value, char *out)
{
    // to_chars with the general format and a precision is defined as printf's %.*g, so this is
    // format_general(value, 10) without a QString per value; printf spells NaN and infinity.
    if (!std::isfinite(value))
        return std::snprintf(out, 64, "%.10g", value);
    // to_chars writes no terminating zero, so callers must use the returned length. The longest
    // finite text, such as -1.234567891e-100, takes 17 characters.
    return std::to_chars(out, out + 64, value, std::chars_format::general, 10).ptr - out;
}

QStringList export_line_names(const DemoAnalysis &analysis)
{
    return export_line_names(analysis.group_names);
}

QStringList export_line_names(const QStringList &line_names)
{
    QStringList names;
    names.reserve(line_names.size());
    // The colour follows from the position alone, so the names must come in the order in which the
    // lines are plotted.
    for (qsizetype i = 0; i < line_names.size(); ++i)
        names.append(line_names.at(i) + QStringLiteral(" (")
            + QLatin1String(line_color(int(i))) + QLatin1Char(')'));
    return names;
}

int xlsx_column_width(const QStringList &cell_texts)
{
    qsizetype longest = 0;
    for (const QString &text : cell_texts)
        longest = std::max(longest, code_point_length(text));
    // The longest text gets two characters of room within fixed bounds: 20 gives 22, 50 is held at
    // 45, and an empty list gives 14.
    return int(std::min<qsizetype>(45, std::max<qsizetype>(14, longest + 2)));
}

// Follows format_shortest branch by branch and adds up lengths instead of building a string. A
// change to the layout there has to be repeated here, or the column widths no longer fit the
// numbers.
int shortest_text_length(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? 3 : (value < 0 ? 4 : 3);
    // signbit also sees the sign of negative zero, which format_shortest writes as "-0.0", so that
    // value counts 4.
    const int sign = std::signbit(value) ? 1 : 0;
    if (value == 0.0)
        return sign + 3; // "0.0"
    char buffer[40];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const char *e = std::find(buffer, result.ptr, 'e');
    int digits = 0;
    // Counts only the digits before the 'e', leaving out the sign and the decimal point: -1.25e+01
    // has 3.
    for (const char *p = buffer; p != e; ++p)
        digits += (*p >= '0' && *p <= '9') ? 1 : 0;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), result.ptr, exponent);
    if (exponent < -4 || exponent >= 16) {
        const int magnitude = std::abs(exponent);
        const int exponent_digits = magnitude >= 100 ? 3 : 2;
        // The 2 stands for the 'e' and the exponent's sign, and the point is counted only when
        // more than one digit exists. For 1.5e+300 this is 0 + 2 + 1 + 2 + 3 = 8.
        return sign + digits + (digits > 1 ? 1 : 0) + 2 + exponent_digits;
    }
    // Counts "0.", the zeros after the point and the digits. 0.00012 has exponent -4 and 2 digits,
    // so 2 + 3 + 2 = 7.
    if (exponent < 0)
        return sign + 2 + (-exponent - 1) + digits;
    const int integer_digits = exponent + 1;
    // Whole numbers are padded with zeros up to the point and end in ".0": 1500 has 2 digits and 4
    // integer places, so 6. Otherwise the point adds one: 12.5 has 3 digits, so 4.
    return sign + (digits <= integer_digits ? integer_digits + 2 : digits + 1);
}

QString xlsx_cell_text(const XlsxValue &value)
{
    if (const auto *text = std::get_if<XlsxText>(&value))
        return text->text();
    if (const auto *integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto *number = std::get_if<double>(&value))
        return format_shortest(*number);
    // A cell that holds neither text, an integer nor a double counts as empty text.
    return QString();
}

QString interval_column_label(const QString &line_label, bool upper, double level)
{
    return line_label + (upper ? QStringLiteral(" upper ") : QStringLiteral(" lower "))
        + interval_level_text(level) + QStringLiteral(" %");
}

QString interval_missing_text(const LineInterval &line)
{
    return line.scans == 1 ? QStringLiteral("n = 1: no interval") : QStringLiteral("no interval");
}

QString interval_definition()
{
    // At L = 95 the two quantiles are 0.025 and 0.975.
    return QStringLiteral(
        "Percentile bootstrap interval: each replicate resamples every group's usable scans with "
        "replacement (SplitMix64 from the seed), reruns the preprocessing with the file-wide "
        "standardisation, takes the group means and rebuilds derived rows by their formulas, and "
        "the bounds are the quantiles (100 \u2212 L) / 200 and 1 \u2212 (100 \u2212 L) / 200 of "
        "the replicate values, linearly interpolated.");
}

void require_matching_intervals(const DemoAnalysis &analysis, const IntervalResult &intervals)
{
    // Each line needs bounds of full length, even one marked as having no interval, because the
    // exports index the bounds by coordinate and the sheet measures its column widths over their
    // length.
    bool fits = intervals.lines.size() == size_t(analysis.data.rows())
        && intervals.channels.size() == size_t(analysis.data.cols());
    for (const LineInterval &line : intervals.lines)
        fits = fits && line.lower.size() == analysis.data.cols()
            && line.upper.size() == analysis.data.cols();
    if (!fits)
        throw Error(QStringLiteral("The intervals do not match the result."));
}

XlsxSheet intervals_sheet(const IntervalSettings &settings)
{
    XlsxSheet sheet;
    sheet.name = INTERVALS_SHEET_NAME;
    // A seed past what a spreadsheet's numbers hold exactly is kept as its digits.
    const XlsxValue seed = settings.seed <= (std::uint64_t(1) << 53)
        ? XlsxValue(qint64(settings.seed))
        : XlsxValue(QString::number(qulonglong(settings.seed)));
    sheet.rows = {
        { QStringLiteral("Replicates (B)"), qint64(settings.replicates) },
        { QStringLiteral("Level (L, %)"), settings.level },
        { QStringLiteral("Seed"), seed },
        { QStringLiteral("Definition"), interval_definition() },
    };
    sheet.column_widths = { 16.0, 45.0 };
    return sheet;
}

QByteArray result_csv_bytes(const DemoAnalysis &analysis, const IntervalResult *intervals)
{
    require_coordinates(analysis);
    if (intervals)
        require_matching_intervals(analysis, *intervals);
    CsvBuilder csv;
    csv.add_field(QStringLiteral("WAMACS"));
    for (const QString &name : export_line_names(analysis)) {
        csv.add_field(name);
        if (intervals) {
            csv.add_field(interval_column_label(name, false, intervals->settings.level));
            csv.add_field(interval_column_label(name, true, intervals->settings.level));
        }
    }
    csv.end_record();
    char buffer[64];
    for (size_t c = 0; c < CLASSIC_12.size(); ++c) {
        const QByteArray target = QByteArray::number(CLASSIC_12[c].target_nm);
        csv.add_plain_field(target.constData(), target.size());
        for (Eigen::Index line = 0; line < analysis.data.rows(); ++line) {
            // general_10 fills the buffer before add_plain_field runs, since arguments are
            // evaluated before the call, so one buffer serves every number in turn.
            csv.add_plain_field(buffer, general_10(analysis.data(line, Eigen::Index(c)), buffer));
            if (!intervals)
                continue;
            const LineInterval &interval = intervals->lines[size_t(line)];
            // A line without an interval still fills both of its cells, so the fields of later
            // lines stay under their headers.
            if (!interval.available) {
                csv.add_field(interval_missing_text(interval));
                csv.add_field(interval_missing_text(interval));
                continue;
            }
            csv.add_plain_field(buffer, general_10(interval.lower[Eigen::Index(c)], buffer));
            csv.add_plain_field(buffer, general_10(interval.upper[Eigen::Index(c)], buffer));
        }
        csv.end_record();
    }
    return csv.bytes();
}

XlsxSheet result_sheet(const DemoAnalysis &analysis, const IntervalResult *intervals)
{
    require_coordinates(analysis);
    if (intervals)
        require_matching_intervals(analysis, *intervals);
    const QStringList names = export_line_names(analysis);
    XlsxSheet sheet;
    sheet.name = RESULT_SHEET_NAME;
    // A series says where its scans came from in the workbook's properties; the sheet keeps
    // its one layout.
    if (analysis.source_file_count) {
        sheet.title = analysis.source_name;
        sheet.description = QStringLiteral("%1 MicroNIR files").arg(*analysis.source_file_count);
    }
    sheet.rows.reserve(CLASSIC_12.size() + 1);
    std::vector<XlsxValue> header { QStringLiteral("WAMACS") };
    for (const QString &name : names) {
        header.emplace_back(name);
        if (intervals) {
            header.emplace_back(interval_column_label(name, false, intervals->settings.level));
            header.emplace_back(interval_column_label(name, true, intervals->settings.level));
        }
    }
    sheet.rows.push_back(std::move(header));
    for (size_t c = 0; c < CLASSIC_12.size(); ++c) {
        std::vector<XlsxValue> row;
        // One cell for the coordinate, then one or three per line: 4 lines with intervals need 13.
        row.reserve(size_t(analysis.data.rows()) * (intervals ? 3 : 1) + 1);
        row.emplace_back(qint64(CLASSIC_12[c].target_nm));
        for (Eigen::Index line = 0; line < analysis.data.rows(); ++line) {
            row.emplace_back(analysis.data(line, Eigen::Index(c)));
            if (!intervals)
                continue;
            const LineInterval &interval = intervals->lines[size_t(line)];
            if (interval.available) {
                row.emplace_back(interval.lower[Eigen::Index(c)]);
                row.emplace_back(interval.upper[Eigen::Index(c)]);
            } else {
                row.emplace_back(interval_missing_text(interval));
                row.emplace_back(interval_missing_text(interval));
            }
        }
        sheet.rows.push_back(std::move(row));
    }
    // Widths by the same rule as xlsx_column_width, counting number texts without making them.
    const auto width_of = [](qsizetype longest) {
        return double(std::min<qsizetype>(45, std::max<qsizetype>(14, longest + 2)));
    };
    // Both texts are short enough for the minimum, so this column comes out 14 wide.
    sheet.column_widths.push_back(
        xlsx_column_width({ QStringLiteral("WAMACS"), QStringLiteral("1342") }));
    // Widths are matched to columns by position, so they are appended in the header's order: the
    // value, then lower, then upper for each line.
    for (Eigen::Index line = 0; line < analysis.data.rows(); ++line) {
        qsizetype longest = code_point_length(names[line]);
        for (Eigen::Index c = 0; c < analysis.data.cols(); ++c)
            longest = std::max<qsizetype>(longest, shortest_text_length(analysis.data(line, c)));
        sheet.column_widths.push_back(width_of(longest));
        if (!intervals)
            continue;
        const LineInterval &interval = intervals->lines[size_t(line)];
        for (const bool upper : { false, true }) {
            const Vector &bound = upper ? interval.upper : interval.lower;
            // Starts from the header label, which is often longer than the numbers below it; a
            // line without an interval is measured by the text that stands in its cells.
            qsizetype widest = code_point_length(
                interval_column_label(names[line], upper, intervals->settings.level));
            for (Eigen::Index c = 0; c < bound.size(); ++c)
                widest = std::max<qsizetype>(widest,
                    interval.available ? shortest_text_length(bound[c])
                                       : code_point_length(interval_missing_text(interval)));
            sheet.column_widths.push_back(width_of(widest));
        }
    }
    return sheet;
}

std::vector<XlsxSheet> result_workbook(const DemoAnalysis &analysis, const IntervalResult *intervals)
{
    std::vector<XlsxSheet> sheets { result_sheet(analysis, intervals) };
    // The result sheet stays first, and the settings sheet exists only when there are intervals to
    // explain.
    if (intervals)
        sheets.push_back(intervals_sheet(intervals->settings));
    return sheets;
}

void write_result_csv(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals)
{
    // The bytes are complete before the writer is called, so an analysis or intervals of the wrong
    // shape throw before the path is touched.
    write_file_atomically(path, result_csv_bytes(analysis, intervals));
}

void write_result_xlsx(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals)
{
    write_xlsx(path, result_workbook(analysis, intervals));
}

} // namespace norvessa
