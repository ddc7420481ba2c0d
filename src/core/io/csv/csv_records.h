#pragma once

// The one CSV record splitter, over UTF-8 bytes (char) or decoded text (char16_t), so that the
// quick byte route, the record stream and the whole-text split cut every file the same way.

#include "io/csv/csv_sniffer.h"

#include <QtGlobal>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A fuzzer learns nothing from the comparisons of a plain sweep over characters, and tracing
// each of them took most of its time; the functions around such sweeps stay traced.
#if defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION) && defined(__clang__)
#define NORVESSA_UNTRACED __attribute__((no_sanitize("coverage"), noinline))
#else
#define NORVESSA_UNTRACED
#endif

namespace norvessa::csv {

// Far beyond any real table (a spectrum of 16,384 channels takes about 400 KB a line), and
// low enough that a hostile file is refused within a few hundred megabytes.
inline constexpr qsizetype MAX_RECORD_FIELDS = qsizetype(1) << 18;
inline constexpr qsizetype MAX_RECORD_BYTES = qsizetype(16) << 20;

[[noreturn]] void fail_too_many_fields();
[[noreturn]] void fail_record_too_long();

// The UTF-8 length of decoded text (of valid UTF-16, as decoded text always is).
qsizetype utf8_length(const char16_t *p, qsizetype n);

// Fails when `n` characters of text from `p` on take more than MAX_RECORD_BYTES as UTF-8.
inline void check_record_length(const char *, qsizetype n)
{
    if (n > MAX_RECORD_BYTES)
        fail_record_too_long();
}
inline void check_record_length(const char16_t *p, qsizetype n)
{
    // A UTF-16 unit takes one to three bytes; only the middle needs counting.
    if (n > MAX_RECORD_BYTES || (3 * n > MAX_RECORD_BYTES && utf8_length(p, n) > MAX_RECORD_BYTES))
        fail_record_too_long();
}

inline bool is_line_end(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// The end of an unquoted field: the next delimiter or line end at or after `pos`. Spectral
// tables are millions of short fields, so a vector of characters is compared at a time.
inline qsizetype field_end(const char *p, qsizetype pos, qsizetype n, char delimiter)
{
#if defined(__SSE2__)
    const __m128i d = _mm_set1_epi8(delimiter);
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (pos + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + pos));
        const __m128i hit = _mm_or_si128(
            _mm_cmpeq_epi8(v, d), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return pos + __builtin_ctz(unsigned(mask));
        pos += 16;
    }
#endif
    while (pos < n && p[pos] != delimiter && p[pos] != '\n' && p[pos] != '\r')
        ++pos;
    return pos;
}

// The first of `a`, `b` or `c` at or after `pos`, or `n`.
inline qsizetype find_any(
    const char16_t *p, qsizetype pos, qsizetype n, char16_t a, char16_t b, char16_t c)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c));
    while (pos + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + pos));
        const __m128i hit = _mm_or_si128(
            _mm_cmpeq_epi16(v, va), _mm_or_si128(_mm_cmpeq_epi16(v, vb), _mm_cmpeq_epi16(v, vc)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return pos + (__builtin_ctz(unsigned(mask)) >> 1);
        pos += 8;
    }
#endif
    while (pos < n && p[pos] != a && p[pos] != b && p[pos] != c)
        ++pos;
    return pos;
}

inline qsizetype field_end(const char16_t *p, qsizetype pos, qsizetype n, char16_t delimiter)
{
    return find_any(p, pos, n, delimiter, u'\n', u'\r');
}

// Where one record's cells lie: an offset from the record's start, or, for a quoted field
// whose text had to be rewritten (a doubled quote, a CR line end, text after the closing
// quote), -(1 + offset) into `extra`.
template <typename Char> struct Record
{
    std::vector<std::pair<qsizetype, qsizetype>> cells;
    std::basic_string<Char> extra;
    qsizetype start = 0; // where the record begins in the text
    qsizetype span = 0; // its length, the line end left out
};

enum class Split { Done, NeedMore };

// Splits the record at `pos` of the text `p`, `n` long: fields may be enclosed in the quote
// character, a doubled quote stands for one, a quoted field may span lines (a CR or CR LF in
// it is kept as "\n"), an empty line is a record without fields. Done moves `pos` past the
// record and its line end. NeedMore (only before `at_eof`) when the record or its line end
// may go on past the text at hand; the caller brings more and splits again from the same
// place. Fails past MAX_RECORD_FIELDS fields and, when done, past MAX_RECORD_BYTES.
template <typename Char>
Split split_record(const Char *p, qsizetype n, qsizetype &pos_io, bool at_eof,
    const CsvDialect &dialect, Record<Char> &out)
{
    const Char delimiter = Char(dialect.delimiter);
    const Char quote = Char(dialect.quote);
    qsizetype pos = pos_io;
    out.cells.clear();
    out.extra.clear();
    out.start = pos;
    if (!is_line_end(p[pos])) {
        for (;;) {
            if (qsizetype(out.cells.size()) == MAX_RECORD_FIELDS)
                fail_too_many_fields();
            if (dialect.skip_initial_space)
                while (pos < n && p[pos] == Char(' '))
                    ++pos;
            if (pos >= n && !at_eof)
                return Split::NeedMore;
            if (pos < n && p[pos] == quote) {
                ++pos;
                const qsizetype content_start = pos;
                const qsizetype extra_start = qsizetype(out.extra.size());
                qsizetype segment = pos;
                bool rewritten = false;
                for (;;) {
                    if (pos >= n) {
                        if (!at_eof)
                            return Split::NeedMore;
                        break;
                    }
                    const Char c = p[pos];
                    if (c == quote) {
                        if (pos + 1 >= n && !at_eof)
                            return Split::NeedMore; // a doubled quote may follow
                        if (pos + 1 < n && p[pos + 1] == quote) {
                            out.extra.append(p + segment, size_t(pos + 1 - segment));
                            rewritten = true;
                            pos += 2;
                            segment = pos;
                            continue;
                        }
                        break;
                    }
                    if (c == Char('\r')) {
                        if (pos + 1 >= n && !at_eof)
                            return Split::NeedMore;
                        out.extra.append(p + segment, size_t(pos - segment));
                        out.extra.push_back(Char('\n'));
                        rewritten = true;
                        pos += (pos + 1 < n && p[pos + 1] == Char('\n')) ? 2 : 1;
                        segment = pos;
                        continue;
                    }
                    ++pos;
                }
                const qsizetype content_end = pos;
                if (pos < n)
                    ++pos; // the closing quote
                // Text after the closing quote belongs to the field, quotes and all.
                const qsizetype tail = pos;
                pos = field_end(p, pos, n, delimiter);
                if (pos >= n && !at_eof)
                    return Split::NeedMore;
                if (!rewritten && tail == pos) {
                    out.cells.push_back({ content_start - out.start, content_end - content_start });
                } else {
                    out.extra.append(p + segment, size_t(content_end - segment));
                    out.extra.append(p + tail, size_t(pos - tail));
                    out.cells.push_back(
                        { -(1 + extra_start), qsizetype(out.extra.size()) - extra_start });
                }
            } else {
                const qsizetype start = pos;
                pos = field_end(p, pos, n, delimiter);
                if (pos >= n && !at_eof)
                    return Split::NeedMore;
                out.cells.push_back({ start - out.start, pos - start });
            }
            if (pos < n && p[pos] == delimiter) {
                ++pos;
                continue;
            }
            break;
        }
    }
    out.span = pos - out.start;
    check_record_length(p + out.start, out.span);
    if (pos < n) {
        if (p[pos] == Char('\r')) {
            if (pos + 1 >= n && !at_eof)
                return Split::NeedMore;
            pos += (pos + 1 < n && p[pos + 1] == Char('\n')) ? 2 : 1;
        } else {
            ++pos;
        }
    }
    pos_io = pos;
    return Split::Done;
}

// After NeedMore for the record at `start`: everything before the last character at hand
// belongs to the record, so once that passes the bound the record is refused before more of
// it is read.
template <typename Char> void check_partial_record(const Char *p, qsizetype start, qsizetype n)
{
    if (n - 1 > start)
        check_record_length(p + start, n - 1 - start);
}

} // namespace norvessa::csv
