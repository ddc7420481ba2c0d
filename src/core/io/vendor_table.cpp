/*
 * Chooses the reader for a table file by its suffix, and feeds a grid already in memory through a
 * TableBuilder, header first.
 */
#include "io/vendor_table.h"

#include "io/csv/csv_table.h"
#include "io/file_bytes.h"
#include "io/table_builder.h"
#include "io/xlsx/xlsx_table.h"

namespace norvessa {

SpectralData parse_vendor_spectral_table(const CellGrid &rows, const QString &source_name)
{
    TableBuilder builder(source_name, TableLimits());
    builder.share_grid_texts();
    // Rows that hold cells size the matrix; empty ones cost it nothing.
    qsizetype filled = 0;
    // Each comparison adds 1 or 0. The header is counted too, so the estimate can exceed the
    // number of samples.
    for (qsizetype r = 0; r < rows.row_count(); ++r)
        filled += rows.cell_count(r) > 0;
    builder.expect_rows(filled);
    // Empty rows are passed on as well, so that row numbers in messages match the grid.
    for (qsizetype r = 0; r < rows.row_count(); ++r)
        builder.add(rows, r);
    return builder.finish();
}

SpectralData load_vendor_spectral_table(const QString &path)
{
    return read_vendor_spectral_table(path, TableLimits());
}

SpectralData read_vendor_spectral_table(const QString &path, const TableLimits &limits)
{
    const QString name = path_file_name(path);
    // Lower-casing lets ".XLSX" reach the workbook reader too.
    if (path_suffix(path).toLower() == QLatin1String(".xlsx"))
        return read_xlsx_table(path, name, limits);
    return read_csv_vendor_table(path, name, limits);
}

SpectralData load_vendor_csv_by_stream(const QString &path)
{
    return read_csv_vendor_table_by_stream(path, path_file_name(path), TableLimits());
}

} // namespace norvessa
