#pragma once

#include "analysis/demo_analysis.h"
#include "analysis/intervals.h"
#include "io/xlsx/xlsx_writer.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace norvessa {

inline const QString RESULT_SHEET_NAME = QStringLiteral("Classic-12 Aquagram\u00ae");

// One per plotted line, in line order: "Stone1 (#0070c0)".
QStringList export_line_names(const DemoAnalysis &analysis);
QStringList export_line_names(const QStringList &names);

// Width of an XLSX column in character units: min(45, max(14, L + 2)) for the longest text L
// (counted in Unicode code points).
int xlsx_column_width(const QStringList &cell_texts);

// The text a cell's width is counted from: an integer's digits, a double's shortest
// round-trip text (0.12345678901234568, 1.2345678901234567e-05).
QString xlsx_cell_text(const XlsxValue &value);

// format_general(value, 10) into `out` (64 bytes); returns the length.
qsizetype general_10(double value, char *out);

// Length of format_shortest(value) without building the text.
int shortest_text_length(double value);

// The result layouts: a header record or row, then one per Classic-12 coordinate. With
// intervals, each line's column is followed by its lower and upper interval columns.
QByteArray result_csv_bytes(const DemoAnalysis &analysis, const IntervalResult *intervals = nullptr);
XlsxSheet result_sheet(const DemoAnalysis &analysis, const IntervalResult *intervals = nullptr);
// The result sheet, and with intervals a second sheet "Intervals" that names B, L, the seed and
// the definition.
std::vector<XlsxSheet> result_workbook(
    const DemoAnalysis &analysis, const IntervalResult *intervals = nullptr);

inline const QString INTERVALS_SHEET_NAME = QStringLiteral("Intervals");
// "Basalt (#0070c0) lower 95 %".
QString interval_column_label(const QString &line_label, bool upper, double level);
// What stands where a line has no interval: "n = 1: no interval".
QString interval_missing_text(const LineInterval &line);
// The definition in one sentence, as the exports and the help state it.
QString interval_definition();
XlsxSheet intervals_sheet(const IntervalSettings &settings);
// Throws unless `intervals` are the ones of the analysis's lines at its twelve coordinates.
void require_matching_intervals(const DemoAnalysis &analysis, const IntervalResult &intervals);

void write_result_csv(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals = nullptr);
void write_result_xlsx(
    const DemoAnalysis &analysis, const QString &path, const IntervalResult *intervals = nullptr);

} // namespace norvessa
