/*
 * Opens a workbook file and delivers the cells of its active sheet, either as a finished grid or
 * cell by cell to a sink. Both routes go through with_active_sheet, which reads the workbook parts
 * first, since they name the other parts, then the shared strings and date styles, and scans the
 * sheet last, because its cells refer to both by index.
 */
#include "io/xlsx/xlsx_reader.h"

#include "io/xlsx/xlsx_sheet_reader.h"
#include "io/xlsx/xlsx_workbook.h"
#include "io/xlsx/zip_archive.h"
#include "util/error.h"
#include "util/quoted_literal.h"

#include <new>

namespace norvessa {

CellGrid read_xlsx_active_sheet(const QString &path)
{
    return read_xlsx_active_sheet(path, XlsxLimits());
}

namespace {

// Opens the workbook, finds its active sheet and hands it with the shared strings and styles
// to `read`. The archive closes when this function leaves, on success or failure alike.
template <typename Read>
auto with_active_sheet(const QString &path, const XlsxLimits &limits, Read read)
{
    const ZipArchive archive(path);
    const XlsxWorkbookParts parts = read_xlsx_workbook_parts(archive, limits);
    const XlsxSharedStrings strings = parts.shared_strings_part.isEmpty()
        ? XlsxSharedStrings()
        : read_xlsx_shared_strings(archive, parts.shared_strings_part, limits);
    const std::vector<bool> date_styles = parts.styles_part.isEmpty()
        ? std::vector<bool>()
        : read_xlsx_date_styles(archive, parts.styles_part, limits);
    // A workbook without strings or styles is accepted with empty tables, but without its sheet
    // there is nothing to read, so that is an error.
    const auto sheet = archive.find(parts.sheet_part);
    if (!sheet)
        throw Error(QStringLiteral("The workbook is damaged: its worksheet part %1 is missing.")
                        .arg(message_excerpt(parts.sheet_part)));
    return read(archive, *sheet, XlsxSheetInputs { strings, date_styles, parts.date1904, limits });
}

} // namespace

CellGrid read_xlsx_active_sheet(const QString &path, const XlsxLimits &limits)
{
    try {
        return with_active_sheet(path, limits,
            [](const ZipArchive &archive, std::uint64_t sheet, const XlsxSheetInputs &inputs) {
                return read_xlsx_sheet(archive, sheet, inputs);
            });
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("The workbook could not be read: there is not enough memory."));
    }
}

// Cells reach the sink while the scan is still running, so a sink may already hold part of the
// sheet when an Error is thrown.
void read_xlsx_active_sheet(const QString &path, XlsxCellSink &sink, const XlsxLimits &limits)
{
    with_active_sheet(path, limits,
        [&](const ZipArchive &archive, std::uint64_t sheet, const XlsxSheetInputs &inputs) {
            read_xlsx_sheet(archive, sheet, inputs, sink);
        });
}

} // namespace norvessa
