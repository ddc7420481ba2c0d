/*
 * Builds the whole spectra table in memory as CSV bytes, then hands the finished bytes to an
 * atomic file write. Each spectrum is stored as one run of values but becomes a column, so the
 * records run over wavelengths.
 */
#include "report/spectra_table.h"

#include "io/atomic_write.h"
#include "io/csv/csv_writer.h"
#include "report/result_tables.h"
#include "util/error.h"
#include "util/number_format.h"

namespace norvessa {

QByteArray spectra_csv_bytes(const Vector &wavelengths, const std::vector<PreviewProcessedRow> &lines)
{
    QStringList names;
    for (const PreviewProcessedRow &line : lines) {
        // Checked before any output is built, because the record loop below indexes every spectrum
        // by wavelength position.
        if (line.values.size() != wavelengths.size())
            throw Error(QStringLiteral("A spectrum does not match the wavelength grid."));
        names.append(line.name);
    }
    CsvBuilder csv;
    csv.add_field(QStringLiteral("Wavelength (nm)"));
    for (const QString &name : export_line_names(names))
        csv.add_field(name);
    csv.end_record();
    char buffer[64];
    for (Eigen::Index w = 0; w < wavelengths.size(); ++w) {
        const QByteArray wavelength = format_shortest(wavelengths[w]).toLatin1();
        csv.add_plain_field(wavelength.constData(), wavelength.size());
        // Walks the lines in the order their names were collected, which keeps each value under
        // its own header.
        for (const PreviewProcessedRow &line : lines)
            csv.add_plain_field(buffer, general_10(line.values[w], buffer));
        csv.end_record();
    }
    return csv.bytes();
}

void write_spectra_csv(
    const Vector &wavelengths, const std::vector<PreviewProcessedRow> &lines, const QString &path)
{
    write_file_atomically(path, spectra_csv_bytes(wavelengths, lines));
}

} // namespace norvessa
