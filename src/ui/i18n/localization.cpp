/*
 * Chooses between Japanese and English text and fills {name} templates. demo_format takes its text
 * from demo_text, falls back to the caller's English when that is empty, and passes it to
 * fill_placeholders, which needs no language and also serves the message catalogue. Nothing here
 * keeps state between calls.
 */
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
            // Just the brace is copied and the scan resumes right after it, so a known field
            // inside an unknown one is still found: with name = B, "a {x {name}" gives "a {x B".
            result += u'{';
            pos = open + 1;
        }
    }
    result += QStringView(text).mid(pos);
    return result;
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
