#pragma once

#include "analysis/demo_analysis.h"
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

// The result layouts: a header record or row, then one per Classic-12 coordinate.
QByteArray result_csv_bytes(const DemoAnalysis &analysis);
XlsxSheet result_sheet(const DemoAnalysis &analysis);

void write_result_csv(const DemoAnalysis &analysis, const QString &path);
void write_result_xlsx(const DemoAnalysis &analysis, const QString &path);

} // namespace norvessa
