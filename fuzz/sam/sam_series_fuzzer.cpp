// Several .sam buffers as one series: the input is split at SERIES_SEPARATOR into up to eight
// files. What the series gives must agree with each file opened alone: every row is that file's
// scan to the bit, under its name; a refusal names a file that fails alone or whose axis differs
// from the first's; and files that all open alone on one axis make a series.
#include "fuzz_support.h"

#include "io/input.h"
#include "io/sam/sam_series.h"

#include <QByteArrayView>
#include <QDir>
#include <cmath>
#include <vector>

using namespace norvessa;

namespace {

const QByteArray SERIES_SEPARATOR("\0SERIES\0", 8);
constexpr int MAX_FILES = 8;

bool same_axis(const Vector &a, const Vector &b)
{
    if (a.size() != b.size())
        return false;
    for (Eigen::Index i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-6))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes_of(data, size);
    std::vector<QByteArray> parts;
    for (qsizetype from = 0; int(parts.size()) < MAX_FILES;) {
        const qsizetype at = bytes.indexOf(SERIES_SEPARATOR, from);
        if (at < 0 || int(parts.size()) == MAX_FILES - 1) {
            parts.push_back(bytes.mid(from));
            break;
        }
        parts.push_back(bytes.mid(from, at - from));
        from = at + SERIES_SEPARATOR.size();
    }
    if (parts.size() < 2)
        return 0;

    const QString folder = fuzz::scratch_dir().filePath(QStringLiteral("series"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList paths;
    std::vector<fuzz::Outcome> alone;
    for (size_t i = 0; i < parts.size(); ++i) {
        const QByteArray name = QByteArray("series/S-") + QByteArray::number(qulonglong(i + 1))
            + ".sam";
        paths.push_back(fuzz::scratch_file(name.constData(), parts[i]));
        alone.push_back(fuzz::outcome_of([&] { return load_demo_input(paths.back()); }));
    }
    const fuzz::Outcome series = fuzz::outcome_of([&] { return load_demo_inputs(paths); });

    if (!series.error) {
        const SpectralData &s = series.data;
        if (s.y_data.rows() != paths.size() || !s.t_meta.series
            || s.t_meta.series->file_count != paths.size())
            fuzz::disagree("the series' rows", QString::number(s.y_data.rows()),
                QString::number(paths.size()));
        for (size_t i = 0; i < alone.size(); ++i) {
            if (alone[i].error)
                fuzz::disagree("a file the series read", *alone[i].error, QStringLiteral("(read)"));
            const SpectralData &one = alone[i].data;
            if (one.y_data.cols() != s.y_data.cols()
                || !fuzz::same_bits(one.y_data.data(), s.y_data.row(Eigen::Index(i)).data(),
                    one.y_data.cols())
                || one.sample_names.front() != s.sample_names[qsizetype(i)])
                fuzz::disagree("a series row and its file alone", s.sample_names[qsizetype(i)],
                    one.sample_names.front());
        }
        if (!fuzz::same_bits(s.x_vars.data(), alone.front().data.x_vars.data(), s.x_vars.size()))
            fuzz::disagree("the series' axis", QStringLiteral("first file's"), QStringLiteral("?"));
        return 0;
    }

    // Every file opens alone on the first file's axis: the series must open too.
    bool all_alike = !alone.front().error;
    for (const fuzz::Outcome &one : alone)
        all_alike = all_alike && !one.error && same_axis(one.data.x_vars, alone.front().data.x_vars);
    if (all_alike)
        fuzz::disagree("a series of files that open alone", *series.error, QStringLiteral("(read)"));
    // A refusal about one file names a file that is wrong in itself or against the first.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = QStringLiteral("S-%1.sam").arg(i + 1);
        if (!series.error->startsWith(name + u':') && !series.error->startsWith(name + u' '))
            continue;
        const bool wrong_alone = alone[size_t(i)].error.has_value();
        // (With the first file refused alone, its axis is not known here.)
        const bool other_axis = alone.front().error
            || !same_axis(alone[size_t(i)].data.x_vars, alone.front().data.x_vars);
        if (!wrong_alone && !other_axis)
            fuzz::disagree("the file a series names", *series.error, QStringLiteral("opens alone"));
    }
    return 0;
}
