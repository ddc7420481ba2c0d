/*
 * Lays spectra out as CSV with one record per wavelength and one column per spectrum. For plotted
 * lines, the header loop and the value loop take the same decisions about interval and SD columns,
 * so each value falls under its label. Scans get a plainer table headed by their own names. Length
 * mismatches of the spectra throw before any bytes are returned, and the numbers go through the
 * same formatting as the result CSV.
 */
#include "report/spectra_table.h"

#include "io/atomic_write.h"
#include "io/csv/csv_writer.h"
#include "report/result_tables.h"
#include "util/error.h"
#include "util/number_format.h"

namespace norvessa {

QByteArray spectra_csv_bytes(const Vector &wavelengths,
    const std::vector<PreviewProcessedRow> &lines, const IntervalResult *intervals)
{
    // Prepared adds no suffix to the labels and the spread stays null, so the table has no SD
    // columns.
    return spectra_csv_bytes(wavelengths, lines, intervals, SpectraStage::Prepared);
}

QByteArray spectra_csv_bytes(const Vector &wavelengths,
    const std::vector<PreviewProcessedRow> &lines, const IntervalResult *intervals,
    SpectraStage stage, const std::vector<Vector> *spread)
{
    if (spread && spread->size() != lines.size())
        throw Error(QStringLiteral("The spread does not match the spectra."));
    // A line has an SD column only when its spread covers the whole grid; an empty vector means
    // none. The header and the records both ask this function, which keeps their column counts
    // equal.
    const auto has_spread = [&](size_t l) {
        return spread && (*spread)[l].size() == wavelengths.size();
    };
    const QString suffix = stage == SpectraStage::Raw ? QStringLiteral(" raw")
        : stage == SpectraStage::Snv                  ? QStringLiteral(" SNV")
                                                      : QString();
    if (intervals) {
        bool fits = intervals->lines.size() == lines.size()
            && intervals->channels.size() == size_t(wavelengths.size());
        for (const LineInterval &line : intervals->lines)
            fits = fits && line.lower.size() == wavelengths.size();
        if (!fits)
            throw Error(QStringLiteral("The intervals do not match the spectra."));
    }
    QStringList names;
    for (const PreviewProcessedRow &line : lines) {
        // The value loop indexes each spectrum by the grid's positions, so a different length must
        // be refused here.
        if (line.values.size() != wavelengths.size())
            throw Error(QStringLiteral("A spectrum does not match the wavelength grid."));
        names.append(line.name);
    }
    CsvBuilder csv;
    csv.add_field(QStringLiteral("Wavelength (nm)"));
    // The colours come from the position in the list, so the lines must be passed in plotting
    // order to match the result CSV.
    const QStringList labels = export_line_names(names);
    for (qsizetype l = 0; l < labels.size(); ++l) {
        // The stage follows the colour and comes before the interval or SD part, as in "Stone1
        // (#0070c0) raw lower 95 %" or "Stone1 (#0070c0) SNV SD".
        const QString name = labels[l] + suffix;
        csv.add_field(name);
        if (intervals) {
            csv.add_field(interval_column_label(name, false, intervals->settings.level));
            csv.add_field(interval_column_label(name, true, intervals->settings.level));
        }
        if (has_spread(size_t(l)))
            csv.add_field(name + QStringLiteral(" SD"));
    }
    csv.end_record();
    char buffer[64];
    for (Eigen::Index w = 0; w < wavelengths.size(); ++w) {
        // Shortest text keeps the grid exact when it is read back: 950 becomes "950.0", and 908.1
        // stays "908.1".
        const QByteArray wavelength = format_shortest(wavelengths[w]).toLatin1();
        csv.add_plain_field(wavelength.constData(), wavelength.size());
        for (size_t l = 0; l < lines.size(); ++l) {
            csv.add_plain_field(buffer, general_10(lines[l].values[w], buffer));
            if (intervals) {
                const LineInterval &interval = intervals->lines[l];
                // The missing text is written at every wavelength, twice per record, so the
                // columns to the right do not shift.
                if (!interval.available) {
                    csv.add_field(interval_missing_text(interval));
                    csv.add_field(interval_missing_text(interval));
                } else {
                    csv.add_plain_field(buffer, general_10(interval.lower[w], buffer));
                    csv.add_plain_field(buffer, general_10(interval.upper[w], buffer));
                }
            }
            if (has_spread(l))
                csv.add_plain_field(buffer, general_10((*spread)[l][w], buffer));
        }
        csv.end_record();
    }
    return csv.bytes();
}

QByteArray spectra_scans_csv_bytes(const Vector &wavelengths, const std::vector<StagedScan> &scans)
{
    CsvBuilder csv;
    csv.add_field(QStringLiteral("Wavelength (nm)"));
    for (const StagedScan &scan : scans) {
        // Checked while the header is built, so the loops below can index each scan without a
        // further test.
        if (scan.values.size() != wavelengths.size())
            throw Error(QStringLiteral("A spectrum does not match the wavelength grid."));
        csv.add_field(scan.name);
    }
    csv.end_record();
    char buffer[64];
    for (Eigen::Index w = 0; w < wavelengths.size(); ++w) {
        const QByteArray wavelength = format_shortest(wavelengths[w]).toLatin1();
        csv.add_plain_field(wavelength.constData(), wavelength.size());
        for (const StagedScan &scan : scans)
            csv.add_plain_field(buffer, general_10(scan.values[w], buffer));
        csv.end_record();
    }
    return csv.bytes();
}

void write_spectra_csv(const Vector &wavelengths, const std::vector<PreviewProcessedRow> &lines,
    const QString &path, const IntervalResult *intervals)
{
    // Writes the prepared stage without SD columns; a mismatch throws while the bytes are built,
    // before the file writer is called.
    write_file_atomically(path, spectra_csv_bytes(wavelengths, lines, intervals));
}

} // namespace norvessa
