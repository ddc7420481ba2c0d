/*
 * Opens many .sam files as one SpectralData with a row per file. list_sam_folder collects a
 * folder's scans; load_sam_series checks count and extensions and sorts a copy of the paths, so
 * rows follow the natural order of the file names. read_series then takes the axis from the first
 * file and reads the others in parallel. Its tasks share the matrix, the list of names and a
 * FirstFailure: each writes only its own row and name, and a failure among them is thrown after
 * the parallel run.
 */
#include "io/sam/sam_series.h"

#include "io/file_bytes.h"
#include "io/sam/micronir_reader.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/parallel_tasks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace norvessa {

namespace {

// The single-file open's sentence, so a series names the same fault the same way.
const QString NON_FINITE
    = QStringLiteral("Input contains non-numeric wavelength or spectral values.");

// Two files share an axis when every point agrees to this many nanometres.
constexpr double AXIS_TOLERANCE_NM = 1e-6;

// A digit run from `i` on: its value's digits without leading zeros, and where it ends.
struct DigitRun
{
    qsizetype significant_start;
    qsizetype end;
};

DigitRun digit_run(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].digitValue() == 0)
        ++i;
    // "007" gives the run "7", and "000" gives an empty one, which sorts before every run with
    // digits left.
    const qsizetype start = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    return { start, i };
}

// Negative, zero or positive as `a` sorts before, with or after `b` in natural order.
int natural_compare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const DigitRun ra = digit_run(a, i);
            const DigitRun rb = digit_run(b, j);
            const qsizetype la = ra.end - ra.significant_start;
            const qsizetype lb = rb.end - rb.significant_start;
            // Without leading zeros the longer run is the larger number, so B-2 comes before B-10
            // (one digit against two). No run is converted to an integer, so a long one cannot
            // overflow.
            if (la != lb)
                return la < lb ? -1 : 1;
            for (qsizetype k = 0; k < la; ++k) {
                const int da = a[ra.significant_start + k].digitValue();
                const int db = b[rb.significant_start + k].digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            // Equal values tie whatever their leading zeros, and both sides go on after their
            // runs. "a01" and "a1" therefore return 0, which leaves the decision to the caller.
            i = ra.end;
            j = rb.end;
            continue;
        }
        const char32_t ca = a[i].toCaseFolded().unicode();
        const char32_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one text has run out. The one with characters left sorts after, so "B-1" precedes
    // "B-1a".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

// A message about one file of a series, after that file's name, unless the message names the
// file already ("The file B-1.sam does not exist.").
Error prefixed(const QString &path, const QString &message)
{
    const QString name = path_file_name(path);
    if (message.contains(name))
        return Error(message);
    return Error(name + QStringLiteral(": ") + message);
}

QString axis_text(const std::vector<double> &axis)
{
    if (axis.empty())
        return QStringLiteral("no wavelengths");
    if (axis.size() == 1)
        return QStringLiteral("1 wavelength at %1 nm").arg(format_general(axis.front(), 10));
    return QStringLiteral("%1 wavelengths from %2 to %3 nm")
        .arg(axis.size())
        .arg(format_general(axis.front(), 10), format_general(axis.back(), 10));
}

bool same_axis(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    // The negated <= also rejects a NaN difference. As the first axis is finite, a later file with
    // an infinite or NaN wavelength fails here, which is why read_series tests only the absorbance
    // of those files.
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= AXIS_TOLERANCE_NM))
            return false;
    return true;
}

// x - x is 0 only for a finite x, so one sum tells.
bool all_finite(const std::vector<double> &values)
{
    double accumulated = 0.0;
    for (double v : values)
        accumulated += v - v;
    return accumulated == 0.0;
}

// The failure of the lowest-numbered file wins, whichever thread met it first, so the message
// does not depend on the number of threads.
class FirstFailure
{
public:
    void offer(qsizetype index, const Error &error)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // If file 7 fails and then file 3, file 3 replaces it; the other way round, file 7 changes
        // nothing. Index and message change together under the lock.
        if (index < index_.load(std::memory_order_relaxed)) {
            index_.store(index, std::memory_order_relaxed);
            message_ = error.message();
        }
    }
    // A file after a failed one cannot change the outcome, so it need not be read.
    bool decided_before(qsizetype index) const
    {
        // Read without the lock: the index only ever falls, so an outdated value costs at most a
        // needless read. Files before the failed one must still be read, since one of them may
        // fail and win.
        return index_.load(std::memory_order_relaxed) < index;
    }
    void rethrow() const
    {
        // Takes message_ without the lock, so it may be called only when no task can still call
        // offer.
        if (index_.load() != NONE)
            throw Error(message_);
    }

private:
    static constexpr qsizetype NONE = std::numeric_limits<qsizetype>::max();
    std::atomic<qsizetype> index_ { NONE };
    std::mutex mutex_;
    QString message_;
};

// The name of the one folder all files come from, or nothing.
std::optional<QString> series_folder_name(const QStringList &paths)
{
    const QString folder = QFileInfo(paths.front()).absolutePath();
    for (const QString &path : paths)
        if (QFileInfo(path).absolutePath() != folder)
            return std::nullopt;
    return QDir(folder).dirName();
}

QString folder_display_name(const QString &folder)
{
    // Made absolute first, because a relative path such as "." does not end in the folder's name.
    return QDir(QFileInfo(folder).absoluteFilePath()).dirName();
}

// One scan per file: the first on this thread (it gives the axis every other file must
// share), the rest on the task threads, each straight into its row.
SpectralData read_series(const QStringList &paths, const SamSeriesOptions &options)
{
    const qsizetype n = paths.size();
    const auto caller = std::this_thread::get_id();
    // 1000 files give a step of 5, fewer than 400 a step of 1, so a long series does not call back
    // for every file.
    const qsizetype report_step = std::max<qsizetype>(1, n / 200);
    qsizetype next_report = 0;
    std::atomic<qsizetype> done { 0 };
    const auto count_one = [&] {
        const qsizetype d = done.fetch_add(1, std::memory_order_relaxed) + 1;
        // Files are counted on whichever thread reads them, but the callback runs on the calling
        // thread alone and needs no locking for these calls. The count it sees may jump between
        // two reports.
        if (options.progress && std::this_thread::get_id() == caller && d >= next_report) {
            next_report = d + report_step;
            options.progress(d, n);
        }
    };
    if (options.progress)
        options.progress(0, n);

    MicroNIRSample first;
    try {
        // A failure here is thrown at once, without FirstFailure: this file comes first, so no
        // other failure could win over it.
        first = parse_micronir_file(paths.front());
        if (!all_finite(first.absorbance) || !all_finite(first.wavelengths))
            throw Error(NON_FINITE);
    } catch (const Error &e) {
        throw prefixed(paths.front(), e.message());
    }
    const auto m = Eigen::Index(first.absorbance.size());

    SpectralData data;
    data.x_vars = Eigen::Map<const Vector>(first.wavelengths.data(), m);
    // Matrix and names get their full size before the tasks start, so nothing moves while they
    // write. Copying through row(i).data() needs each row to lie in one piece, that is, row-major
    // storage.
    data.y_data.resize(Eigen::Index(n), m);
    if (m > 0)
        std::copy(first.absorbance.begin(), first.absorbance.end(), data.y_data.row(0).data());
    std::vector<QString> names(static_cast<size_t>(n));
    names[0] = micronir_scan_name(first, paths.front());
    std::atomic<bool> serials_differ { false };
    count_one();

    FirstFailure failure;
    run_in_parallel(int(n - 1), [&](int k) {
        const qsizetype i = qsizetype(k) + 1;
        const QString &path = paths[i];
        if (failure.decided_before(i))
            return;
        MicroNIRSample sample;
        try {
            sample = parse_micronir_file(path);
        } catch (const Error &e) {
            failure.offer(i, prefixed(path, e.message()));
            return;
        }
        // This must come before the copy: a matching axis has m wavelengths, and parse_stream
        // gives as many absorbance values, so the copy fills the row exactly.
        if (!same_axis(sample.wavelengths, first.wavelengths)) {
            failure.offer(i,
                Error(QStringLiteral("%1 has %2, but %3 has %4; every file of a series must share "
                                     "one wavelength axis.")
                        .arg(path_file_name(path), axis_text(sample.wavelengths),
                            path_file_name(paths.front()), axis_text(first.wavelengths))));
            return;
        }
        if (!all_finite(sample.absorbance)) {
            failure.offer(i, prefixed(path, NON_FINITE));
            return;
        }
        if (m > 0)
            std::copy(sample.absorbance.begin(), sample.absorbance.end(), data.y_data.row(i).data());
        try {
            names[size_t(i)] = micronir_scan_name(sample, path);
        } catch (const Error &e) {
            // Offered without prefixed, because the message of micronir_scan_name already names
            // the file.
            failure.offer(i, e);
            return;
        }
        if (sample.serial != first.serial)
            serials_differ.store(true, std::memory_order_relaxed);
        count_one();
    });
    // Must come before the data is used: a task that failed or was skipped may have left its row
    // unfilled.
    failure.rethrow();
    if (options.progress)
        options.progress(n, n);

    data.sample_names = QStringList(names.begin(), names.end());
    data.variable_names.reserve(m);
    for (double wl : first.wavelengths)
        data.variable_names.push_back(QString::number(wl, 'f', 3));
    SeriesOrigin origin;
    origin.file_count = n;
    const std::optional<QString> folder = series_folder_name(paths);
    origin.folder_name = folder.value_or(QString());
    data.t_meta.demo_source_type = QStringLiteral("MicroNIR .sam");
    // A common folder gives a name such as "Basalt/"; files from several folders give a count such
    // as "12 MicroNIR files".
    data.t_meta.source_name
        = folder ? *folder + u'/' : QStringLiteral("%1 MicroNIR files").arg(n);
    // One differing serial is enough to leave the field empty, since no single serial then holds
    // for all rows.
    data.t_meta.serial = serials_differ.load() ? QString() : first.serial;
    data.t_meta.series = origin;
    return data;
}

} // namespace

void sort_series_paths(QStringList &paths)
{
    std::vector<QString> names;
    names.reserve(size_t(paths.size()));
    for (const QString &path : paths)
        names.push_back(path_file_name(path));
    std::vector<qsizetype> order(size_t(paths.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const QString &na = names[size_t(a)];
        const QString &nb = names[size_t(b)];
        if (const int c = natural_compare(na, nb))
            return c < 0;
        // Ties go to plain comparison, which puts a01 before a1, and then to the whole path. Only
        // identical paths stay equal, so the result does not depend on the order given.
        if (const int c = na.compare(nb))
            return c < 0;
        return paths[a] < paths[b];
    });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (qsizetype i : order)
        sorted.push_back(paths[i]);
    paths = std::move(sorted);
}

SamFolderListing list_sam_folder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString name = folder_display_name(folder);
    if (!info.isDir())
        throw Error(QStringLiteral("The folder %1 does not exist.").arg(name));
    if (!info.isReadable())
        throw Error(QStringLiteral("The folder %1 could not be read.").arg(name));
    SamFolderListing listing;
    // Hidden files are left out silently: a copied folder may carry "._Basalt-1.sam" companions
    // that hold no scan.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    // Subfolders are not entered, and the iterator promises no order, hence the sort below.
    // Visible files with another extension are only counted.
    while (it.hasNext()) {
        const QString path = it.next();
        if (path_suffix(path).compare(QLatin1String(".sam"), Qt::CaseInsensitive) == 0)
            listing.sam_paths.push_back(path);
        else
            ++listing.ignored_files;
    }
    sort_series_paths(listing.sam_paths);
    return listing;
}

SpectralData load_sam_series(const QStringList &paths, const SamSeriesOptions &options)
{
    if (paths.isEmpty())
        throw Error(QStringLiteral("No MicroNIR .sam files were given."));
    if (paths.size() > options.max_files)
        throw Error(QStringLiteral("A series holds at most %1 files; this one has %2.")
                        .arg(options.max_files)
                        .arg(paths.size()));
    // All extensions are checked before the first file is read. parse_micronir_file would also
    // take .ref and .drk, so this loop is what keeps them out of a series.
    for (const QString &path : paths)
        if (path_suffix(path).compare(QLatin1String(".sam"), Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("%1 is not a MicroNIR .sam file; a series opens only "
                                       ".sam files.")
                            .arg(path_file_name(path)));
    QStringList sorted = paths;
    sort_series_paths(sorted);
    return read_series(sorted, options);
}

SpectralData load_sam_folder(const QString &folder, const SamSeriesOptions &options)
{
    const SamFolderListing listing = list_sam_folder(folder);
    if (listing.sam_paths.isEmpty())
        throw Error(QStringLiteral("The folder %1 holds no MicroNIR .sam files.")
                        .arg(folder_display_name(folder)));
    SpectralData data = load_sam_series(listing.sam_paths, options);
    // read_series has set series, so it can be dereferenced here; the loader itself gets only the
    // .sam paths and cannot know this count.
    data.t_meta.series->ignored_files = listing.ignored_files;
    return data;
}

} // namespace norvessa
