/*
 * Scans, checks and decodes the raw bytes of XML without building a tree. XmlTokenGuard follows a
 * stream block by block and stops at a token longer than its bounds, while the two find functions
 * locate the end of one item in a buffer and apply a bound of the same kind. The remaining
 * functions check bytes for UTF-8 and XML characters and append text with line endings and
 * references resolved. Appending does not validate the bytes it copies, so that check is a
 * separate step.
 */
#include "io/xlsx/xlsx_xml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace norvessa {

namespace {

// Expects a valid code point; the only caller has already ruled out surrogates and values above
// 0x10FFFF. U+20AC takes the three-byte branch and becomes E2 82 AC.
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

constexpr char COMMENT_OPEN[] = "<!--";
constexpr char CDATA_OPEN[] = "<![CDATA[";

} // namespace

// State, length, quote and match count live in the object, so a token may be split at any byte
// between two calls. The blocks must come in order and without gaps. An overrun returns at once
// and leaves the rest of the block unread.
XmlTokenGuard::Overrun XmlTokenGuard::scan(const char *p, std::int64_t n)
{
    const char *const e = p + n;
    while (p < e) {
        switch (state_) {
        case State::Text: {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
            // Text is measured in one jump to the next '<', and a run that goes on in the next
            // block keeps adding to the same length.
            length_ += (lt == nullptr ? e : lt) - p;
            if (length_ > text_bytes_)
                return Overrun::Text;
            if (lt == nullptr)
                return Overrun::None;
            p = lt + 1;
            state_ = State::Open;
            // The '<' counts towards the tag's length, so "<a>" measures 3, the same as in
            // find_xml_tag_end.
            length_ = 1;
            continue;
        }
        case State::Open: {
            const char c = *p;
            if (c == '!' || c == '?') {
                ++p;
                state_ = c == '!' ? State::Bang : State::Instruction;
                length_ = c == '!' ? 2 : 0;
                matched_ = c == '!' ? 2 : 0;
            } else {
                state_ = State::Tag; // the tag's first character is read as such
                quote_ = 0;
            }
            continue;
        }
        case State::Bang: {
            const char c = *p;
            const bool comment = matched_ < 4 && COMMENT_OPEN[matched_] == c;
            const bool cdata = matched_ < 9 && CDATA_OPEN[matched_] == c;
            // Both openings share "<!", so after it only one of them can still be matching.
            if (comment || cdata) {
                ++p;
                ++length_;
                ++matched_;
                if ((comment && matched_ == 4) || (cdata && matched_ == 9)) {
                    state_ = comment ? State::Comment : State::CData;
                    matched_ = 0;
                    length_ = 0;
                }
            } else {
                // The character is not consumed but read again as part of the tag, and length_
                // keeps what has been counted so far.
                state_ = State::Tag; // a document type or some other declaration
                quote_ = 0;
            }
            continue;
        }
        case State::Tag: {
            const char c = *p++;
            ++length_;
            // Inside quotes a '>' is ordinary data, and only the same kind of quote ends the
            // value.
            if (quote_ != 0) {
                if (c == quote_)
                    quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                if (length_ > tag_bytes_)
                    return Overrun::Tag;
                state_ = State::Text;
                length_ = 0;
                continue;
            }
            if (length_ > tag_bytes_)
                return Overrun::Tag;
            continue;
        }
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            // length_ counts the inside and the characters of the end marker matched so far;
            // only the inside is held to the bound.
            const char c = *p++;
            const char mark = state_ == State::Comment ? '-' : state_ == State::CData ? ']' : '?';
            const int marks = state_ == State::Instruction ? 1 : 2;
            if (c == '>' && matched_ == marks) {
                state_ = State::Text;
                length_ = 0;
                continue;
            }
            ++length_;
            // The count stops at the marker's length, so a comment ending in "--->" still closes:
            // the third dash leaves it at 2 and the first dash becomes part of the inside. Any
            // other character resets it.
            matched_ = c == mark ? std::min(matched_ + 1, marks) : 0;
            if (length_ - matched_ > text_bytes_)
                return Overrun::Text;
            continue;
        }
        }
    }
    return Overrun::None;
}

// p points at the '<'. The result points at the closing '>', or is null when the buffer ends
// first; an overrun can be reported in either case.
XmlItemEnd find_xml_tag_end(const char *p, const char *e, std::int64_t tag_bytes)
{
    const char *q = p + 1;
    while (q < e) {
        const char c = *q;
        if (c == '>') {
            if (q - p + 1 > tag_bytes)
                return { q, XmlOverrun::Tag };
            return { q, XmlOverrun::None };
        }
        if (c == '"' || c == '\'') {
            // Jumps over a quoted value, so a '>' in it does not end the tag. A quote still open
            // at the end of the buffer means the tag is incomplete.
            const char *quote = static_cast<const char *>(std::memchr(q + 1, c, size_t(e - q - 1)));
            if (quote == nullptr)
                break;
            q = quote;
        }
        ++q;
    }
    // A tag without its '>' needs at least one more byte, so with a bound of 10, ten bytes are
    // already too many.
    return { nullptr, e - p >= tag_bytes ? XmlOverrun::Tag : XmlOverrun::None };
}

// The result points at the marker's last byte: for "<!--ab-->" with 4 opening bytes the marker is
// found at 2 and the pointer is p + 8. Only the inside, here 2 bytes, is held to the bound.
XmlItemEnd find_xml_marked_end(const char *p, const char *e, size_t open_bytes,
    std::string_view marker, std::int64_t text_bytes)
{
    const char *const inside = p + open_bytes;
    const std::string_view rest(inside, size_t(std::max<std::ptrdiff_t>(e - inside, 0)));
    const size_t at = rest.find(marker);
    if (at != std::string_view::npos)
        return { inside + at + marker.size() - 1,
            std::int64_t(at) > text_bytes ? XmlOverrun::Text : XmlOverrun::None };
    // The end of the buffer may hold the start of the marker.
    const std::int64_t inside_at_least
        = std::int64_t(rest.size()) - std::int64_t(marker.size()) + 1;
    return { nullptr, inside_at_least > text_bytes ? XmlOverrun::Text : XmlOverrun::None };
}

// The range must not end inside a character, because a cut sequence is reported as NotUtf8. The
// first offending byte or character decides the result.
XmlBytes check_xml_bytes(const char *p, const char *e)
{
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    const auto *end = reinterpret_cast<const unsigned char *>(e);
    while (s < end) {
        const unsigned char c = *s;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return XmlBytes::NotXmlCharacter;
            ++s;
            continue;
        }
        int follow = 0;
        char32_t cp = 0;
        // Starting at C2 leaves out C0 and C1, which could only begin overlong forms, so two-byte
        // sequences need no range check later.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return XmlBytes::NotUtf8;
        }
        if (end - s <= follow)
            return XmlBytes::NotUtf8;
        for (int i = 1; i <= follow; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return XmlBytes::NotUtf8;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past Unicode's end: E0 80 80 decodes to 0
        // and ED A0 80 to 0xD800, and both fail.
        if ((follow == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return XmlBytes::NotUtf8;
        if (cp == 0xFFFE || cp == 0xFFFF)
            return XmlBytes::NotXmlCharacter;
        s += follow + 1;
    }
    return XmlBytes::Valid;
}

// True when the range is printable ASCII, tab or line ends without '&'. A CR passes, so line
// endings may still need folding. An empty range is plain.
bool plain_xml_text(const char *p, const char *e)
{
    bool plain = true;
    for (; p < e; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        plain &= (c >= 0x20 && c < 0x7F && c != '&') || c == '\t' || c == '\n' || c == '\r';
    }
    return plain;
}

// Folds CR LF and a lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". A CR at the very end counts
// as alone; a range cut between CR and LF would therefore yield two line feeds.
void append_raw_xml_text(std::string &out, const char *p, const char *e)
{
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(e - p)));
    if (cr == nullptr) {
        out.append(p, e);
        return;
    }
    for (; p < e; ++p) {
        if (*p != '\r')
            out += *p;
        else if (p + 1 == e || p[1] != '\n')
            out += '\n';
    }
}

// On a fault, out keeps the text appended before the bad reference. entity is set only for
// UndeclaredEntity.
XmlTextFault append_xml_text(std::string &out, const char *p, const char *e, QString &entity)
{
    while (p < e) {
        const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(e - p)));
        if (amp == nullptr) {
            append_raw_xml_text(out, p, e);
            return XmlTextFault::None;
        }
        append_raw_xml_text(out, p, amp);
        if (e - amp >= 2 && amp[1] == '#') {
            // A character reference may carry any number of leading zeros.
            const bool hex = e - amp >= 3 && amp[2] == 'x';
            const char *const digits = amp + (hex ? 3 : 2);
            const char *q = digits;
            std::uint32_t cp = 0;
            for (; q < e; ++q) {
                const char c = *q;
                int v = -1;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                if (v < 0)
                    break;
                // Capping at 0x110000, one past the last code point, keeps a long run of digits
                // from overflowing and wrapping round to a valid value.
                cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + std::uint32_t(v), 0x110000);
            }
            if (q == e)
                return XmlTextFault::MalformedReference;
            const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
                || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
            // "&#;" has no digits and "&#0;" names a forbidden character; both are invalid.
            // "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
            if (q == digits || *q != ';' || !allowed)
                return XmlTextFault::InvalidReference;
            // Appended directly, so a CR written as "&#13;" survives instead of being folded into
            // LF.
            append_utf8(out, cp);
            p = q + 1;
            continue;
        }
        // The search covers 12 bytes from the '&', enough for names of up to 10 characters. A
        // semicolon further away makes the reference malformed, not undeclared.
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
        else {
            // Without a document type nothing else can be declared.
            entity = QString::fromUtf8(ref.data(), qsizetype(ref.size()));
            return XmlTextFault::UndeclaredEntity;
        }
        p = semi + 1;
    }
    return XmlTextFault::None;
}

} // namespace norvessa
