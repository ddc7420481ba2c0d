/*
 * Prepares text for messages, either quoted with escapes or shortened. quoted_literal picks its
 * quote first, because that choice decides which quote needs a backslash, and then walks the
 * UTF-16 text by code point through a chain of cases. The named escapes come before the general
 * control range, which would otherwise turn a tab into \x09. message_excerpt works alone and
 * escapes nothing.
 */
#include "util/quoted_literal.h"

#include <QChar>

namespace norvessa {

namespace {

// Printable as Python judges it: everything but controls, format characters, surrogates,
// private use, unassigned code points and separators other than the ASCII space.
bool is_printable(char32_t code)
{
    if (code == U' ')
        return true;
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Pads with leading zeros to the fixed width of the escape: code 7 with two digits gives 07.
void append_hex(QString &out, char32_t code, int digits)
{
    out += QString::number(static_cast<uint>(code), 16).rightJustified(digits, u'0');
}

} // namespace

QString quoted_literal(QStringView text)
{
    const bool has_single = text.contains(u'\'');
    const bool has_double = text.contains(u'"');
    // Text with both kinds of quote takes single quotes, and its inner single quotes are then
    // escaped.
    const QChar quote = (has_single && !has_double) ? u'"' : u'\'';

    QString out;
    out.reserve(text.size() + 2);
    out += quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (code == U'\\' || code == quote.unicode()) {
            out += u'\\';
            out += QChar(static_cast<char16_t>(code));
        } else if (code == U'\t') {
            out += QStringLiteral("\\t");
        } else if (code == U'\n') {
            out += QStringLiteral("\\n");
        } else if (code == U'\r') {
            out += QStringLiteral("\\r");
        } else if (code < 0x20 || code == 0x7F) {
            out += QStringLiteral("\\x");
            append_hex(out, code, 2);
        } else if (code < 0x7F) {
            out += QChar(static_cast<char16_t>(code));
        } else if (!is_printable(code)) {
            if (code <= 0xFF) {
                out += QStringLiteral("\\x");
                append_hex(out, code, 2);
            } else if (code <= 0xFFFF) {
                out += QStringLiteral("\\u");
                append_hex(out, code, 4);
            } else {
                out += QStringLiteral("\\U");
                append_hex(out, code, 8);
            }
        } else {
            out += QStringView(QChar::fromUcs4(code));
        }
    }
    out += quote;
    return out;
}

QString message_excerpt(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.toString();
    // With limit 80 and a high surrogate at index 79, the cut moves to 79.
    qsizetype cut = limit;
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(0x2026);
}

} // namespace norvessa
