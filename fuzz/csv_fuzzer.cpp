// A vendor CSV table read three ways must come out the same: straight from the bytes a window
// at a time (the quick route), through the record stream of decoded text, and from the whole
// decoded text split at once. Same doubles to the bit, names, metadata and error sentence.
//
// Two harnesses come from this file. csv_fuzzer reads the input as the file. With
// NORVESSA_FUZZ_STRADDLE (csv_windows_fuzzer) the first three input bytes choose a layout
// instead: the rest is cut after a line end and padded there with blank lines, so that the
// bytes after the cut straddle the quick route's first read window (first byte even) or the
// stream's decoding block (odd), the second byte choosing how far in and the third where the
// cut lies. Those files are a quarter or a whole megabyte, read three times, so they get a
// corpus of their own rather than slowing down the small inputs.
#include "fuzz_support.h"

#include "io/csv_bytes.h"
#include "io/csv_reader.h"
#include "io/vendor_table.h"

#include <cstring>

using namespace norvessa;

namespace {

struct Outcome
{
    std::optional<QString> error;
    SpectralData data;
};

template <typename Load> Outcome outcome_of(Load load)
{
    Outcome outcome;
    outcome.error = fuzz::error_of([&] { outcome.data = load(); });
    return outcome;
}

bool same_bits(const double *a, const double *b, Eigen::Index n)
{
    return n == 0 || std::memcmp(a, b, size_t(n) * sizeof(double)) == 0;
}

bool encoding_error(const std::optional<QString> &error)
{
    return error && error->endsWith(QLatin1String("only UTF-8 CSV files can be read."));
}

// The streaming routes meet a bad byte only when they reach it, so a table error before it
// may speak first; the whole text is decoded before it is split. Either is a fair answer.
enum class Precedence { Exact, EitherFailure };

void expect_same(
    const Outcome &a, const Outcome &b, const char *routes, Precedence precedence = Precedence::Exact)
{
    if (precedence == Precedence::EitherFailure && a.error && b.error
        && (encoding_error(a.error) || encoding_error(b.error)))
        return;
    if (a.error != b.error)
        fuzz::disagree(routes, a.error.value_or(QStringLiteral("(read)")),
            b.error.value_or(QStringLiteral("(read)")));
    if (a.error)
        return;
    const SpectralData &x = a.data;
    const SpectralData &y = b.data;
    const auto shape = [](const SpectralData &d) {
        return QStringLiteral("%1 wavelengths, %2 x %3")
            .arg(d.x_vars.size())
            .arg(d.y_data.rows())
            .arg(d.y_data.cols());
    };
    if (x.x_vars.size() != y.x_vars.size() || x.y_data.rows() != y.y_data.rows()
        || x.y_data.cols() != y.y_data.cols())
        fuzz::disagree(routes, shape(x), shape(y));
    if (!same_bits(x.x_vars.data(), y.x_vars.data(), x.x_vars.size())
        || !same_bits(x.y_data.data(), y.y_data.data(), x.y_data.size()))
        fuzz::disagree(routes, QStringLiteral("values"), QStringLiteral("differ"));
    if (x.sample_names != y.sample_names)
        fuzz::disagree(routes, x.sample_names.join(u'|'), y.sample_names.join(u'|'));
    if (x.variable_names != y.variable_names)
        fuzz::disagree(routes, x.variable_names.join(u'|'), y.variable_names.join(u'|'));
    if (x.t_meta.metadata.has_value() != y.t_meta.metadata.has_value())
        fuzz::disagree(routes, QStringLiteral("metadata"), QStringLiteral("presence"));
    if (x.t_meta.metadata && *x.t_meta.metadata != *y.t_meta.metadata)
        fuzz::disagree(routes, QStringLiteral("metadata"), QStringLiteral("content"));
}

#if defined(NORVESSA_FUZZ_STRADDLE)
// Pads `rest` after the first line end at or past `cut` so that the bytes after it begin
// `distance` bytes before `boundary`. The padding is lines of blanks, which the table skips
// and which cost one record per kilobyte.
QByteArray straddle(const QByteArray &rest, qsizetype cut, qsizetype boundary, qsizetype distance)
{
    qsizetype at = rest.indexOf('\n', cut);
    at = at < 0 ? rest.size() : at + 1;
    const qsizetype target = boundary - distance;
    QByteArray out;
    out.reserve(std::max(target, at) + rest.size() - at);
    out += rest.first(at);
    while (out.size() < target) {
        const qsizetype blanks = std::min<qsizetype>(1023, target - out.size() - 1);
        out += QByteArray(blanks, ' ');
        out += '\n';
    }
    out += rest.sliced(at);
    return out;
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#if defined(NORVESSA_FUZZ_STRADDLE)
    if (size < 3)
        return 0;
    const QByteArray rest = fuzz::bytes_of(data + 3, size - 3);
    const qsizetype boundary = data[0] % 2 == 0 ? CsvByteRecords::READ : qsizetype(1) << 20;
    const QByteArray bytes = straddle(rest, rest.size() * data[2] / 256, boundary, data[1]);
#else
    const QByteArray bytes = fuzz::bytes_of(data, size);
#endif
    const QString path = fuzz::scratch_file("table.csv", bytes);
    const Outcome quick = outcome_of([&] { return load_vendor_spectral_table(path); });
    const Outcome stream = outcome_of([&] { return load_vendor_csv_by_stream(path); });
    const Outcome text = outcome_of([&] {
        return parse_vendor_spectral_table(read_csv_table(path), QStringLiteral("table.csv"));
    });
    expect_same(quick, stream, "the quick route and the record stream");
    expect_same(stream, text, "the record stream and the whole text", Precedence::EitherFailure);
    return 0;
}
