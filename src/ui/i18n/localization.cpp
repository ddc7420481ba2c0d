#include "i18n/localization.h"

#include "i18n/catalogue.h"

#include <algorithm>

namespace norvessa {

QString demo_text(const QString &key, const QString &language)
{
    if (language != u"Japanese")
        return {};
    return japanese_catalogue().value(key);
}

QString fill_placeholders(const QString &text, const FormatValues &values)
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'{', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        result += QStringView(text).mid(pos, open - pos);
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        const auto found = std::find_if(
            values.begin(), values.end(), [&](const auto &entry) { return entry.first == name; });
        if (found != values.end()) {
            result += found->second;
            pos = close + 1;
        } else {
            result += u'{';
            pos = open + 1;
        }
    }
    result += QStringView(text).mid(pos);
    return result;
}

QString keep_paragraph_ends_together(const QString &text)
{
    constexpr qsizetype TAIL = 4;
    const auto joinable = [](QChar c) {
        // Kana, kanji and the Japanese punctuation and full-width forms.
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef);
    };
    QString out;
    out.reserve(text.size() + 8);
    for (const QString &paragraph : text.split(u'\n')) {
        qsizetype start = paragraph.size();
        while (start > 0 && paragraph.size() - start < TAIL && joinable(paragraph[start - 1]))
            --start;
        if (paragraph.size() - start < 2) {
            out += paragraph;
        } else {
            out += QStringView(paragraph).first(start + 1);
            for (qsizetype i = start + 1; i < paragraph.size(); ++i) {
                out += QChar(0x2060);
                out += paragraph[i];
            }
        }
        out += u'\n';
    }
    out.chop(1);
    return out;
}

QString keep_list_items_whole(const QString &text)
{
    QStringList items = text.split(u'\u00b7');
    for (QString &item : items) {
        qsizetype first = 0, end = item.size();
        while (first < end && item[first].isSpace())
            ++first;
        while (end > first && item[end - 1].isSpace())
            --end;
        QString joined = item.first(first);
        for (qsizetype i = first; i < end; ++i) {
            const QChar c = item[i];
            if (i > first && !c.isSpace() && !item[i - 1].isSpace())
                joined += QChar(0x2060);
            joined += c.isSpace() ? QChar(0x00a0) : c;
        }
        joined += QStringView(item).mid(end);
        item = joined;
    }
    return items.join(u'\u00b7');
}

QString demo_format(
    const QString &key, const QString &language, const QString &english, const FormatValues &values)
{
    const QString translated = demo_text(key, language);
    return fill_placeholders(translated.isEmpty() ? english : translated, values);
}

CompositionMarks composition_marks(const QString &language)
{
    if (language == u"Japanese")
        return { QStringLiteral("\u3001"), QStringLiteral("\u3001"), QString() };
    return { QStringLiteral(", "), QStringLiteral("; "), QStringLiteral(" ") };
}

} // namespace norvessa
