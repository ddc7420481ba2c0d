#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace norvessa {

// A date-time without time zone, with the microseconds a .NET timestamp keeps (QTime stops at
// milliseconds).
struct DotnetDateTime
{
    QDate date;
    qint64 microsecond_of_day = 0;

    // "YYYY-MM-DD HH:MM:SS", with ".ffffff" when the microseconds are not zero.
    QString text() const;
    // To the millisecond, as UTC so that no local daylight-saving gap can move it.
    QDateTime to_qdatetime() const;
    bool operator==(const DotnetDateTime &) const = default;
};

// One MicroNIR Pro 3.1 measurement file (.sam, .ref or .drk).
struct MicroNIRSample
{
    QString name;
    QString serial;
    quint32 model = 0;
    double temperature = 0.0;
    std::vector<double> wavelengths;
    std::vector<double> absorbance;
    std::vector<double> raw_counts;
    std::optional<DotnetDateTime> timestamp;
    QString mode;
    QString file_type;
};

// Sequential little-endian reads over a byte buffer, in the manner of .NET's BinaryReader.
class ByteCursor
{
public:
    explicit ByteCursor(QByteArrayView bytes)
        : bytes_(bytes)
    { }
    qsizetype position() const { return position_; }
    qsizetype remaining() const { return bytes_.size() - position_; }

    // Each fails with the truncated-header sentence when fewer bytes remain than it needs.
    quint8 read_u8();
    quint32 read_u32();
    qint64 read_i64();
    double read_f64();
    void skip(qsizetype count);
    // Up to `count` bytes: fewer when the buffer ends first.
    QByteArrayView take_at_most(quint64 count);

private:
    const char *need(qsizetype count);
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

// A length-prefixed string: a 7-bit encoded byte count (at most five bytes), then the bytes,
// decoded as ASCII with U+FFFD for every byte above 0x7F. A string cut by the end of the
// buffer is what remains.
QString read_dotnet_string(ByteCursor &cursor);

// 100-nanosecond ticks since 0001-01-01 00:00:00 as a date-time, whole microseconds only;
// nothing when the result falls outside the years 1 to 9999.
std::optional<DotnetDateTime> dotnet_ticks_to_datetime(qint64 ticks);
std::optional<DotnetDateTime> read_dotnet_ticks(ByteCursor &cursor);

// The largest MicroNIR file read: a real scan takes a few kilobytes, so anything near this is
// not one, and refusing it early keeps a huge file from costing memory.
inline constexpr qint64 MICRONIR_FILE_LIMIT = qint64(1) << 20;

// Reads the format tag at the cursor; fails with the format-magic sentence unless it is "MNIR".
void read_format_tag(ByteCursor &cursor);

// Decodes a whole file's bytes; `file_type` is "sam", "ref" or "drk". A payload shorter than
// the header's two counts (absorbance and raw values) announce is refused as cut short, the
// file named by `source_name` when one is given.
MicroNIRSample parse_stream(
    QByteArrayView bytes, const QString &file_type, const QString &source_name = QString());

// Reads the file at `path`; only the extensions .sam, .ref and .drk (any case) are accepted.
// The format tag is checked on the first bytes, and a file past MICRONIR_FILE_LIMIT is refused,
// before the rest is read.
MicroNIRSample parse_micronir_file(const QString &path);

// The name of the scan read from `path` as an input shows it: the stored name, or the file's
// name without its extension when the stored one is empty. Fails for a name with a control
// character other than white space, naming the file.
QString micronir_scan_name(const MicroNIRSample &sample, const QString &path);

} // namespace norvessa
