#pragma once

// Reads the program's sources for the English failure messages they can produce, as patterns:
// the literal text of each message with a wildcard wherever a value or a computed piece stands.
// It knows the ways this code base composes its messages:
//   Error(QStringLiteral("… %1 …").arg(…))      Error(QStringLiteral("…") + name +
//   QStringLiteral("…")) Error((flag ? QStringLiteral("A") : QStringLiteral("B")) +
//   at_row_column(…)) const Error not_saved(QStringLiteral(…))     helpers that return a sentence
//   (open_failure)
// and the pieces of a sentence that are phrases of their own: the argument of damaged(…),
// fail(…) and open_failure(…), and what the *_reason helpers and sheet_count_text return.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace norvessa::test {

// Stands for any text inside a pattern.
inline constexpr QChar ANY = u'\x01';

struct MessageSite
{
    QString file;
    QString pattern; // literal text with ANY where a value goes
    bool fragment = false; // a phrase set into a sentence, not a sentence of its own
};

namespace message_scan {

struct Token
{
    enum Kind { Text, Word, Punct } kind;
    QString text;
};

inline QString decode_literal(QStringView body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != u'\\' || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        const QChar e = body[++i];
        if (e == u'n')
            out += u'\n';
        else if (e == u't')
            out += u'\t';
        else if (e == u'u' || e == u'U') {
            const int width = e == u'u' ? 4 : 8;
            out += QString::fromUcs4(
                std::array<char32_t, 1> { char32_t(body.mid(i + 1, width).toUInt(nullptr, 16)) }
                    .data(),
                1);
            i += width;
        } else
            out += e;
    }
    return out;
}

// Comments removed, string literals kept whole.
inline std::vector<Token> tokenize(const QString &source)
{
    std::vector<Token> tokens;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c.isSpace()) {
            ++i;
        } else if (source.mid(i, 2) == u"//") {
            while (i < n && source[i] != u'\n')
                ++i;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && source[j] != c)
                j += source[j] == u'\\' ? 2 : 1;
            if (c == u'"')
                tokens.push_back(
                    { Token::Text, decode_literal(QStringView(source).mid(i + 1, j - i - 1)) });
            else
                tokens.push_back({ Token::Punct, QStringLiteral("'c'") });
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            // Digit separators (1'048'576) stay inside their number.
            const bool number = c.isDigit();
            while (j < n
                && (source[j].isLetterOrNumber() || source[j] == u'_'
                    || (number && source[j] == u'\'' && j + 1 < n
                        && source[j + 1].isLetterOrNumber())))
                ++j;
            // A string prefix (u"…", u8"…") belongs to its literal.
            if (j < n && source[j] == u'"'
                && QStringList { "u", "u8", "L", "U" }.contains(source.mid(i, j - i))) {
                i = j;
                continue;
            }
            tokens.push_back({ Token::Word, source.mid(i, j - i) });
            i = j;
        } else if (source.mid(i, 2) == u"::" || source.mid(i, 2) == u"->") {
            tokens.push_back({ Token::Punct, source.mid(i, 2) });
            i += 2;
        } else {
            tokens.push_back({ Token::Punct, QString(c) });
            ++i;
        }
    }
    return tokens;
}

using Range = std::pair<size_t, size_t>; // [first, last) into the tokens

inline bool is(const std::vector<Token> &t, size_t i, const char *punct)
{
    return i < t.size() && t[i].kind == Token::Punct && t[i].text == QLatin1String(punct);
}

// The index just past the bracket that closes the one at `open`.
inline size_t closing(const std::vector<Token> &t, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (is(t, i, "(") || is(t, i, "[") || is(t, i, "{"))
            ++depth;
        else if (is(t, i, ")") || is(t, i, "]") || is(t, i, "}")) {
            if (--depth == 0)
                return i + 1;
        }
    }
    return t.size();
}

// Positions of a top-level punctuation mark inside a range.
inline std::vector<size_t> top_level(const std::vector<Token> &t, Range r, const char *punct)
{
    std::vector<size_t> at;
    for (size_t i = r.first; i < r.second;) {
        if (is(t, i, "(") || is(t, i, "[") || is(t, i, "{")) {
            i = closing(t, i);
            continue;
        }
        if (is(t, i, punct))
            at.push_back(i);
        ++i;
    }
    return at;
}

inline QStringList expression(const std::vector<Token> &t, Range r);

inline QString collapse(QString pattern)
{
    const QString twice = QString(ANY) + ANY;
    while (pattern.contains(twice))
        pattern.replace(twice, QString(ANY));
    return pattern;
}

// One operand of a sum: a literal (with its .arg chain), a bracketed choice, or a value.
inline QStringList term(const std::vector<Token> &t, Range r)
{
    if (r.first >= r.second)
        return { QString(ANY) };
    size_t i = r.first;
    static const QStringList wrappers
        = { "QStringLiteral", "QLatin1String", "QString", "QLatin1StringView", "u" };
    if (t[i].kind == Token::Word && wrappers.contains(t[i].text) && is(t, i + 1, "(")) {
        const size_t end = closing(t, i + 1);
        QString literal;
        bool only_text = end - i > 3;
        for (size_t k = i + 2; k + 1 < end; ++k) {
            if (t[k].kind == Token::Text)
                literal += t[k].text;
            else
                only_text = false;
        }
        if (only_text) {
            // With an .arg chain behind it, every %N (and %LN) is a value.
            if (is(t, end, ".") && end + 1 < r.second && t[end + 1].text == u"arg")
                literal.replace(QRegularExpression(QStringLiteral("%L?[0-9]+")), QString(ANY));
            return { literal };
        }
    }
    if (t[i].kind == Token::Text) {
        QString literal;
        for (; i < r.second && t[i].kind == Token::Text; ++i)
            literal += t[i].text;
        if (i == r.second)
            return { literal };
    }
    if (is(t, r.first, "(") && closing(t, r.first) == r.second)
        return expression(t, { r.first + 1, r.second - 1 });
    return { QString(ANY) };
}

// Every pattern an expression can give: sums of terms, and both sides of a choice.
inline QStringList expression(const std::vector<Token> &t, Range r)
{
    const std::vector<size_t> question = top_level(t, r, "?");
    if (!question.empty()) {
        const std::vector<size_t> colon = top_level(t, { question.front() + 1, r.second }, ":");
        if (!colon.empty())
            return expression(t, { question.front() + 1, colon.front() })
                + expression(t, { colon.front() + 1, r.second });
    }
    QStringList patterns { QString() };
    size_t start = r.first;
    std::vector<size_t> plus = top_level(t, r, "+");
    plus.push_back(r.second);
    for (size_t at : plus) {
        QStringList next;
        for (const QString &left : patterns)
            for (const QString &right : term(t, { start, at }))
                next << collapse(left + right);
        patterns = next;
        start = at + 1;
    }
    return patterns;
}

// The patterns worth holding against the catalogue: those with words of their own.
inline void keep(std::vector<MessageSite> &sites, const QString &file, const QStringList &patterns,
    bool fragment)
{
    static const QRegularExpression words(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString &pattern : patterns)
        if (pattern.contains(words))
            sites.push_back({ file, pattern, fragment });
}

} // namespace message_scan

inline std::vector<MessageSite> scan_message_sites(const QString &file, const QString &source)
{
    using namespace message_scan;
    const std::vector<Token> t = tokenize(source);
    std::vector<MessageSite> sites;
    static const QStringList fragment_sinks = { "damaged", "fail", "open_failure" };
    static const QRegularExpression sentence_builders(
        QStringLiteral("^(open_failure|write_error)$"));
    static const QRegularExpression fragment_builders(
        QStringLiteral("^(\\w+_reason|sheet_count_text|axis_text)$"));
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Word)
            continue;
        const QString &word = t[i].text;
        // Error(…) and `Error name(…)`.
        size_t open = 0;
        if (word == u"Error" && is(t, i + 1, "("))
            open = i + 1;
        else if (word == u"Error" && i + 2 < t.size() && t[i + 1].kind == Token::Word
            && is(t, i + 2, "("))
            open = i + 2;
        if (open) {
            const size_t end = closing(t, open);
            keep(sites, file, expression(t, { open + 1, end - 1 }), false);
            continue;
        }
        if (fragment_sinks.contains(word) && is(t, i + 1, "(")
            && !(i > 0 && (is(t, i - 1, ".") || is(t, i - 1, "->")))) {
            const size_t end = closing(t, i + 1);
            // The phrase is the last argument (open_failure takes the path first).
            size_t first = i + 2;
            for (size_t k = i + 2; k + 1 < end; ++k) {
                if (is(t, k, "(") || is(t, k, "{"))
                    k = closing(t, k) - 1;
                else if (is(t, k, ","))
                    first = k + 1;
            }
            keep(sites, file, expression(t, { first, end - 1 }), true);
        }
        // A helper's definition: QString name(…) … { … return …; … }
        const bool sentence = sentence_builders.match(word).hasMatch();
        const bool fragment = fragment_builders.match(word).hasMatch();
        if ((sentence || fragment) && i > 0 && t[i - 1].text == u"QString" && is(t, i + 1, "(")) {
            size_t body = closing(t, i + 1);
            while (body < t.size() && !is(t, body, "{") && !is(t, body, ";"))
                ++body;
            if (!is(t, body, "{"))
                continue;
            const size_t body_end = closing(t, body);
            for (size_t k = body + 1; k < body_end; ++k) {
                if (t[k].kind == Token::Word && t[k].text == u"return") {
                    size_t semicolon = k + 1;
                    while (semicolon < body_end && !is(t, semicolon, ";"))
                        semicolon = (is(t, semicolon, "(") || is(t, semicolon, "{"))
                            ? closing(t, semicolon)
                            : semicolon + 1;
                    keep(sites, file, expression(t, { k + 1, semicolon }), fragment);
                    k = semicolon;
                }
            }
        }
    }
    return sites;
}

// Every message site under the given folders of the source tree.
inline std::vector<MessageSite> scan_message_sites_under(
    const QString &root, const QStringList &folders)
{
    std::vector<MessageSite> sites;
    for (const QString &folder : folders) {
        QDirIterator it(
            root + u'/' + folder, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString relative = path.mid(root.size() + 1);
            for (MessageSite &site :
                scan_message_sites(relative, QString::fromUtf8(file.readAll())))
                sites.push_back(std::move(site));
        }
    }
    return sites;
}

// Whether a catalogue template (English, with {placeholders}) is one of the pattern's messages.
inline bool pattern_covers(const QString &pattern, const QString &english_template)
{
    QString regex;
    for (const QString &piece : pattern.split(ANY))
        regex += QRegularExpression::escape(piece) + QStringLiteral(".*");
    regex.chop(2);
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(regex), QRegularExpression::DotMatchesEverythingOption);
    return re.match(english_template).hasMatch();
}

} // namespace norvessa::test
