#include "io/csv/csv_bytes.h"

#include "io/csv/csv_reader.h"
#include "io/csv/csv_records.h"
#include "util/error.h"
#include "util/number_parse.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace norvessa {

namespace {

bool has_byte_over_7f(const char *p, qsizetype n)
{
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        any |= word;
    }
    for (; i < n; ++i)
        any |= quint64(static_cast<unsigned char>(p[i]));
    return (any & 0x8080808080808080ULL) != 0;
}

bool is_ascii(const char *p, qsizetype n)
{
    return !has_byte_over_7f(p, n);
}

// Appends UTF-8 bytes known to be valid as text; a leading U+FEFF stays, as it does in the
// middle of a decoded file.
void append_utf8(QString &text, const char *p, qsizetype n)
{
    if (is_ascii(p, n)) {
        text.append(QLatin1StringView(p, n));
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    text.append(decoder.decode(QByteArrayView(p, n)));
}

using csv::is_line_end;

} // namespace

CsvByteRecords::CsvByteRecords(QIODevice &device)
    : device_(&device)
{ }

bool CsvByteRecords::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        std::memmove(window_.data(), window_.constData() + pos_, size_t(size_ - pos_));
        size_ -= pos_;
        pos_ = 0;
    }
    const qsizetype target = std::max(size_ + READ, 2 * size_ + 1);
    if (window_.size() < target)
        window_.resize(target);
    const qsizetype from = size_;
    while (size_ < target) {
        const qint64 got = device_->read(window_.data() + size_, target - size_);
        if (got < 0)
            throw Error(
                QStringLiteral("The CSV file could not be read: %1.").arg(device_->errorString()));
        if (got == 0) {
            eof_ = true;
            break;
        }
        size_ += qsizetype(got);
    }
    check(from);
    return size_ > from;
}

// The same judgement as the stream's decoder, which is run on every stretch that is not
// plain ASCII (and across the ends of stretches, where a sequence may be cut).
void CsvByteRecords::check(qsizetype from)
{
    const char *p = window_.constData() + from;
    const qsizetype n = size_ - from;
    if (std::memchr(p, 0, size_t(n)) != nullptr)
        throw NotCleanUtf8 {};
    if (n > 0) {
        const bool pending = utf8_ends_inside_sequence(tail_);
        if (pending || has_byte_over_7f(p, n)) {
            scratch_.resize(0);
            scratch_ = decoder_.decode(QByteArrayView(p, n));
            if (decoder_.hasError())
                throw NotCleanUtf8 {};
        }
        tail_.append(p + std::max<qsizetype>(0, n - 4), std::min<qsizetype>(n, 4));
        if (tail_.size() > 4)
            tail_.remove(0, tail_.size() - 4);
    }
    if (eof_ && utf8_ends_inside_sequence(tail_))
        throw NotCleanUtf8 {};
}

void CsvByteRecords::check_rest()
{
    while (fill())
        pos_ = size_;
}

std::optional<CsvByteRecords> CsvByteRecords::open(QIODevice &device)
{
    CsvByteRecords records(device);
    // The first window is read and checked whole before anything else.
    records.window_.resize(READ);
    while (records.size_ < READ) {
        const qint64 got
            = device.read(records.window_.data() + records.size_, READ - records.size_);
        if (got < 0)
            throw Error(
                QStringLiteral("The CSV file could not be read: %1.").arg(device.errorString()));
        if (got == 0) {
            records.eof_ = true;
            break;
        }
        records.size_ += qsizetype(got);
    }
    const auto *data = reinterpret_cast<const unsigned char *>(records.window_.constData());
    const qsizetype size = records.size_;
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        return std::nullopt;
    // The stream drops a byte-order mark, and its decoder drops one more right behind it.
    qsizetype start = 0;
    for (int mark = 0; mark < 2; ++mark)
        if (size - start >= 3 && std::memcmp(data + start, "\xEF\xBB\xBF", 3) == 0)
            start += 3;
    try {
        records.check(start);
    } catch (const NotCleanUtf8 &) {
        return std::nullopt;
    }

    // The dialect from the same leading text the stream looks at: CSV_SAMPLE_LENGTH code
    // points and the character after them, which this prefix holds twice over even at four
    // bytes a point.
    const qsizetype prefix = std::min<qsizetype>(size - start, 8 * (CSV_SAMPLE_LENGTH + 2));
    QString head;
    append_utf8(head, records.window_.constData() + start, prefix);
    records.dialect_ = detect_csv_dialect(csv_sample(head));
    const char16_t delimiter = records.dialect_.delimiter;
    const char16_t quote = records.dialect_.quote;
    if (delimiter == 0 || delimiter >= 0x80 || quote == 0 || quote >= 0x80
        || is_line_end(char(delimiter)) || is_line_end(char(quote)))
        return std::nullopt;
    records.delimiter_ = char(delimiter);
    records.quote_ = char(quote);
    records.pos_ = start;
    return records;
}

bool CsvByteRecords::next(CellGrid &row)
{
    for (;;) {
        if (pos_ >= size_ && !fill())
            return false;
        if (parse_record(row) == Step::Done)
            return true;
        fill();
    }
}

bool CsvByteRecords::next_plain(QString &name, double *values, qsizetype count)
{
    if (dialect_.skip_initial_space || count < 1)
        return false;
    for (;;) {
        switch (parse_plain(name, values, count)) {
        case Step::Done:
            return true;
        case Step::NotPlain:
            return false;
        case Step::NeedMore:
            if (!fill())
                return false; // cannot happen: NeedMore only before the end
            break;
        }
    }
}

// One record from pos_ on; NeedMore when it (or its line end) may go on past the window.
CsvByteRecords::Step CsvByteRecords::parse_record(CellGrid &row)
{
    const char *p = window_.constData();
    qsizetype pos = pos_;
    csv::Record<char> &out = record_;
    if (csv::split_record(p, size_, pos, eof_, dialect_, out) == csv::Split::NeedMore) {
        csv::check_partial_record(p, pos_, size_);
        return Step::NeedMore;
    }
    const char *record = p + out.start;
    const qsizetype span = out.span;
    const qsizetype extra = qsizetype(out.extra.size());

    CellGrid grid;
    grid.reserve(qsizetype(out.cells.size()), span + extra);
    QString &text = grid.buffer();
    if (is_ascii(record, span) && is_ascii(out.extra.data(), extra)) {
        // One character a byte: the record and the rewritten fields in two conversions, the
        // cells where their bytes were.
        text.append(QLatin1StringView(record, span));
        text.append(QLatin1StringView(out.extra.data(), extra));
        for (const auto &[offset, length] : out.cells)
            grid.add_cell_at(offset >= 0 ? offset : span - offset - 1, length);
    } else {
        for (const auto &[offset, length] : out.cells) {
            const qsizetype at = text.size();
            if (offset >= 0)
                append_utf8(text, record + offset, length);
            else
                append_utf8(text, out.extra.data() - offset - 1, length);
            grid.add_cell_at(at, text.size() - at);
        }
    }
    grid.end_row();
    row = std::move(grid);
    last_size_ = span;
    pos_ = pos;
    return Step::Done;
}

// A record of a name and `count` plain decimals from pos_ on, each number read as its field
// is scanned.
CsvByteRecords::Step CsvByteRecords::parse_plain(QString &name, double *values, qsizetype count)
{
    const char *const begin = window_.constData() + pos_;
    const char *const end = window_.constData() + size_;
    const char delimiter = delimiter_;
    const char quote = quote_;
    const char *p = begin;
    while (p < end && *p != delimiter && *p != quote && !is_line_end(*p))
        ++p;
    if (p == end)
        return eof_ || end - begin > csv::MAX_RECORD_BYTES ? Step::NotPlain : Step::NeedMore;
    if (*p != delimiter)
        return Step::NotPlain;
    const char *const name_end = p;
    const bool comma_is_point = delimiter != ',';
    for (qsizetype i = 0;; ++i) {
        ++p; // the delimiter
        const bool read = scan_plain_decimal(p, end, comma_is_point, values[i]);
        // A number cut by the end of the window may go on (a long record is for next()).
        if (p == end && !eof_)
            return end - begin > csv::MAX_RECORD_BYTES ? Step::NotPlain : Step::NeedMore;
        if (!read)
            return Step::NotPlain;
        if (i + 1 == count)
            break;
        if (p == end || *p != delimiter)
            return Step::NotPlain; // too few fields, or a field that goes on past its number
    }
    if (p < end && !is_line_end(*p))
        return Step::NotPlain; // too many fields, or a last field that goes on past its number
    if (p + 1 >= end && !eof_)
        return end - begin > csv::MAX_RECORD_BYTES ? Step::NotPlain
                                                   : Step::NeedMore; // a CR's LF may follow
    name.resize(0);
    append_utf8(name, begin, name_end - begin);
    last_size_ = p - begin;
    if (p < end)
        p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
    pos_ = p - window_.constData();
    return Step::Done;
}

} // namespace norvessa
