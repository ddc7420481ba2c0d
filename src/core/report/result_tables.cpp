#include "report/result_tables.h"

#include "analysis/wamacs.h"
#include "io/csv_writer.h"
#include "report/palette.h"
#include "util/error.h"
#include "util/number_format.h"

#include <algorithm>

namespace norvessa {

namespace {

void require_coordinates(const DemoAnalysis &analysis)
{
    if (analysis.data.cols() != Eigen::Index(CLASSIC_12.size())
        || analysis.data.rows() != Eigen::Index(analysis.group_names.size()))
        throw Error(QStringLiteral("The result does not hold the 12 Classic WAMACS coordinates."));
}

qsizetype code_point_length(const QString &text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++length;
    return length;
}

} // namespace

QStringList export_line_names(const DemoAnalysis &analysis)
{
    QStringList names;
    names.reserve(analysis.group_names.size());
    for (qsizetype i = 0; i < analysis.group_names.size(); ++i)
        names.append(analysis.group_names.at(i) + QStringLiteral(" (")
            + QLatin1String(line_color(int(i))) + QLatin1Char(')'));
    return names;
}

int xlsx_column_width(const QStringList &cell_texts)
{
    qsizetype longest = 0;
    for (const QString &text : cell_texts)
        longest = std::max(longest, code_point_length(text));
    return int(std::min<qsizetype>(45, std::max<qsizetype>(14, longest + 2)));
}

QString xlsx_cell_text(const XlsxValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto *number = std::get_if<double>(&value))
        return format_shortest(*number);
    return QString();
}

std::vector<QStringList> result_csv_records(const DemoAnalysis &analysis)
{
    require_coordinates(analysis);
    std::vector<QStringList> records;
    records.reserve(CLASSIC_12.size() + 1);
    records.push_back(QStringList { QStringLiteral("WAMACS") } + export_line_names(analysis));
    for (size_t c = 0; c < CLASSIC_12.size(); ++c) {
        QStringList record;
        record.reserve(analysis.data.rows() + 1);
        record.append(QString::number(CLASSIC_12[c].target_nm));
        for (Eigen::Index line = 0; line < analysis.data.rows(); ++line)
            record.append(format_general(analysis.data(line, Eigen::Index(c)), 10));
        records.push_back(std::move(record));
    }
    return records;
}

XlsxSheet result_sheet(const DemoAnalysis &analysis)
{
    require_coordinates(analysis);
    const QStringList names = export_line_names(analysis);
    XlsxSheet sheet;
    sheet.name = RESULT_SHEET_NAME;
    sheet.rows.reserve(CLASSIC_12.size() + 1);
    std::vector<XlsxValue> header { QStringLiteral("WAMACS") };
    for (const QString &name : names)
        header.emplace_back(name);
    sheet.rows.push_back(std::move(header));
    for (size_t c = 0; c < CLASSIC_12.size(); ++c) {
        std::vector<XlsxValue> row;
        row.reserve(size_t(analysis.data.rows()) + 1);
        row.emplace_back(qint64(CLASSIC_12[c].target_nm));
        for (Eigen::Index line = 0; line < analysis.data.rows(); ++line)
            row.emplace_back(analysis.data(line, Eigen::Index(c)));
        sheet.rows.push_back(std::move(row));
    }
    const size_t columns = names.size() + 1;
    for (size_t column = 0; column < columns; ++column) {
        QStringList texts;
        texts.reserve(qsizetype(sheet.rows.size()));
        for (const auto &row : sheet.rows)
            texts.append(xlsx_cell_text(row[column]));
        sheet.column_widths.push_back(xlsx_column_width(texts));
    }
    return sheet;
}

void write_result_csv(const DemoAnalysis &analysis, const QString &path)
{
    write_csv(path, result_csv_records(analysis));
}

void write_result_xlsx(const DemoAnalysis &analysis, const QString &path)
{
    write_xlsx(path, result_sheet(analysis));
}

} // namespace norvessa
