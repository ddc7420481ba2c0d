/*
 * Turns file paths into one validated SpectralData. load_demo_input takes a single file:
 * load_input checks the extension and that the path is a regular file, lets the matching reader
 * fill the record, labels its source and passes it to validate_spectrum. load_demo_inputs chooses
 * between that route and a series of .sam files, which ends in the same validation. Both turn
 * running out of memory into a readable Error. bundled_demo_path resolves a demo key to a path
 * without reading the file.
 */
#include "io/input.h"

#include "model/wamacs.h"
#include "io/file_bytes.h"
#include "io/sam/micronir_reader.h"
#include "io/csv/csv_table.h"
#include "io/xlsx/xlsx_table.h"
#include "resources.h"
#include "util/error.h"

#include <QFileInfo>
#include <algorithm>
#include <new>
#include <stdexcept>

namespace norvessa {

namespace {

// A branch-free sweep (x - x is 0 only for finite x), so large tables check at memory speed.
bool all_finite(const double *values, Eigen::Index count)
{
    // An infinity or a NaN gives NaN here, and a NaN stays in the sum, so the final comparison
    // fails. An empty range gives 0 and passes. A build that folds x - x to 0 would accept
    // everything.
    double accumulated = 0.0;
    for (Eigen::Index i = 0; i < count; ++i)
        accumulated += values[i] - values[i];
    return accumulated == 0.0;
}

// `finite_by_construction`: the reader already refused every value that is not finite (the
// vendor tables do), which spares a sweep over the whole matrix.
void validate_spectrum(const SpectralData &data, bool finite_by_construction)
{
    const Eigen::Index width = data.x_vars.size();
    // A scan without absorbance values passes here as one row of zero columns; the range check at
    // the end refuses it.
    if (data.y_data.rows() < 1 || data.y_data.cols() != width)
        throw Error(QStringLiteral("Input is not a rectangular spectral matrix."));
    if (!finite_by_construction
        && (!all_finite(data.x_vars.data(), data.x_vars.size())
            || !all_finite(data.y_data.data(), data.y_data.size())))
        throw Error(QStringLiteral("Input contains non-numeric wavelength or spectral values."));
    // Equal neighbours fail as well: 900, 900, 910 stops at the second point.
    for (Eigen::Index i = 1; i < width; ++i)
        if (!(data.x_vars[i] > data.x_vars[i - 1]))
            throw Error(QStringLiteral("Input wavelengths must be strictly increasing."));
    const auto [low, high] = std::minmax_element(CLASSIC_12.begin(), CLASSIC_12.end(),
        [](const WamacsCoordinate &a, const WamacsCoordinate &b) {
            return a.target_nm < b.target_nm;
        });
    // The width is tested first because an empty axis has no x_vars[0]. The axis is known to
    // increase by now, so its two ends tell the coverage; an end equal to the outermost target is
    // enough.
    if (width == 0 || data.x_vars[0] > low->target_nm || data.x_vars[width - 1] < high->target_nm)
        throw Error(QStringLiteral("Input does not cover the Classic 12 WAMACS wavelength range."));
}

} // namespace

QString bundled_demo_path(const QString &demo_key)
{
    for (const auto &[key, file] : BUNDLED_DEMOS) {
        if (demo_key != QLatin1String(key))
            continue;
        const QString filename = QString::fromLatin1(file);
        const QString path = resource_path(QStringLiteral("demo-data/") + filename);
        if (!QFileInfo(path).isFile())
            throw Error(QStringLiteral("Bundled Preview sample is unavailable: ") + filename);
        return path;
    }
    throw Error(QStringLiteral("Unknown bundled Preview sample: ") + demo_key);
}

namespace {

SpectralData load_input(const QString &path)
{
    const QString suffix = path_suffix(path).toLower();
    if (!DEMO_SUFFIXES.contains(suffix))
        throw Error(
            QStringLiteral("Demo accepts only MicroNIR .sam, vendor CSV, or vendor XLSX files."));
    const QString file_name = path_file_name(path);
    // One wording for a missing file or a folder, whichever reader would have met it; the
    // readers below take the path as checked here.
    require_regular_file(path);

    SpectralData data;
    bool finite_by_construction = false;
    if (suffix == QLatin1String(".sam")) {
        const MicroNIRSample sample = parse_micronir_file(path);
        const auto m = Eigen::Index(sample.absorbance.size());
        data.x_vars = Eigen::Map<const Vector>(sample.wavelengths.data(), m);
        // One scan becomes a matrix of one row. parse_stream gives wavelengths and absorbance the
        // same length, so m serves both.
        data.y_data = Eigen::Map<const Matrix>(sample.absorbance.data(), 1, m);
        data.sample_names = { micronir_scan_name(sample, path) };
        for (double wl : sample.wavelengths)
            data.variable_names.push_back(QString::number(wl, 'f', 3));
        data.t_meta.demo_source_type = QStringLiteral("MicroNIR .sam");
        data.t_meta.source_name = file_name;
        data.t_meta.serial = sample.serial;
    } else {
        data = suffix == QLatin1String(".csv")
            ? read_csv_vendor_table(path, file_name, TableLimits())
            : read_xlsx_table(path, file_name, TableLimits());
        finite_by_construction = true;
        // mid(1) drops the dot, so ".csv" gives "MicroNIR vendor CSV".
        data.t_meta.demo_source_type = QStringLiteral("MicroNIR vendor ") + suffix.mid(1).toUpper();
        data.t_meta.source_name = file_name;
    }
    validate_spectrum(data, finite_by_construction);
    return data;
}

} // namespace

SpectralData load_demo_input(const QString &path)
{
    // Whatever a reader runs out of memory on, the user reads a sentence, not "std::bad_alloc";
    // everything a failed read held is released on the way out.
    try {
        // Both handlers below are empty, so control falls to the throw after them; an Error from a
        // reader or the validation passes through with its own sentence.
        return load_input(path);
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) { }
    throw Error(QStringLiteral("The file is too large to open: ") + path_file_name(path));
}

bool is_table_path(const QString &path)
{
    const QString suffix = path_suffix(path).toLower();
    return suffix == QLatin1String(".csv") || suffix == QLatin1String(".xlsx");
}

SpectralData load_demo_inputs(const QStringList &paths, const SamSeriesOptions &options)
{
    if (paths.size() == 1 && !QFileInfo(paths.front()).isDir())
        return load_demo_input(paths.front());
    // The first path opens even when the table stands later: with a.sam and b.csv, a.sam opens
    // alone and b.csv is not read. An empty list gets past this test and is refused by
    // load_sam_series.
    if (std::any_of(paths.begin(), paths.end(), is_table_path))
        return load_demo_input(paths.front());
    try {
        SpectralData data = paths.size() == 1 ? load_sam_folder(paths.front(), options)
                                              : load_sam_series(paths, options);
        // read_series has already refused values that are not finite, hence true; the order and
        // range of the axis are still unchecked.
        validate_spectrum(data, true);
        return data;
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) { }
    throw Error(paths.size() == 1
            ? QStringLiteral("The series in %1 is too large to open.").arg(path_file_name(paths.front()))
            : QStringLiteral("The series of %1 files is too large to open.").arg(paths.size()));
}

void validate_demo_spectrum(const SpectralData &data)
{
    validate_spectrum(data, false);
}

} // namespace norvessa
