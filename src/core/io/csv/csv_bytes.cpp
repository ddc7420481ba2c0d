#include "io/csv/csv_bytes.h"

#include "io/csv/csv_reader.h"
#include "io/csv/csv_records.h"
#include "util/cancellation.h"
#include "util/error.h"
#include "util/number_parse.h"
#include "util/parallel_tasks.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace norvessa {

namespace {

NORVESSA_UNTRACED bool has_byte_over_7f(const char *p, qsizetype n)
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

// Pieces of a window shared among threads: many more than threads, so that the threads that
// wake late still find work, and the caller never waits long for the last one.
constexpr qsizetype MAX_CHUNKS = 64;
// Reading is bound by memory: past eight threads it got slower (a 39 MB file opened in
// 12.5 ms on eight threads of fifteen cores, 14.5 ms on all fifteen).
constexpr int READ_THREADS = 8;

} // namespace

CsvByteRecords::CsvByteRecords(QIODevice &device)
    : device_(&device)
{ }

bool CsvByteRecords::fill()
{
    if (eof_)
        return false;
    stop_if_cancelled();
    if (pos_ > 0) {
        std::memmove(window_.data(), window_.constData() + pos_, size_t(size_ - pos_));
        size_ -= pos_;
        pos_ = 0;
    }
    const qsizetype target = std::max(size_ + LATER_READ, 2 * size_ + 1);
    if (window_.size() < target)
        window_.resize(target);
    const qsizetype from = size_;
    read_window(target);
    check(from);
    return size_ > from;
}

// Reads up to `target` bytes of window: a file in several pieces at once (the copy from the
// system's cache is much of what a large read costs), any other device in turn.
void CsvByteRecords::read_window(qsizetype target)
{
    const qsizetype length = target - size_;
    auto *file = qobject_cast<QFile *>(device_);
    const int pieces = int(std::min<qsizetype>(MAX_CHUNKS, length / PLAIN_CHUNK));
    if (file != nullptr && pieces >= 2 && !file->isSequential() && file->handle() >= 0) {
        const qint64 offset = file->pos();
        const int handle = file->handle();
        char *const out = window_.data() + size_;
        const auto piece_begin = [&](int c) { return length * c / pieces; };
        std::vector<qsizetype> got(static_cast<size_t>(pieces), 0);
        std::vector<int> errors(static_cast<size_t>(pieces), 0);
        run_in_parallel(pieces, READ_THREADS, [&](int c) {
            const qsizetype begin = piece_begin(c);
            const qsizetype end = piece_begin(c + 1);
            qsizetype done = 0;
            while (begin + done < end) {
                const ssize_t n = ::pread(handle, out + begin + done, size_t(end - begin - done),
                    off_t(offset + begin + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    errors[size_t(c)] = n < 0 ? errno : 0;
                    break;
                }
                done += n;
            }
            got[size_t(c)] = done;
        });
        // The bytes up to the first piece that came short: the end of the file.
        qsizetype total = 0;
        for (int c = 0; c < pieces; ++c) {
            if (errors[size_t(c)] != 0)
                throw Error(QStringLiteral("The CSV file could not be read: %1.")
                                .arg(qt_error_string(errors[size_t(c)])));
            total += got[size_t(c)];
            if (got[size_t(c)] < piece_begin(c + 1) - piece_begin(c)) {
                eof_ = true;
                break;
            }
        }
        size_ += total;
        if (!file->seek(offset + total))
            throw Error(
                QStringLiteral("The CSV file could not be read: %1.").arg(file->errorString()));
        return;
    }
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
}

// The same judgement as the stream's decoder, which is run on every stretch that is not
// plain ASCII (and across the ends of stretches, where a sequence may be cut).
void CsvByteRecords::check(qsizetype from)
{
    const char *p = window_.constData() + from;
    const qsizetype n = size_ - from;
    // NUL bytes and bytes past ASCII, looked for in pieces at once.
    const int pieces = int(std::clamp<qsizetype>(n / PLAIN_CHUNK, 1, MAX_CHUNKS));
    std::vector<char> nul(static_cast<size_t>(pieces), 0);
    std::vector<char> high(static_cast<size_t>(pieces), 0);
    run_in_parallel(pieces, READ_THREADS, [&](int c) {
        const qsizetype begin = n * c / pieces;
        const qsizetype length = n * (c + 1) / pieces - begin;
        nul[size_t(c)] = std::memchr(p + begin, 0, size_t(length)) != nullptr;
        high[size_t(c)] = has_byte_over_7f(p + begin, length);
    });
    if (std::find(nul.begin(), nul.end(), 1) != nul.end())
        throw NotCleanUtf8 {};
    if (n > 0) {
        const bool pending = utf8_ends_inside_sequence(tail_);
        if (pending || std::find(high.begin(), high.end(), 1) != high.end()) {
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
    static_assert(READ >= 8 * (CSV_SAMPLE_LENGTH + 2) + 6, "the first window holds the prefix");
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
    return take_plain(&name, values, count, false);
}

bool CsvByteRecords::skip_blank(qsizetype count)
{
    if (dialect_.skip_initial_space || count < 1 || (pos_ >= size_ && !fill()))
        return false;
    return take_plain(nullptr, nullptr, count, true);
}

bool CsvByteRecords::take_plain(QString *name, double *values, qsizetype count, bool blank)
{
    for (;;) {
        switch (parse_plain(name, values, count, blank)) {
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

namespace {

enum class Plain { Done, Blank, NeedMore, NotPlain };

struct PlainRecord
{
    const char *name_begin = nullptr;
    const char *name_end = nullptr;
    bool name_quotes_doubled = false; // a quoted name whose doubled quotes each stand for one
    const char *content_end = nullptr; // where its line end begins
    const char *next = nullptr; // past the line end
};

// The record's line end at `p`: past it (LF, CR LF or a CR alone) into `out`.
Plain end_record(const char *p, const char *end, bool at_eof, Plain more, Plain kind,
    PlainRecord &out)
{
    if (p < end && *p == '\r' && p + 1 >= end && !at_eof)
        return more; // its LF may follow
    out.content_end = p;
    if (p < end)
        p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
    out.next = p;
    return kind;
}

// A record at `begin` of a name and `count` plain decimals, each number read as its field is
// scanned; the name and the numbers may be quoted (a quoted number takes a comma for its
// point), as long as no field spans lines. Blank for a record of nothing but delimiters and
// blanks, which the table skips. NeedMore (only before `at_eof`) when it may go on past `end`.
NORVESSA_UNTRACED const char *skip_blanks(const char *p, const char *end, char delimiter)
{
    while (p < end && (*p == delimiter || *p == ' ' || *p == '\t'))
        ++p;
    return p;
}

Plain scan_blank_record(
    const char *const begin, const char *const end, bool at_eof, char delimiter, PlainRecord &out)
{
    const Plain more = end - begin > csv::MAX_RECORD_BYTES ? Plain::NotPlain : Plain::NeedMore;
    const char *p = skip_blanks(begin, end, delimiter);
    if (p == end && !at_eof)
        return more;
    if (p == end ? p > begin : is_line_end(*p))
        return end_record(p, end, at_eof, more, Plain::Blank, out);
    return Plain::NotPlain;
}

Plain scan_plain_record(const char *const begin, const char *const end, bool at_eof, char delimiter,
    char quote, double *values, qsizetype count, PlainRecord &out)
{
    if (const Plain blank = scan_blank_record(begin, end, at_eof, delimiter, out);
        blank != Plain::NotPlain)
        return blank;
    // A record past the bound is for next(), which refuses it.
    const Plain more = end - begin > csv::MAX_RECORD_BYTES ? Plain::NotPlain : Plain::NeedMore;
    const auto cut = [&] { return at_eof ? Plain::NotPlain : more; };
    const char *p = begin;
    out.name_quotes_doubled = false;
    if (p < end && *p == quote) {
        for (++p;; p += 2) {
            while (p < end && *p != quote && !is_line_end(*p))
                ++p;
            if (p >= end - 1)
                return cut(); // the quote may be doubled, or the field go on
            if (*p != quote)
                return Plain::NotPlain; // a name that spans lines
            if (p[1] != quote)
                break;
            out.name_quotes_doubled = true;
        }
        out.name_begin = begin + 1;
        out.name_end = p++;
    } else {
        while (p < end && *p != delimiter && *p != quote && !is_line_end(*p))
            ++p;
        out.name_begin = begin;
        out.name_end = p;
    }
    if (p == end)
        return cut();
    if (*p != delimiter)
        return Plain::NotPlain;
    const bool comma_is_point = delimiter != ',';
    for (qsizetype i = 0;; ++i) {
        ++p; // the delimiter
        if (p < end && *p == quote) {
            const char *q = p + 1;
            const bool read = scan_plain_decimal(q, end, true, values[i]);
            if (q >= end - 1 && !at_eof)
                return more; // the number, or its closing quote, may go on
            if (!read || q == end || *q != quote)
                return Plain::NotPlain;
            p = q + 1;
        } else {
            const bool read = scan_plain_decimal(p, end, comma_is_point, values[i]);
            // A number cut by the end of the window may go on.
            if (p == end && !at_eof)
                return more;
            if (!read)
                return Plain::NotPlain;
        }
        if (i + 1 == count)
            break;
        if (p == end || *p != delimiter)
            return Plain::NotPlain; // too few fields, or a field that goes on past its number
    }
    if (p < end && !is_line_end(*p))
        return Plain::NotPlain; // too many fields, or a last field that goes on past its number
    return end_record(p, end, at_eof, more, Plain::Done, out);
}

// The name of a plain record as text, a doubled quote as one.
QString plain_name(const PlainRecord &record, char quote)
{
    QString name;
    const char *p = record.name_begin;
    if (!record.name_quotes_doubled) {
        append_utf8(name, p, record.name_end - p);
        return name;
    }
    QByteArray unquoted;
    unquoted.reserve(record.name_end - p);
    for (; p < record.name_end; ++p) {
        unquoted += *p;
        p += *p == quote ? 1 : 0;
    }
    append_utf8(name, unquoted.constData(), unquoted.size());
    return name;
}

// Line ends in [p, end): LF, CR LF or a CR alone, each one.
NORVESSA_UNTRACED qsizetype count_line_ends(const char *p, const char *end)
{
    qsizetype count = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the LFs, and the CRs not followed by an LF, summed in byte
    // lanes (at most two a step) for up to 127 steps, then added up.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 17) {
        __m128i lanes = zero;
        for (int step = 0; step < 127 && end - p >= 17; ++step, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
            const __m128i lfs = _mm_cmpeq_epi8(v, lf);
            const __m128i lone_crs
                = _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(v, cr));
            lanes = _mm_sub_epi8(_mm_sub_epi8(lanes, lfs), lone_crs);
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; ++p)
        count += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
    return count;
}

} // namespace

CsvByteRecords::Step CsvByteRecords::parse_plain(
    QString *name, double *values, qsizetype count, bool blank)
{
    const char *const begin = window_.constData() + pos_;
    const char *const end = window_.constData() + size_;
    PlainRecord record;
    const Plain kind = blank
        ? scan_blank_record(begin, end, eof_, delimiter_, record)
        : scan_plain_record(begin, end, eof_, delimiter_, quote_, values, count, record);
    switch (kind) {
    case Plain::NeedMore:
        return Step::NeedMore;
    case Plain::NotPlain:
        return Step::NotPlain;
    case Plain::Blank:
        if (!blank)
            return Step::NotPlain;
        break;
    case Plain::Done:
        *name = plain_name(record, quote_);
        break;
    }
    last_size_ = record.content_end - begin;
    pos_ = record.next - window_.constData();
    return Step::Done;
}

qsizetype CsvByteRecords::next_plain_rows(std::vector<std::optional<QString>> &names,
    const std::function<double *(qsizetype rows)> &storage, qsizetype count)
{
    names.clear();
    if (dialect_.skip_initial_space || count < 1 || pos_ >= size_)
        return 0;
    const char *const base = window_.constData();
    const char *const begin = base + pos_;
    // Whole lines only, up to the last LF at hand.
    const auto *last = static_cast<const char *>(::memrchr(begin, '\n', size_t(size_ - pos_)));
    if (last == nullptr)
        return 0;
    const char *const end = last + 1;
    const qsizetype bytes = end - begin;
    const int chunks = int(std::min<qsizetype>(MAX_CHUNKS, bytes / PLAIN_CHUNK));
    if (chunks < 2)
        return 0;
    // Chunks begin at line starts; while the lines are plain, those are record starts.
    std::vector<const char *> starts(size_t(chunks) + 1, end);
    starts[0] = begin;
    for (int c = 1; c < chunks; ++c) {
        // A line of the last chunk ends at `end` at the latest.
        const char *guess = std::max(starts[size_t(c) - 1], begin + bytes * c / chunks);
        starts[size_t(c)] = guess >= end
            ? end
            : static_cast<const char *>(std::memchr(guess, '\n', size_t(end - guess))) + 1;
    }
    std::vector<qsizetype> records(static_cast<size_t>(chunks));
    run_in_parallel(chunks, READ_THREADS, [&](int c) {
        records[size_t(c)] = count_line_ends(starts[size_t(c)], starts[size_t(c) + 1]);
    });
    std::vector<qsizetype> first(size_t(chunks) + 1, 0);
    for (int c = 0; c < chunks; ++c)
        first[size_t(c) + 1] = first[size_t(c)] + records[size_t(c)];
    // Each chunk's sample rows one after another from the chunk's first line on; the blank
    // records among them take no row, so the rows close up afterwards.
    double *const rows = storage(first.back());
    std::vector<PlainRecord> found(size_t(first.back()));
    std::vector<qsizetype> read(static_cast<size_t>(chunks), 0);
    std::vector<qsizetype> samples(static_cast<size_t>(chunks), 0);
    std::vector<const char *> stops(size_t(chunks), nullptr);
    run_in_parallel(chunks, READ_THREADS, [&](int c) {
        const size_t at = size_t(first[size_t(c)]);
        const qsizetype wanted = records[size_t(c)];
        const char *p = starts[size_t(c)];
        qsizetype done = 0;
        qsizetype taken = 0;
        for (; done < wanted; ++done) {
            PlainRecord &record = found[at + size_t(done)];
            const Plain kind = scan_plain_record(p, end, false, delimiter_, quote_,
                rows + (first[size_t(c)] + taken) * count, count, record);
            if (kind != Plain::Done && kind != Plain::Blank)
                break;
            if (kind == Plain::Blank)
                record.name_begin = nullptr;
            else
                ++taken;
            p = record.next;
        }
        read[size_t(c)] = done;
        samples[size_t(c)] = taken;
        stops[size_t(c)] = p;
    });
    // The records in file order, up to the first that is not plain.
    const char *stop = begin;
    qsizetype row = 0;
    for (int c = 0; c < chunks; ++c) {
        if (row != first[size_t(c)] && samples[size_t(c)] > 0)
            std::memmove(rows + row * count, rows + first[size_t(c)] * count,
                size_t(samples[size_t(c)] * count) * sizeof(double));
        row += samples[size_t(c)];
        for (qsizetype r = 0; r < read[size_t(c)]; ++r) {
            const PlainRecord &record = found[size_t(first[size_t(c)] + r)];
            if (record.name_begin == nullptr)
                names.emplace_back();
            else
                names.emplace_back(plain_name(record, quote_));
        }
        stop = stops[size_t(c)];
        if (read[size_t(c)] < records[size_t(c)])
            break;
    }
    pos_ = stop - base;
    return qsizetype(names.size());
}

} // namespace norvessa
