/*
 * Turns CSV bytes into cell grids, either the whole text at once or one record at a time. Both
 * routes take their text from Utf8BlockDecoder, choose a dialect from its beginning and share
 * csv::split_record for the general case. The whole-text route hands the text to the grid and adds
 * cells as offsets into it. CsvRecordStream instead keeps a window of decoded text and a read
 * position: next and next_plain advance the position, the fill methods drop what was consumed and
 * append more. A record that runs past the window is scanned again from its start once more text
 * has arrived.
 */
#include "io/csv/csv_reader.h"

#include "io/csv/csv_records.h"
#include "io/file_bytes.h"
#include "util/cancellation.h"
#include "util/error.h"
#include "util/number_parse.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace norvessa {

namespace {

using csv::find_any;
using csv::is_line_end;

[[noreturn]] void fail_not_utf8()
{
    throw Error(
        QStringLiteral("The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read."));
}

} // namespace

// True when the bytes end inside a multi-byte UTF-8 sequence, which a decoder that carries
// its state across blocks only keeps waiting for.
bool utf8_ends_inside_sequence(QByteArrayView tail)
{
    // Steps back over continuation bytes (10xxxxxx) to the byte that leads them, then compares the
    // length it announces with what is there. For E2 82, one continuation byte is counted and E2
    // announces three bytes, so 1 + 1 < 3 gives true.
    qsizetype i = tail.size();
    int continuation = 0;
    while (i > 0 && (static_cast<unsigned char>(tail[i - 1]) & 0xC0) == 0x80 && continuation < 4) {
        --i;
        ++continuation;
    }
    if (i == 0)
        return false;
    const auto lead = static_cast<unsigned char>(tail[i - 1]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return continuation + 1 < length;
}

// Holds only a reference, so the device must outlive the decoder.
Utf8BlockDecoder::Utf8BlockDecoder(QIODevice &device)
    : device_(device)
    , block_(BLOCK, Qt::Uninitialized)
    , decoder_(QStringDecoder::Utf8)
{ }

bool Utf8BlockDecoder::decode_next(QString &text)
{
    if (done_)
        return false;
    stop_if_cancelled();
    const qint64 got = device_.read(block_.data(), BLOCK);
    if (got < 0)
        throw Error(
            QStringLiteral("The CSV file could not be read: %1.").arg(device_.errorString()));
    // A sequence cut off here raises no decoder error, since the decoder is still waiting for its
    // remaining bytes; the kept tail reveals it.
    if (got == 0) {
        done_ = true;
        if (utf8_ends_inside_sequence(tail_))
            fail_not_utf8();
        return false;
    }
    QByteArrayView view(block_.constData(), qsizetype(got));
    const auto *data = reinterpret_cast<const unsigned char *>(view.data());
    if (first_) {
        first_ = false;
        if (got >= 2
            && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
            throw Error(QStringLiteral(
                "The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read."));
        if (got >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
            view = view.sliced(3);
    }
    // NUL is a valid one-byte UTF-8 character, so the decoder would let it through; it has to be
    // looked for in the raw bytes.
    if (std::memchr(view.data(), 0, size_t(view.size())) != nullptr)
        throw Error(QStringLiteral(
            "The CSV file holds NUL bytes, so it is not UTF-8 text (UTF-16 perhaps); only "
            "UTF-8 CSV files can be read."));
    // The text is first stretched to the most the decoder may write, then cut back to where it
    // stopped. Growing the capacity at least twofold keeps repeated appends from copying the text
    // for each block.
    const qsizetype used = text.size();
    const qsizetype needed = used + decoder_.requiredSpace(view.size());
    if (needed > text.capacity())
        text.reserve(std::max(needed, text.capacity() * 2));
    text.resize(needed);
    QChar *end = decoder_.appendToBuffer(text.data() + used, view);
    text.resize(end - text.constData());
    if (decoder_.hasError())
        fail_not_utf8();
    // Joined across blocks, because a read may return fewer than four bytes and a sequence may
    // straddle two reads.
    tail_.append(view.last(std::min<qsizetype>(view.size(), 4)));
    if (tail_.size() > 4)
        tail_.remove(0, tail_.size() - 4);
    return true;
}

namespace {

QString decode_utf8(QIODevice &device, qint64 size_hint)
{
    QString text;
    // A UTF-8 byte never yields more than one UTF-16 unit, so the byte count bounds the text
    // length. The hint only sizes the reservation; a negative one counts as zero.
    text.reserve(qsizetype(std::max<qint64>(size_hint, 0)) + 1);
    Utf8BlockDecoder decoder(device);
    while (decoder.decode_next(text)) { }
    return text;
}

} // namespace

namespace {

// Delimiters and line feeds among the first `n` characters.
NORVESSA_UNTRACED qsizetype count_marks(const QChar *text, qsizetype n, char16_t delimiter)
{
    qsizetype marks = 0;
    for (qsizetype i = 0; i < n; ++i)
        marks += text[i] == QChar(delimiter) || text[i] == u'\n';
    return marks;
}

} // namespace

CellGrid parse_csv_text(QString text, const CsvDialect &dialect)
{
    const qsizetype n = text.size();

    // Reserve the cells from the density of delimiters near the start.
    CellGrid grid;
    {
        // Scales the marks in the probe up to the whole text, with 5% and 16 cells to spare: 1000
        // marks in 65536 of 131072 characters reserve about 2116 cells. Empty text is handled
        // apart, as it would divide by zero.
        const qsizetype probe = std::min<qsizetype>(n, 65536);
        const qsizetype marks = 1 + count_marks(text.constData(), probe, dialect.delimiter);
        grid.reserve(
            probe == 0 ? 0 : qsizetype(double(marks) * double(n) / double(probe) * 1.05) + 16, 0);
    }

    // Fields point into the text itself; quoted fields that had to be rewritten go to
    // `extra`, which is appended behind the text, so their offsets are known at once.
    std::u16string extra;
    // The move comes before `p` is taken, so `p` points into the grid's own buffer. That buffer
    // must stay unchanged until the loop ends, which is why `extra` is collected separately.
    grid.buffer() = std::move(text);
    const char16_t *p = reinterpret_cast<const char16_t *>(grid.buffer().constData());
    csv::Record<char16_t> record;
    qsizetype pos = 0;
    while (pos < n) {
        // With the end-of-text flag true the splitter cannot answer NeedMore, so its result needs
        // no check.
        csv::split_record(p, n, pos, true, dialect, record);
        // Taken before this record's `extra` is added. With n = 100 and 5 characters already
        // collected, the base is 105, and offset -4 lands at 105 + 4 - 1 = 108.
        const qsizetype extra_base = n + qsizetype(extra.size());
        for (const auto &[offset, length] : record.cells)
            grid.add_cell_at(offset >= 0 ? record.start + offset : extra_base - offset - 1, length);
        extra += record.extra;
        grid.end_row();
    }
    if (!extra.empty())
        grid.buffer().append(QStringView(extra.data(), qsizetype(extra.size())));
    return grid;
}

// One record's cells, reused from record to record.
struct RecordCells : csv::Record<char16_t>
{
};

CsvRecordStream::CsvRecordStream(QIODevice &device)
    : decoder_(device)
{
    // Enough text for the sample and the character after it.
    while (window_.size() <= 2 * CSV_SAMPLE_LENGTH + 2 && fill()) { }
    // The window limit above is twice the sample length because one sample character can take two
    // UTF-16 units: a surrogate pair, or a CR LF written as "\n".
    dialect_ = detect_csv_dialect(csv_sample(window_));
}

// Defined here, where RecordCells is complete, as the unique_ptr needs to delete it.
CsvRecordStream::~CsvRecordStream() = default;

// Shifts the unread text to the front, so pointers into the window and offsets taken earlier are
// void after a call. The end is known only once a decode brings nothing, so `eof_` can still be
// false when the window already holds the last text.
bool CsvRecordStream::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        window_.remove(0, pos_);
        pos_ = 0;
    }
    if (!decoder_.decode_next(window_))
        eof_ = true;
    return !eof_;
}

bool CsvRecordStream::fill_more()
{
    // At least double the unread text, so a record that spans much of the file (an open
    // quote) is parsed again only a logarithmic number of times.
    const qsizetype target = 2 * (window_.size() - pos_) + 1;
    bool any = false;
    while (window_.size() - pos_ < target && fill())
        any = true;
    return any;
}

bool CsvRecordStream::next(CellGrid &row)
{
    if (!record_)
        record_ = std::make_unique<RecordCells>();
    RecordCells &out = *record_;
    for (;;) {
        if (pos_ >= window_.size() && !fill())
            return false;
        const auto *p = reinterpret_cast<const char16_t *>(window_.constData());
        // A local copy, so `pos_` stays at the record's start until the split is done.
        qsizetype pos = pos_;
        if (csv::split_record(p, window_.size(), pos, eof_, dialect_, out) == csv::Split::Done) {
            pos_ = pos;
            const qsizetype span = out.span;
            CellGrid grid;
            grid.reserve(qsizetype(out.cells.size()), span + qsizetype(out.extra.size()));
            grid.buffer().append(QStringView(p + out.start, span));
            grid.buffer().append(QStringView(out.extra.data(), qsizetype(out.extra.size())));
            // Rewritten fields lie right behind the record's own text. For "a""b",c the span is 8
            // and `extra` holds a"b, so the first cell (-1, 3) goes to offset 8 and the second
            // stays at 7.
            for (const auto &[offset, length] : out.cells)
                grid.add_cell_at(offset >= 0 ? offset : span - offset - 1, length);
            grid.end_row();
            row = std::move(grid);
            return true;
        }
        csv::check_partial_record(p, pos_, window_.size());
        // The result can be ignored: false means `eof_` is now set, and the next split then
        // finishes with what is there.
        fill_more();
    }
}

bool CsvRecordStream::next_plain(QString &name, double *values, qsizetype count)
{
    if (dialect_.skip_initial_space || count < 1)
        return false;
    // The whole record, with the character after a CR, must be at hand.
    qsizetype end;
    for (;;) {
        const auto *p = reinterpret_cast<const char16_t *>(window_.constData());
        end = find_any(p, pos_, window_.size(), u'\n', u'\r', dialect_.quote);
        if (end < window_.size() && p[end] == dialect_.quote)
            return false;
        // Stopping short of the last character at hand ensures that an LF after a CR is visible.
        // An empty line or a used-up window gives end == pos_ and is left to next().
        if ((end < window_.size() - 1 || eof_) && end > pos_)
            break;
        // A record past the bound is for next(), which refuses it.
        if (end == pos_ || window_.size() - pos_ > csv::MAX_RECORD_BYTES || !fill_more())
            return false;
    }
    const auto *p = reinterpret_cast<const char16_t *>(window_.constData());
    const char16_t delim = dialect_.delimiter;
    qsizetype field_end = csv::field_end(p, pos_, end, delim);
    if (field_end == end)
        return false;
    const qsizetype name_end = field_end;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = field_end + 1;
        field_end = csv::field_end(p, start, end, delim);
        // Only the last value may end at the record's end. With a count of 2, "A,1" ends too early
        // at the first value, and "A,1,2,3" has text left after the second.
        if ((field_end == end) != (i == count - 1))
            return false; // too few or too many fields
        if (!read_plain_decimal(QStringView(p + start, field_end - start), values[i]))
            return false;
    }
    // Name and position change only after every value has parsed, so a refused record is still
    // whole for next(). The name is copied before `pos_` moves, since it is measured from there.
    name = QStringView(p + pos_, name_end - pos_).toString();
    pos_ = end;
    if (pos_ < window_.size())
        pos_ += (p[pos_] == u'\r' && pos_ + 1 < window_.size() && p[pos_ + 1] == u'\n') ? 2 : 1;
    return true;
}

CellGrid parse_csv_bytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString text = decode_utf8(buffer, bytes.size());
    // The dialect must be found before the text is moved away.
    const CsvDialect dialect = detect_csv_dialect(csv_sample(text));
    return parse_csv_text(std::move(text), dialect);
}

CellGrid read_csv_table(const QString &path)
{
    require_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The file %1 could not be opened: %2.")
                        .arg(path_file_name(path), file.errorString()));
    // The file size is only a hint; decoding goes on until the device returns no more bytes.
    QString text = decode_utf8(file, file.size());
    const CsvDialect dialect = detect_csv_dialect(csv_sample(text));
    return parse_csv_text(std::move(text), dialect);
}

} // namespace norvessa
