#include "io/csv_reader.h"

#include "io/file_bytes.h"
#include "util/error.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace norvessa {

namespace {

inline bool is_line_end(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

QString decode_utf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        throw Error(QStringLiteral(
            "The CSV file is saved as UTF-16 text; only UTF-8 CSV files can be read."));
    if (std::memchr(data, 0, size_t(size)) != nullptr)
        throw Error(QStringLiteral(
            "The CSV file holds NUL bytes, so it is not UTF-8 text (UTF-16 perhaps); only UTF-8 "
            "CSV files can be read."));
    QByteArrayView view(bytes);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        view = view.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(view);
    if (decoder.hasError())
        throw Error(QStringLiteral(
            "The CSV file is not valid UTF-8 text; only UTF-8 CSV files can be read."));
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
    grid.buffer() = std::move(text);
    const char16_t *p = reinterpret_cast<const char16_t *>(grid.buffer().constData());

    qsizetype pos = 0;
    while (pos < n) {
        if (is_line_end(p[pos])) {
            pos += (p[pos] == u'\r' && pos + 1 < n && p[pos + 1] == u'\n') ? 2 : 1;
            grid.end_row();
            continue;
        }
        for (;;) {
            if (skip_space)
                while (pos < n && p[pos] == u' ')
                    ++pos;
            if (pos < n && p[pos] == quote) {
                ++pos;
                const qsizetype content_start = pos;
                qsizetype segment = pos;
                bool rewritten = false;
                const qsizetype extra_start = extra.size();
                while (pos < n) {
                    const char16_t c = p[pos];
                    if (c == quote) {
                        if (pos + 1 < n && p[pos + 1] == quote) {
                            extra.append(QStringView(p + segment, pos + 1 - segment));
                            rewritten = true;
                            pos += 2;
                            segment = pos;
                            continue;
                        }
                        break;
                    }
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
                if (pos < n)
                    ++pos; // the closing quote
                // Text after the closing quote belongs to the field, quotes and all.
                const qsizetype tail = pos;
                while (pos < n && p[pos] != delim && !is_line_end(p[pos]))
                    ++pos;
                if (!rewritten && tail == pos) {
                    grid.add_cell_at(content_start, content_end - content_start);
                } else {
                    extra.append(QStringView(p + segment, content_end - segment));
                    extra.append(QStringView(p + tail, pos - tail));
                    grid.add_cell_at(n + extra_start, extra.size() - extra_start);
                }
            } else {
                const qsizetype start = pos;
                while (pos < n && p[pos] != delim && !is_line_end(p[pos]))
                    ++pos;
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
    if (!extra.isEmpty())
        grid.buffer().append(extra);
    return grid;
}

CellGrid parse_csv_bytes(const QByteArray &bytes)
{
    QString text = decode_utf8(bytes);
    const CsvDialect dialect = detect_csv_dialect(csv_sample(text));
    return parse_csv_text(std::move(text), dialect);
}

CellGrid read_csv_table(const QString &path)
{
    return parse_csv_bytes(read_file_bytes(path));
}

} // namespace norvessa
