/*
 * Answers a request for a workbook's active sheet by throwing Error.
 */
#include "io/xlsx_reader.h"

#include "util/error.h"

namespace norvessa {

CellGrid read_xlsx_active_sheet(const QString &path)
{
    throw Error(QStringLiteral("XLSX workbooks cannot be read yet."));
}

} // namespace norvessa
