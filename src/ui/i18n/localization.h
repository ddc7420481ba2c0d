#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace norvessa {

inline const QStringList SUPPORTED_DEMO_LANGUAGES
    = { QStringLiteral("English"), QStringLiteral("Japanese") };

// Named values for a template's {placeholders}, in any order.
using FormatValues = std::vector<std::pair<QString, QString>>;

// The catalogue's Japanese text when the language is "Japanese" and the key is known;
// otherwise the empty text. Any other language counts as English.
QString demo_text(const QString &key, const QString &language);

// demo_text, or the English source where that is empty, with each {name} replaced by its
// value. Values are inserted as they are: braces inside a value are never read again.
QString demo_format(const QString &key, const QString &language, const QString &english,
    const FormatValues &values);

// The marks between the pieces of a composed text in a language: between the items of a list
// (", " / "、"), between the parts of one item ("; " / "、") and between sentences (" " / none,
// since a Japanese sentence ends in "。" and takes no space after it). Tabulated texts keep
// their own marks.
struct CompositionMarks
{
    QString list;
    QString parts;
    QString sentences;
};
CompositionMarks composition_marks(const QString &language);

// Replaces every {name} of the template that has a value; unknown placeholders stay.
QString fill_placeholders(const QString &text, const FormatValues &values);

} // namespace norvessa
