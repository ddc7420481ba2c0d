/*
 * Decodes CSV bytes to UTF-16 text, has the dialect detected from a sample of it, and splits the
 * text into a CellGrid. Both entry points take the same path: decode_utf8, then
 * detect_csv_dialect, then parse_csv_text, which takes the text over by move. Cells are offsets
 * and lengths into the grid's single buffer, so a field that reads as written costs no copy. Input
 * that fails to decode throws an Error before any parsing starts.
 */
#include "io/csv_reader.h"

#include "io/file_bytes.h"
#include "util/error.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

namespace norvessa {

namespace {

inline bool is_line_end(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// The end of an unquoted field: the next delimiter or line end at or after `pos`. Spectral
// tables are millions of short fields, so eight characters are compared at a time.
inline qsizetype find_field_end(const char16_t *p, qsizetype pos, qsizetype n, char16_t delim)
{
#if defined(__SSE2__) && defined(__GNUC__)
    const __m128i d = _mm_set1_epi16(short(delim));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    // The bound keeps each load of eight characters inside the text; the load itself needs no
    // alignment.
    while (pos + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + pos));
        const __m128i hit = _mm_or_si128(
            _mm_cmpeq_epi16(v, d), _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr)));
        const int mask = _mm_movemask_epi8(hit);
        // The mask holds two bits per character, hence the halving: a first hit on the third
        // character sets bits 4 and 5, ctz gives 4, and the field ends at pos + 2.
        if (mask != 0)
            return pos + (__builtin_ctz(unsigned(mask)) >> 1);
        pos += 8;
    }
#endif
    // Finishes the last seven or fewer characters, or does the whole search where SSE2 is not
    // available.
    while (pos < n && p[pos] != delim && !is_line_end(p[pos]))
        ++pos;
    return pos;
}

[[noreturn]] void fail_not_utf8()
{
    throw Error(
        QStringLiteral("The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read."));
}

// True when the bytes end inside a multi-byte UTF-8 sequence, which a decoder that carries
// its state across blocks only keeps waiting for.
bool ends_inside_sequence(QByteArrayView tail)
{
    // Walks back over continuation bytes to the lead byte and compares the length it announces
    // with the bytes present. For a tail ending in E2 82 there is one continuation byte and the
    // lead asks for three bytes in all, so 1 + 1 < 3 reports a cut sequence. A final ASCII byte
    // gives 0 + 1 < 1, which is false.
    qsizetype i = tail.size();
    int continuation = 0;
    while (i > 0 && (static_cast<unsigned char>(tail[i - 1]) & 0xC0) == 0x80 && continuation < 4) {
        --i;
        ++continuation;
    }
    // Reached for an empty tail, as an empty file leaves it, or for one of continuation bytes
    // alone; there is no lead byte to judge by.
    if (i == 0)
        return false;
    const auto lead = static_cast<unsigned char>(tail[i - 1]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    return continuation + 1 < length;
}

// Decodes the device's bytes as UTF-8 block by block, so the whole file never sits in memory
// twice; drops a leading byte-order mark and refuses UTF-16 and anything that is not UTF-8.
QString decode_utf8(QIODevice &device, qint64 size_hint)
{
    constexpr qint64 BLOCK = 1 << 20;
    QByteArray block(BLOCK, Qt::Uninitialized);
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so the byte count is a
    // sufficient first size. The hint may still be wrong or negative; the extra one keeps the
    // buffer non-empty, so that doubling it below has an effect.
    QString text(qsizetype(std::max<qint64>(size_hint, 0)) + 1, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8);
    qsizetype used = 0;
    QByteArray tail;
    bool first = true;
    for (;;) {
        const qint64 got = device.read(block.data(), BLOCK);
        if (got < 0)
            throw Error(
                QStringLiteral("The CSV file could not be read: %1.").arg(device.errorString()));
        if (got == 0)
            break;
        QByteArrayView view(block.constData(), qsizetype(got));
        const auto *data = reinterpret_cast<const unsigned char *>(view.data());
        if (first) {
            first = false;
            if (got >= 2
                && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
                throw Error(QStringLiteral(
                    "The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read."));
            if (got >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
                view = view.sliced(3);
        }
        // NUL is valid UTF-8 and the decoder would let it through, so it has to be looked for
        // here.
        if (std::memchr(view.data(), 0, size_t(view.size())) != nullptr)
            throw Error(QStringLiteral(
                "The CSV file holds NUL bytes, so it is not UTF-8 text (UTF-16 perhaps); only "
                "UTF-8 CSV files can be read."));
        // appendToBuffer does not check the room it has, so the space must be there before the
        // call. Growing at least twofold keeps repeated copying rare when the size hint was too
        // small.
        const qsizetype needed = used + decoder.requiredSpace(view.size());
        if (needed > text.size())
            text.resize(std::max(needed, text.size() * 2));
        QChar *end = decoder.appendToBuffer(text.data() + used, view);
        used = end - text.constData();
        if (decoder.hasError())
            fail_not_utf8();
        // The last four bytes, the longest a UTF-8 sequence can be, are gathered across reads,
        // because a single read may return fewer bytes than one sequence has.
        tail.append(view.last(std::min<qsizetype>(view.size(), 4)));
        if (tail.size() > 4)
            tail.remove(0, tail.size() - 4);
    }
    if (ends_inside_sequence(tail))
        fail_not_utf8();
    text.resize(used);
    return text;
}

} // namespace

CellGrid parse_csv_text(QString text, const CsvDialect &dialect)
{
    const qsizetype n = text.size();
    const char16_t delim = dialect.delimiter;
    const char16_t quote = dialect.quote;
    const bool skip_space = dialect.skip_initial_space;

    // Reserve the cells from the density of delimiters near the start.
    CellGrid grid;
    {
        // Marks per character in the first 65536 are scaled to the full length: 1000 marks there
        // in a text of 655360 characters reserve 1000 * 10 * 1.05 + 16 = 10516 cells. An empty
        // text reserves none, which also avoids dividing by zero.
        const qsizetype probe = std::min<qsizetype>(n, 65536);
        qsizetype marks = 1;
        for (qsizetype i = 0; i < probe; ++i)
            marks += text[i] == QChar(delim) || text[i] == u'\n';
        grid.reserve(
            probe == 0 ? 0 : qsizetype(double(marks) * double(n) / double(probe) * 1.05) + 16, 0);
    }

    // Unquoted fields point into the text itself; quoted fields that had to be rewritten
    // (doubled quotes, line ends, text after the closing quote) go to `extra`, which is
    // appended behind the text, so their offsets are known at once.
    QString extra;
    // The pointer is taken after the move and stays in use for the whole loop, so nothing in the
    // loop may change the grid's buffer.
    grid.buffer() = std::move(text);
    const char16_t *p = reinterpret_cast<const char16_t *>(grid.buffer().constData());

    qsizetype pos = 0;
    while (pos < n) {
        // A record's own line end is consumed at the bottom of the loop, so a line end met here is
        // an empty line and gives a row without cells. A line end closing the text therefore adds
        // no row.
        if (is_line_end(p[pos])) {
            pos += (p[pos] == u'\r' && pos + 1 < n && p[pos + 1] == u'\n') ? 2 : 1;
            grid.end_row();
            continue;
        }
        // One turn per field. A delimiter leads to another turn even at the end of the text, so
        // "a," yields two cells, the second empty.
        for (;;) {
            if (skip_space)
                while (pos < n && p[pos] == u' ')
                    ++pos;
            // A quote opens a quoted field only as its first character; further on in an unquoted
            // field it is plain text.
            if (pos < n && p[pos] == quote) {
                ++pos;
                const qsizetype content_start = pos;
                qsizetype segment = pos;
                bool rewritten = false;
                const qsizetype extra_start = extra.size();
                while (pos < n) {
                    const char16_t c = p[pos];
                    if (c == quote) {
                        // Copies the segment up to and including the first quote of the pair and
                        // resumes after the second, so a""b is gathered as a" and then b.
                        if (pos + 1 < n && p[pos + 1] == quote) {
                            extra.append(QStringView(p + segment, pos + 1 - segment));
                            rewritten = true;
                            pos += 2;
                            segment = pos;
                            continue;
                        }
                        break;
                    }
                    // CR and CR LF both become one "\n", which forces a rewrite; a lone LF is
                    // already in that form and passes as ordinary content.
                    if (c == u'\r') {
                        extra.append(QStringView(p + segment, pos - segment));
                        extra.append(u'\n');
                        rewritten = true;
                        pos += (pos + 1 < n && p[pos + 1] == u'\n') ? 2 : 1;
                        segment = pos;
                        continue;
                    }
                    ++pos;
                }
                const qsizetype content_end = pos;
                // Without a closing quote the field runs to the end of the text, and there is
                // nothing to step over.
                if (pos < n)
                    ++pos; // the closing quote
                // Text after the closing quote belongs to the field, quotes and all.
                const qsizetype tail = pos;
                while (pos < n && p[pos] != delim && !is_line_end(p[pos]))
                    ++pos;
                // An untouched field can point at its content between the quotes. Otherwise the
                // last segment and the tail are joined in `extra`: "ab"c becomes abc.
                if (!rewritten && tail == pos) {
                    grid.add_cell_at(content_start, content_end - content_start);
                } else {
                    extra.append(QStringView(p + segment, content_end - segment));
                    extra.append(QStringView(p + tail, pos - tail));
                    // The offset counts from where `extra` will land: with n = 100 and 7
                    // characters already there, the cell starts at 107.
                    grid.add_cell_at(n + extra_start, extra.size() - extra_start);
                }
            } else {
                const qsizetype start = pos;
                pos = find_field_end(p, pos, n, delim);
                grid.add_cell_at(start, pos - start);
            }
            if (pos < n && p[pos] == delim) {
                ++pos;
                continue;
            }
            break;
        }
        grid.end_row();
        if (pos < n)
            pos += (p[pos] == u'\r' && pos + 1 < n && p[pos + 1] == u'\n') ? 2 : 1;
    }
    // Appending may move the buffer and leave `p` dangling, so it waits until parsing is done.
    if (!extra.isEmpty())
        grid.buffer().append(extra);
    return grid;
}

CellGrid parse_csv_bytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString text = decode_utf8(buffer, bytes.size());
    const CsvDialect dialect = detect_csv_dialect(csv_sample(text));
    return parse_csv_text(std::move(text), dialect);
}

CellGrid read_csv_table(const QString &path)
{
    // Comes before the open, so a folder or a pipe is refused with its own message instead of
    // being opened.
    require_regular_file(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The file %1 could not be opened: %2.")
                        .arg(path_file_name(path), file.errorString()));
    QString text = decode_utf8(file, file.size());
    const CsvDialect dialect = detect_csv_dialect(csv_sample(text));
    return parse_csv_text(std::move(text), dialect);
}

} // namespace norvessa
