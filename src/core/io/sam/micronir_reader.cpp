/*
 * Decodes one MicroNIR measurement file into a MicroNIRSample. parse_micronir_file checks
 * extension, format tag and size before it reads the rest, then hands the whole buffer to
 * parse_stream, which walks the header field by field and splits the doubles after it into
 * absorbance and raw counts. Header reads go through a ByteCursor that advances with each one, so
 * the order of the calls is the file layout. The cursor only views the bytes; their buffer must
 * outlive it and the views it returns.
 */
#include "io/sam/micronir_reader.h"

#include "io/file_bytes.h"
#include "model/spectral_data.h"
#include "util/error.h"
#include "util/quoted_literal.h"

#include <QFile>
#include <QTime>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace norvessa {

namespace {

constexpr qint64 MICROSECONDS_PER_DAY = 86'400'000'000LL;
// Days from 0001-01-01 to 10000-01-01 in the proleptic Gregorian calendar.
constexpr qint64 DAYS_TO_YEAR_10000 = 3'652'059;

[[noreturn]] void fail_truncated()
{
    throw Error(QStringLiteral("The MicroNIR file is cut short: it ends inside its header."));
}

} // namespace

QString DotnetDateTime::text() const
{
    // For example, 3,661,000,250 microseconds are 3661 seconds with 250 left over, which prints as
    // 01:01:01.000250.
    const qint64 seconds = microsecond_of_day / 1'000'000;
    const qint64 micro = microsecond_of_day % 1'000'000;
    QString out = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
        date.day(), int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (micro != 0)
        out += QString::asprintf(".%06d", int(micro));
    return out;
}

QDateTime DotnetDateTime::to_qdatetime() const
{
    // The division cuts off the microseconds instead of rounding, so the last instant of a day
    // gives 86,399,999 ms and does not spill into the next day.
    return QDateTime(
        date, QTime::fromMSecsSinceStartOfDay(int(microsecond_of_day / 1000)), Qt::UTC);
}

const char *ByteCursor::need(qsizetype count)
{
    // The check comes before the position moves, so a failed read leaves the cursor where it was.
    // count must not be negative.
    if (count > remaining())
        fail_truncated();
    const char *p = bytes_.data() + position_;
    position_ += count;
    return p;
}

quint8 ByteCursor::read_u8()
{
    return static_cast<quint8>(*need(1));
}

quint32 ByteCursor::read_u32()
{
    return qFromLittleEndian<quint32>(need(4));
}

qint64 ByteCursor::read_i64()
{
    return qFromLittleEndian<qint64>(need(8));
}

double ByteCursor::read_f64()
{
    const quint64 bits = qFromLittleEndian<quint64>(need(8));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ByteCursor::skip(qsizetype count)
{
    need(count);
}

QByteArrayView ByteCursor::take_at_most(quint64 count)
{
    // Compared as unsigned 64-bit numbers, so a count beyond the range of qsizetype is cut to the
    // remaining bytes instead of turning negative. need cannot fail here.
    const qsizetype n = count > quint64(remaining()) ? remaining() : qsizetype(count);
    return QByteArrayView(need(n), n);
}

namespace {

// A length-prefixed string's bytes, without decoding them.
QByteArrayView read_string_bytes(ByteCursor &cursor)
{
    // Each byte carries seven bits, lowest group first, and its top bit says that another byte
    // follows: 0x85 0x01 gives 5 + (1 << 7) = 133.
    quint64 length = 0;
    for (int i = 0;; ++i) {
        // Tested before a sixth byte is read. Five groups make at most 35 bits, which quint64
        // holds.
        if (i == 5)
            throw Error(QStringLiteral(
                "The MicroNIR file holds a text length prefix longer than five bytes."));
        const quint8 byte = cursor.read_u8();
        length |= quint64(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0)
            break;
    }
    return cursor.take_at_most(length);
}

QString ascii_text(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = b < 0x80 ? QChar(b) : QChar(0xFFFD);
    }
    return text;
}

// Bytes enough at the start of a file to judge its tag and quote it: the longest length
// prefix and one character more than a message shows.
constexpr qsizetype TAG_PREFIX_BYTES = 5 + MESSAGE_EXCERPT_LIMIT + 1;

} // namespace

QString read_dotnet_string(ByteCursor &cursor)
{
    return ascii_text(read_string_bytes(cursor));
}

void read_format_tag(ByteCursor &cursor)
{
    const QByteArrayView tag = read_string_bytes(cursor);
    // A tag cut by the end of the buffer fails here too. The bytes are cut before decoding, so a
    // huge length prefix does not turn the whole buffer into text for one message.
    if (tag != QByteArrayView("MNIR"))
        throw Error(QStringLiteral("Invalid format magic: ")
            + quoted_literal(message_excerpt(
                ascii_text(tag.first(std::min<qsizetype>(tag.size(), MESSAGE_EXCERPT_LIMIT + 1)))))
            + QStringLiteral(", expected 'MNIR'"));
}

std::optional<DotnetDateTime> dotnet_ticks_to_datetime(qint64 ticks)
{
    if (ticks < 0)
        return std::nullopt;
    // Ten ticks make a microsecond, and a remainder is dropped. Negative ticks are gone by now, so
    // quotient and remainder are not negative. 864,000,000,000 ticks are 86,400,000,000
    // microseconds, exactly one day, hence 0001-01-02 00:00:00.
    const qint64 microseconds = ticks / 10;
    const qint64 days = microseconds / MICROSECONDS_PER_DAY;
    if (days >= DAYS_TO_YEAR_10000)
        return std::nullopt;
    return DotnetDateTime { QDate(1, 1, 1).addDays(days), microseconds % MICROSECONDS_PER_DAY };
}

std::optional<DotnetDateTime> read_dotnet_ticks(ByteCursor &cursor)
{
    return dotnet_ticks_to_datetime(cursor.read_i64());
}

MicroNIRSample parse_stream(
    QByteArrayView bytes, const QString &file_type, const QString &source_name)
{
    ByteCursor cursor(bytes);
    read_format_tag(cursor);
    // Read and dropped, like the skips below: each brings the cursor to the next field, and
    // leaving one out would shift all later fields.
    read_dotnet_string(cursor);

    MicroNIRSample sample;
    sample.file_type = file_type;
    cursor.read_u32(); // scan type
    // The absorbance values the instrument wrote: read only to tell a whole payload from one
    // cut short, so a file with more values than it announces reads as it always has.
    const quint32 n_processed = cursor.read_u32();
    const quint32 n_raw = cursor.read_u32();
    cursor.read_u32();
    sample.model = cursor.read_u32();
    sample.name = read_dotnet_string(cursor);
    cursor.skip(1);
    sample.serial = read_dotnet_string(cursor);
    sample.temperature = cursor.read_f64();
    const double wl_start = cursor.read_f64();
    const double wl_end = cursor.read_f64();
    sample.timestamp = read_dotnet_ticks(cursor);
    cursor.skip(4);
    sample.mode = read_dotnet_string(cursor);
    cursor.skip(24);

    // Counts whole doubles after the header; up to seven stray bytes at the end are ignored.
    const qsizetype n_doubles = cursor.remaining() / 8;
    if (quint64(n_doubles) < n_raw)
        throw Error(QStringLiteral("Insufficient data: %1 doubles, expected >= %2")
                        .arg(n_doubles)
                        .arg(n_raw));
    // Added in 64 bits, since two quint32 counts can together exceed 32 bits.
    const quint64 announced = quint64(n_processed) + n_raw;
    if (quint64(n_doubles) < announced) {
        const QString file = source_name.isEmpty()
            ? QStringLiteral("The MicroNIR file")
            : QStringLiteral("The MicroNIR file ") + source_name;
        throw Error(file
            + QStringLiteral(" is cut short: its header announces %1 values after it, but the "
                             "file holds only %2.")
                  .arg(announced)
                  .arg(n_doubles));
    }
    // The raw counts are the last n_raw doubles, and the absorbance is everything before them.
    // With announced counts of 100 and 200, a file of 300 doubles gives m = 100 and one of 320
    // gives m = 120. The checks above keep m from being negative.
    const qsizetype m = n_doubles - qsizetype(n_raw);
    // Straight from the file's bytes into the record, the one copy.
    const QByteArrayView payload = cursor.take_at_most(quint64(n_doubles) * 8);
    sample.absorbance.resize(size_t(m));
    sample.raw_counts.resize(n_raw);
    // (An empty vector's storage may be null, which the copy must not see.)
    if (m > 0)
        qFromLittleEndian<double>(payload.data(), m, sample.absorbance.data());
    if (n_raw > 0)
        qFromLittleEndian<double>(
            payload.data() + m * 8, qsizetype(n_raw), sample.raw_counts.data());

    sample.wavelengths.resize(size_t(m));
    // The axis is spread evenly from start to end: 900 to 1000 with m = 5 steps by 25. A single
    // point takes the start, as m - 1 would divide by zero, and the last point is set to wl_end
    // itself so that rounding cannot move it.
    if (m == 1) {
        sample.wavelengths[0] = wl_start;
    } else if (m >= 2) {
        const double step = (wl_end - wl_start) / double(m - 1);
        for (qsizetype i = 0; i < m - 1; ++i)
            sample.wavelengths[size_t(i)] = wl_start + double(i) * step;
        sample.wavelengths[size_t(m - 1)] = wl_end;
    }
    return sample;
}

MicroNIRSample parse_micronir_file(const QString &path)
{
    const QString suffix = path_suffix(path);
    const QString type = suffix.mid(1).toLower();
    if (type != QLatin1String("sam") && type != QLatin1String("ref")
        && type != QLatin1String("drk"))
        throw Error(QStringLiteral("Unsupported file extension: ") + suffix);
    require_regular_file(path);
    const QString name = path_file_name(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The file %1 could not be opened: %2.").arg(name, file.errorString()));
    const auto read_failed = [&] {
        return Error(
            QStringLiteral("The file %1 could not be read: %2.").arg(name, file.errorString()));
    };
    const auto too_large = [&] {
        return Error(QStringLiteral("The MicroNIR file %1 is larger than %2 MiB, far larger than "
                                    "any scan, so Norvessa does not open it.")
                         .arg(name)
                         .arg(MICRONIR_FILE_LIMIT >> 20));
    };
    // The tag first, from the first bytes, so that no other kind of file is read whole.
    QByteArray bytes = file.read(TAG_PREFIX_BYTES);
    if (file.error() != QFileDevice::NoError)
        throw read_failed();
    if (bytes.isEmpty())
        throw Error(QStringLiteral("The MicroNIR file %1 is empty.").arg(name));
    // This cursor serves the check alone; parse_stream starts again at byte 0 and reads the tag
    // once more.
    ByteCursor tag(bytes);
    read_format_tag(tag);
    if (file.size() > MICRONIR_FILE_LIMIT)
        throw too_large();
    // At most the limit and one byte more, in case the file grows while it is read.
    bytes += file.read(MICRONIR_FILE_LIMIT + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw read_failed();
    // Exactly 1,048,576 bytes are still accepted; the extra byte asked for above is what shows
    // that there is more.
    if (bytes.size() > MICRONIR_FILE_LIMIT)
        throw too_large();
    return parse_stream(bytes, type, name);
}

QString micronir_scan_name(const MicroNIRSample &sample, const QString &path)
{
    // The sample keeps its stored name; the name to show is chosen here, for single files and
    // series alike.
    if (const std::optional<char16_t> c = control_character_in_name(sample.name))
        throw Error(QStringLiteral("The sample name in %1 holds a control character (%2), which a "
                                   "sample name cannot hold.")
                        .arg(path_file_name(path), code_point_text(*c)));
    return sample.name.isEmpty() ? path_stem(path) : sample.name;
}

} // namespace norvessa
