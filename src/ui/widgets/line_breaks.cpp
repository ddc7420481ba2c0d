#include "widgets/line_breaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace norvessa {

namespace {

enum class Kind { Hiragana, Katakana, Han, Open, Close, OtherCjk, Other };

Kind kind_of(QChar c)
{
    const char16_t u = c.unicode();
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
        return Kind::Open;
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
        return Kind::Close;
    default:
        break;
    }
    // Marks that end a phrase: a line may start after them, never with them.
    if (QStringView(u"、。，．！？：；・…‥").contains(c))
        return Kind::Close;
    if (u == 0x30fc || u == 0xff70) // the prolonged sound mark belongs to its katakana word
        return Kind::Katakana;
    switch (c.script()) {
    case QChar::Script_Hiragana:
        return Kind::Hiragana;
    case QChar::Script_Katakana:
        return Kind::Katakana;
    case QChar::Script_Han:
        return Kind::Han;
    default:
        break;
    }
    if ((u >= 0x3000 && u <= 0x303f) || (u >= 0xff00 && u <= 0xffef))
        return Kind::OtherCjk;
    return Kind::Other;
}

bool is_sentence_mark(QChar c)
{
    return QStringView(u"、。，．！？!?,.;:").contains(c);
}

bool is_japanese(Kind k)
{
    return k != Kind::Other && k != Kind::Open && k != Kind::Close;
}

bool is_particle(QChar c)
{
    return QStringView(u"はがをにでとのもへやかねよば").contains(c);
}

// Between two characters with no space, at a place the boundary finder allows a break.
bool phrase_break(QStringView text, qsizetype at)
{
    const Kind before = kind_of(text[at - 1]), after = kind_of(text[at]);
    if (after == Kind::Open)
        return true;
    if (before == Kind::Close) // a particle after a closing bracket keeps to it: 「開く」を
        return after != Kind::Hiragana || is_sentence_mark(text[at - 1]);
    if (!is_japanese(before) && !is_japanese(after))
        return true; // Latin text breaks wherever the finder says (after a hyphen, a slash)
    if (before != Kind::Hiragana || after == Kind::Hiragana)
        return false; // inside a kanji or katakana word, or before its okurigana and particles
    const bool run_of_two = at >= 2 && kind_of(text[at - 2]) == Kind::Hiragana;
    return run_of_two || is_particle(text[at - 1]);
}

struct Token
{
    QStringView text;
    bool number() const
    {
        const auto has = [this](auto test) { return std::any_of(text.begin(), text.end(), test); };
        return has([](QChar c) { return c.isDigit(); }) && !has([](QChar c) { return c.isLetter(); });
    }
    bool ends_list_item() const
    {
        return !text.isEmpty() && QStringView(u",;:、，；：·•—–").contains(text.back());
    }
    bool counter_or_unit() const
    {
        static const QStringView units[] = { u"nm", u"%", u"ms", u"s", u"MB", u"GB", u"kB", u"px" };
        if (text.isEmpty())
            return false;
        const Kind first = kind_of(text.front());
        return first == Kind::Han || first == Kind::Hiragana || first == Kind::Katakana
            || text.front() == u'%' || std::find(std::begin(units), std::end(units), text) != std::end(units);
    }
};

// At a break after spaces: the words on either side of the spaces.
bool space_break(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    qsizetype gap = at;
    while (gap > 0 && text[gap - 1].isSpace())
        --gap;
    qsizetype start = gap;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    const Token before { text.mid(start, gap - start) }, after { text.mid(at, end - at) };
    if (kind_of(text[at]) == Kind::Hiragana)
        return false;
    if (after.number() && !before.ends_list_item() && !before.text.isEmpty())
        return false;
    if (before.number() && after.counter_or_unit())
        return false;
    return true;
}

std::vector<qsizetype> boundaries(QTextBoundaryFinder::BoundaryType type, QStringView text)
{
    std::vector<qsizetype> found;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary())
        found.push_back(at);
    return found;
}

} // namespace

LineBreaks line_breaks(QStringView paragraph, QChar item_separator)
{
    LineBreaks breaks;
    breaks.lines = boundaries(QTextBoundaryFinder::Line, paragraph);
    breaks.graphemes = boundaries(QTextBoundaryFinder::Grapheme, paragraph);
    const std::vector<qsizetype> words = boundaries(QTextBoundaryFinder::Word, paragraph);
    for (const qsizetype at : breaks.lines) {
        const bool after_space = paragraph[at - 1].isSpace();
        bool allowed = false;
        if (!item_separator.isNull()) {
            qsizetype last = at;
            while (last > 0 && paragraph[last - 1].isSpace())
                --last;
            allowed = after_space && last > 0 && paragraph[last - 1] == item_separator;
        } else if (after_space) {
            allowed = space_break(paragraph, at);
        } else {
            allowed = std::binary_search(words.begin(), words.end(), at)
                && phrase_break(paragraph, at);
        }
        if (allowed)
            breaks.words.push_back(at);
    }
    return breaks;
}

} // namespace norvessa
