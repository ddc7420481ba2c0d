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
    if (!is_japanese(before) && !is_japanese(after)) {
        // Latin text breaks wherever the finder says (after a hyphen, a slash), but a range of
        // numbers ("1100–1300") stays whole.
        const bool range = at >= 2 && text[at].isDigit() && text[at - 2].isDigit()
            && QStringView(u"-–—").contains(text[at - 1]);
        // nor does an option of a command ("--intervals")
        qsizetype word = at;
        while (word > 0 && text[word - 1] == u'-')
            --word;
        const bool option = word < at && (word == 0 || text[word - 1].isSpace());
        return !range && !option;
    }
    if (before != Kind::Hiragana || after == Kind::Hiragana)
        return false; // inside a kanji or katakana word, or before its okurigana and particles
    const bool run_of_two = at >= 2 && kind_of(text[at - 2]) == Kind::Hiragana;
    return run_of_two || is_particle(text[at - 1]);
}

struct Token
{
    QStringView text;
    // A short number, "3", "(3)", "−12", "1、", at the start of the words after a space: a count
    // or a label's number; a longer one ("(1100–1300") is a phrase of its own.
    bool starts_with_short_number() const
    {
        if (std::find_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); })
                - text.begin()
            > 5)
            return false;
        const auto first = std::find_if(text.begin(), text.end(),
            [](QChar c) { return kind_of(c) != Kind::Open && !QStringView(u"+-−±").contains(c); });
        return first != text.end() && first->isDigit();
    }
    // "3", "(3)", "12.5" at the end of the words before a space.
    bool ends_with_number() const
    {
        const auto last = std::find_if(
            text.rbegin(), text.rend(), [](QChar c) { return kind_of(c) != Kind::Close; });
        return last != text.rend() && last->isDigit();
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
        // The unit's letters, without the punctuation after them ("nm)", "nm,").
        const QStringView letters = text.first(std::find_if(text.begin(), text.end(), [](QChar c) {
            return !c.isLetter();
        }) - text.begin());
        return first == Kind::Han || first == Kind::Hiragana || first == Kind::Katakana
            || text.front() == u'%'
            || std::find(std::begin(units), std::end(units), letters) != std::end(units);
    }
    // "−" in "(値 − 平均)": it keeps to what it works on.
    bool operator_sign() const
    {
        return text.size() == 1 && QStringView(u"+-−±×÷=/–").contains(text.front());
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
    // (after a particle, "から 1601 nm", a number starts a phrase of its own)
    if (after.starts_with_short_number() && !before.text.isEmpty() && !before.ends_list_item()
        && kind_of(before.text.back()) != Kind::Hiragana)
        return false;
    if (before.ends_with_number() && after.counter_or_unit())
        return false;
    return !before.operator_sign();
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
    // The finder reads "1364, 1372, 1382" as one number; a space between words is a break
    // opportunity unless closing or joining punctuation follows it.
    for (qsizetype at = 1; at < paragraph.size(); ++at)
        if (paragraph[at - 1].isSpace() && !paragraph[at].isSpace()
            && kind_of(paragraph[at]) != Kind::Close
            && !QStringView(u",.;:!?/").contains(paragraph[at]))
            breaks.lines.push_back(at);
    // A file name or path too long for its line breaks after its separators first.
    for (qsizetype at = 1; at < paragraph.size(); ++at)
        if (QStringView(u"_/\\").contains(paragraph[at - 1]) && !paragraph[at].isSpace())
            breaks.lines.push_back(at);
    std::sort(breaks.lines.begin(), breaks.lines.end());
    breaks.lines.erase(std::unique(breaks.lines.begin(), breaks.lines.end()), breaks.lines.end());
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
            allowed
                = std::binary_search(words.begin(), words.end(), at) && phrase_break(paragraph, at);
        }
        if (allowed)
            breaks.words.push_back(at);
    }
    return breaks;
}

} // namespace norvessa
