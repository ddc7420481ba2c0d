/*
 * Guesses a CSV dialect from a sample of the text's start. csv_sample turns every line end into
 * "\n", so the later steps need to know only that one. Delimiters beside quoted fields are tried
 * first; if they settle nothing, the delimiter whose count per line is steadiest is taken,
 * together with a quote character found in the first step. detect_csv_dialect falls back to a tab
 * or comma when both steps fail, so its callers always get a delimiter.
 */
#include "io/csv/csv_sniffer.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace norvessa {

namespace {

// The order matters: the index here is also the index into counts, frequency and modes in
// guess_from_consistency.
constexpr std::array<char16_t, 3> CANDIDATES = { u',', u'\t', u';' };

bool is_candidate(QStringView s)
{
    return s.size() == 1 && (s[0] == u',' || s[0] == u'\t' || s[0] == u';');
}

// Counts in first-seen order: ties between counts go to the one seen first.
struct OrderedCounts
{
    std::vector<std::pair<qsizetype, qsizetype>> items; // (key, count)
    void add(qsizetype key)
    {
        for (auto &item : items)
            if (item.first == key) {
                ++item.second;
                return;
            }
        items.push_back({ key, 1 });
    }
};

// Step one: delimiters that border quoted fields.
std::optional<CsvDialect> guess_from_quotes(QStringView data)
{
    // The four shapes, tried in order, stop at the first that matches anywhere:
    // ,"…",   start "…",   ,"…" end   start "…" end
    static const std::array<QRegularExpression, 4> patterns = [] {
        // The dot has to match line breaks because a quoted field may span lines, and ^ and $ have
        // to match at each line. Unicode properties make \w cover letters beyond ASCII, so an
        // accented letter is not taken for a delimiter.
        const auto options = QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
        return std::array<QRegularExpression, 4> {
            QRegularExpression(
                QStringLiteral(
                    R"((?P<delim>[^\w\n"'])(?P<space> ?)(?P<quote>["']).*?(?P=quote)(?P=delim))"),
                options),
            QRegularExpression(
                QStringLiteral(
                    R"((?:^|\n)(?P<quote>["']).*?(?P=quote)(?P<delim>[^\w\n"'])(?P<space> ?))"),
                options),
            QRegularExpression(
                QStringLiteral(
                    R"((?P<delim>[^\w\n"'])(?P<space> ?)(?P<quote>["']).*?(?P=quote)(?:$|\n))"),
                options),
            QRegularExpression(
                QStringLiteral(R"((?:^|\n)(?P<quote>["']).*?(?P=quote)(?:$|\n))"), options),
        };
    }();

    for (const QRegularExpression &pattern : patterns) {
        // The last shape, a quoted field alone on its line, has no delimiter group and can tell
        // only the quote character.
        const bool has_delim = pattern.namedCaptureGroups().contains(QStringLiteral("delim"));
        OrderedCounts quotes;
        std::vector<std::pair<char16_t, qsizetype>> delims;
        qsizetype spaces = 0;
        bool matched = false;
        auto it = pattern.globalMatch(data);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            matched = true;
            quotes.add(m.capturedView(u"quote")[0].unicode());
            if (!has_delim)
                continue;
            const QStringView delim = m.capturedView(u"delim");
            // The patterns accept any character that is not a word character, a line feed or a
            // quote, such as a bar, but only candidates are counted. The quote was counted above
            // either way.
            if (is_candidate(delim)) {
                auto found = std::find_if(delims.begin(), delims.end(),
                    [&](const auto &d) { return d.first == delim[0]; });
                if (found == delims.end())
                    delims.push_back({ delim[0].unicode(), 1 });
                else
                    ++found->second;
            }
            if (!m.capturedView(u"space").isEmpty())
                ++spaces;
        }
        if (!matched)
            continue;

        CsvDialect dialect;
        auto best_quote = quotes.items.front();
        for (const auto &q : quotes.items)
            if (q.second > best_quote.second)
                best_quote = q;
        dialect.quote = static_cast<char16_t>(best_quote.first);
        // A delimiter of 0 tells sniff_csv_dialect to go on to the second step and keep only the
        // quote from here.
        if (delims.empty()) {
            // Quoted fields, but no candidate beside them: the quote character still holds.
            dialect.delimiter = 0;
            return dialect;
        }
        // The strict comparison leaves a tie with the delimiter met first.
        auto best = delims.front();
        for (const auto &d : delims)
            if (d.second > best.second)
                best = d;
        dialect.delimiter = best.first;
        // Three matches of the winning delimiter with three spaces turn skipping on; three matches
        // with two spaces leave it off.
        dialect.skip_initial_space = best.second == spaces;
        return dialect;
    }
    return std::nullopt;
}

// Text made only of line breaks does not count, since no line would be left once empty ones are
// skipped.
bool holds_a_line(QStringView text)
{
    for (QChar c : text)
        if (c != u'\n')
            return true;
    return false;
}

// Compares all delimiters on the line with those followed by a space: "a, b, c" gives 2 and 2, so
// true, while "a, b,c" gives 2 and 1. A delimiter at the end of the line counts as not followed by
// one.
bool skip_after(QStringView first_line, char16_t delim)
{
    qsizetype all = 0;
    qsizetype spaced = 0;
    for (qsizetype i = 0; i < first_line.size(); ++i)
        if (first_line[i] == delim) {
            ++all;
            if (i + 1 < first_line.size() && first_line[i + 1] == u' ')
                ++spaced;
        }
    return all == spaced;
}

// Step two: the candidate that occurs the same number of times on (nearly) every line.
std::optional<std::pair<char16_t, bool>> guess_from_consistency(
    const std::vector<QStringView> &lines)
{
    // Takes the lines in chunks of up to ten and stops as soon as the lines so far leave exactly
    // one candidate. The frequencies build up over the chunks, so each round judges all lines
    // seen, not just the newest. Without lines the loop does not run, and lines[0] is not touched.
    const qsizetype n = static_cast<qsizetype>(lines.size());
    const qsizetype chunk = std::min<qsizetype>(10, n);
    std::array<OrderedCounts, 3> frequency;
    std::array<std::optional<std::pair<qsizetype, qsizetype>>, 3> modes; // (count, weight)
    std::vector<char16_t> delims;
    qsizetype start = 0;
    qsizetype end = chunk;
    int iteration = 0;
    while (start < n) {
        ++iteration;
        for (qsizetype l = start; l < std::min(end, n); ++l) {
            std::array<qsizetype, 3> counts { 0, 0, 0 };
            for (QChar c : lines[size_t(l)]) {
                const char16_t u = c.unicode();
                counts[0] += u == u',';
                counts[1] += u == u'\t';
                counts[2] += u == u';';
            }
            for (size_t k = 0; k < 3; ++k)
                frequency[k].add(counts[k]);
        }
        for (size_t k = 0; k < 3; ++k) {
            const auto &items = frequency[k].items;
            // A candidate absent from every line so far gets no mode and cannot qualify.
            if (items.size() == 1 && items[0].first == 0)
                continue;
            auto mode = items.front();
            qsizetype total = 0;
            for (const auto &item : items) {
                total += item.second;
                if (item.second > mode.second)
                    mode = item;
            }
            // The weight is the number of lines with the commonest count less all the others: 19
            // of 20 lines alike give 19 - 1 = 18.
            modes[k] = std::pair { mode.first, mode.second - (total - mode.second) };
        }
        // The last chunk may be short: with 25 lines the third round has seen 25, not 30.
        const qsizetype lines_seen = std::min<qsizetype>(chunk * iteration, n);
        // The required consistency falls from 1.00 to 0.90 in whole hundredths, compared in
        // integers: repeated subtraction of 0.01 would stop just above 0.90.
        for (int hundredths = 100; delims.empty() && hundredths >= 90; --hundredths) {
            // The level stops falling once a candidate passes, so weaker ones do not compete. Over
            // 20 lines a weight of 20 passes at 100, while a weight of 18 would pass only at 90
            // (1,800 >= 90 * 20). A commonest count of zero does not qualify.
            for (size_t k = 0; k < 3; ++k)
                if (modes[k] && modes[k]->first > 0 && modes[k]->second > 0
                    && modes[k]->second * 100 >= hundredths * lines_seen)
                    delims.push_back(CANDIDATES[k]);
        }
        if (delims.size() == 1)
            return std::pair { delims[0], skip_after(lines[0], delims[0]) };
        if (delims.size() > 1)
            break; // later chunks cannot change a tie
        start = end;
        end += chunk;
    }
    if (delims.empty())
        return std::nullopt;
    // Several candidates qualify. Comma is the usual delimiter, but a table with a decimal
    // comma in every number has commas exactly as regular as its real delimiter, so any other
    // qualifying candidate beats it; between tab and semicolon, tab comes first.
    const auto has
        = [&](char16_t d) { return std::find(delims.begin(), delims.end(), d) != delims.end(); };
    // Lines such as "1,5;2,5" hold two commas and one semicolon each; both are fully regular, and
    // the semicolon wins.
    const char16_t chosen = has(u'\t') ? u'\t' : has(u';') ? u';' : u',';
    return std::pair { chosen, skip_after(lines[0], chosen) };
}

} // namespace

// Measures the sample in characters, not UTF-16 units: a CR LF and a surrogate pair each count as
// one, and a pair is never split.
CsvSample csv_sample(QStringView text)
{
    CsvSample sample;
    sample.text.reserve(CSV_SAMPLE_LENGTH);
    qsizetype i = 0;
    qsizetype points = 0;
    const qsizetype n = text.size();
    while (i < n && points < CSV_SAMPLE_LENGTH) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            sample.text += u'\n';
            i += (i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            sample.text += QChar(c);
            ++i;
            if (QChar::isHighSurrogate(c) && i < n && text[i].isLowSurrogate())
                sample.text += text[i++];
        }
        ++points;
    }
    // True only when text remains and the cut has a line end on neither side. For "a,b\nc,d", a
    // cut after "c" is inside a line, but a cut after "b" is not, as that line is whole.
    sample.cut_inside_line
        = i < n && !sample.text.endsWith(u'\n') && text[i] != u'\r' && text[i] != u'\n';
    return sample;
}

std::optional<CsvDialect> sniff_csv_dialect(const CsvSample &sample)
{
    QStringView data = sample.text;
    // A sample cut inside a long line would count that stub as an irregular line; leave it
    // out when at least one whole line precedes it.
    if (sample.cut_inside_line) {
        // The search is for the last break, so only the stub after it is dropped. If nothing but
        // breaks precede the stub, it is the only line there is and has to stay.
        const qsizetype last_break = data.lastIndexOf(u'\n');
        if (last_break >= 0 && holds_a_line(data.left(last_break)))
            data = data.left(last_break + 1);
    }

    std::optional<CsvDialect> quoted = guess_from_quotes(data);
    if (quoted && quoted->delimiter != 0)
        return quoted;

    // Empty lines are left out because each would count as a line with no delimiters and lower the
    // consistency of the real one.
    std::vector<QStringView> lines;
    for (QStringView line : data.tokenize(u'\n', Qt::SkipEmptyParts))
        lines.push_back(line);
    const auto guessed = guess_from_consistency(lines);
    if (!guessed)
        return std::nullopt;
    CsvDialect dialect;
    dialect.delimiter = guessed->first;
    dialect.skip_initial_space = guessed->second;
    // The first step may have found a quote character without a usable delimiter; it is joined
    // here with the delimiter from the second step.
    if (quoted)
        dialect.quote = quoted->quote;
    return dialect;
}

CsvDialect detect_csv_dialect(const CsvSample &sample)
{
    if (auto dialect = sniff_csv_dialect(sample))
        return *dialect;
    // Reached, for example, by a single column of plain words, where no candidate occurs. One tab
    // anywhere in the sample is enough to choose the tab; a semicolon is not considered here.
    CsvDialect fallback;
    fallback.delimiter = sample.text.contains(u'\t') ? u'\t' : u',';
    return fallback;
}

} // namespace norvessa
