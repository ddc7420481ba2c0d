/*
 * Turns raw XML character data into UTF-8 text appended to a caller's string. append_xml_text cuts
 * the input at each '&', passes the stretches between references to append_raw_xml_text for
 * line-end folding, and resolves the references itself. Output is appended as the scan goes, so
 * after a fault the string still holds the text that came before the bad reference.
 */
#include "io/xlsx/xlsx_xml_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace norvessa {

namespace {

// Expects a code point the caller has already checked. U+00E9 takes the two-byte branch and gives
// C3 A9.
void append_utf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

void append_raw_xml_text(std::string &out, const char *p, const char *e)
{
    // Text without a CR is copied in one piece; the byte loop is needed only when there is one.
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(e - p)));
    if (cr == nullptr) {
        out.append(p, e);
        return;
    }
    for (; p < e; ++p) {
        // "a\r\nb" gives "a\nb" because the CR is dropped and the LF copied next. A CR at the end
        // of the range counts as a lone one, so a caller must not split a CR LF pair between two
        // calls.
        if (*p != '\r')
            out += *p;
        else if (p + 1 == e || p[1] != '\n')
            out += '\n';
    }
}

XmlTextFault append_xml_text(std::string &out, const char *p, const char *e, QString &entity)
{
    while (p < e) {
        const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(e - p)));
        if (amp == nullptr) {
            append_raw_xml_text(out, p, e);
            return XmlTextFault::None;
        }
        append_raw_xml_text(out, p, amp);
        // The 12 bytes include '&' and ';', which leaves at most 10 for the name or number, enough
        // for "#x0010FFFF".
        const char *semi = static_cast<const char *>(
            std::memchr(amp, ';', size_t(std::min<std::ptrdiff_t>(e - amp, 12))));
        if (semi == nullptr)
            return XmlTextFault::MalformedReference;
        const std::string_view ref(amp + 1, size_t(semi - amp - 1));
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, error]
                = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // These are the characters XML 1.0 permits, so NUL, surrogates, U+FFFE and U+FFFF are
            // refused.
            const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
                || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            // The end check refuses trailing characters, as in "&#12a;".
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()
                || !allowed)
                return XmlTextFault::InvalidReference;
            // A CR written as a reference bypasses the line-end folding and stays a CR.
            append_utf8(out, cp);
        } else {
            // Without a document type nothing else can be declared.
            entity = QString::fromUtf8(ref.data(), qsizetype(ref.size()));
            return XmlTextFault::UndeclaredEntity;
        }
        p = semi + 1;
    }
    return XmlTextFault::None;
}

} // namespace norvessa
