// A vendor CSV table read three ways must come out the same: straight from the bytes a window
// at a time (the quick route), through the record stream of decoded text, and from the whole
// decoded text split at once. Same doubles to the bit, names, metadata and error sentence.
//
// Two harnesses come from this file. csv_fuzzer reads the input as the file. With
// NORVESSA_FUZZ_STRADDLE (csv_windows_fuzzer) the first three input bytes choose a layout
// instead: the rest is cut after a line end and padded there with blank lines, so that the
// bytes after the cut straddle the quick route's first read window (first byte even) or the
// stream's decoding block (odd), the second byte choosing how far in and the third where the
// cut lies. The fuzzing build reads in windows and blocks of a few dozen kilobytes, so those
// files stay that small; they get a corpus of their own all the same.
#include "fuzz_support.h"

#include "io/csv/csv_bytes.h"
#include "io/csv/csv_reader.h"
#include "io/vendor_table.h"


using namespace norvessa;

namespace {

bool encoding_error(const std::optional<QString> &error)
{
    return error && error->endsWith(QLatin1String("only UTF-8 CSV files can be read."));
}

// The streaming routes meet a bad byte only when they reach it, so a table error before it
// may speak first; the whole text is decoded before it is split. Either is a fair answer.
enum class Precedence { Exact, EitherFailure };

void expect_agree(const fuzz::Outcome &a, const fuzz::Outcome &b, const char *routes,
    Precedence precedence = Precedence::Exact)
{
    if (precedence == Precedence::EitherFailure && a.error && b.error
        && (encoding_error(a.error) || encoding_error(b.error)))
        return;
    fuzz::expect_same(a, b, routes);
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
    const qsizetype boundary
        = data[0] % 2 == 0 ? CsvByteRecords::READ : qsizetype(Utf8BlockDecoder::BLOCK);
    const QByteArray bytes = straddle(rest, rest.size() * data[2] / 256, boundary, data[1]);
#else
    const QByteArray bytes = fuzz::bytes_of(data, size);
#endif
    const QString path = fuzz::scratch_file("table.csv", bytes);
    const fuzz::Outcome quick = fuzz::outcome_of([&] { return load_vendor_spectral_table(path); });
    const fuzz::Outcome stream = fuzz::outcome_of([&] { return load_vendor_csv_by_stream(path); });
    const fuzz::Outcome text = fuzz::outcome_of([&] {
        return parse_vendor_spectral_table(read_csv_table(path), QStringLiteral("table.csv"));
    });
    expect_agree(quick, stream, "the quick route and the record stream");
    expect_agree(stream, text, "the record stream and the whole text", Precedence::EitherFailure);
    return 0;
}
