#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace norvessa {

// The one byte guard every part of a workbook is read within, whichever reader streams it: a
// tag (or document type), from its '<' to its '>', of at most `tag_bytes`; a run of text, or
// the inside of a comment, CDATA section or processing instruction (its delimiters not
// counted), of at most `text_bytes`. The XML reader buffers each such token whole, and checks
// a tag's attributes for repeats in quadratic time, so a part is refused while the token is
// still only bytes.
enum class XmlOverrun { None, Tag, Text };

// For a part fed in chunks to a general XML reader: follows every byte.
class XmlTokenGuard
{
public:
    using Overrun = XmlOverrun;

    XmlTokenGuard(std::int64_t tag_bytes, std::int64_t text_bytes)
        : tag_bytes_(tag_bytes)
        , text_bytes_(text_bytes)
    { }
    // Which bound these bytes, following the ones seen so far, pass (the first passed).
    Overrun scan(const char *p, std::int64_t n);

private:
    enum class State { Text, Open, Bang, Tag, Comment, CData, Instruction };

    std::int64_t tag_bytes_;
    std::int64_t text_bytes_;
    State state_ = State::Text;
    std::int64_t length_ = 0; // bytes of the current token so far (of its inside, for a comment)
    char quote_ = 0; // the quote of the attribute value a tag is in, or 0
    int matched_ = 0; // characters of "<!--" / "<![CDATA[" or of an end marker seen so far
};

// For the scanners that find whole items in a buffer: where the item at p ends in [p, e)
// (its last byte), or nullptr when it runs past e; `overrun` tells when what lies in the
// buffer already passes the bound, ended or not.
struct XmlItemEnd
{
    const char *last = nullptr;
    XmlOverrun overrun = XmlOverrun::None;
};
// A start or end tag: '>' ends it unless it stands in a quoted attribute value.
XmlItemEnd find_xml_tag_end(const char *p, const char *e, std::int64_t tag_bytes);
// Markup that opens with `open_bytes` bytes and ends with `marker` ("-->", "]]>", "?>").
XmlItemEnd find_xml_marked_end(const char *p, const char *e, size_t open_bytes,
    std::string_view marker, std::int64_t text_bytes);

// The text of workbook XML as the scanners of the large parts (worksheets, shared strings)
// collect it, in UTF-8.

// Appends raw XML text, with its line ends normalised to LF as every XML parser does.
void append_raw_xml_text(std::string &out, const char *p, const char *e);

enum class XmlTextFault { None, MalformedReference, InvalidReference, UndeclaredEntity };

// Appends XML character data with its character and entity references resolved. Without a
// document type only the five predefined entities exist. On a broken reference, says which
// (an undeclared entity's name in `entity`) and appends no further.
XmlTextFault append_xml_text(std::string &out, const char *p, const char *e, QString &entity);

// Whether these bytes are characters as XML allows them: well-formed UTF-8 (no overlong
// forms, surrogates or code points past U+10FFFF), and no control character but tab, line
// feed and carriage return. An XML reader requires both of a whole part.
enum class XmlBytes { Valid, NotUtf8, NotXmlCharacter };
XmlBytes check_xml_bytes(const char *p, const char *e);
// True when every byte is printable ASCII or white space and none is '&': text that holds
// nothing to check, whatever comes before or after it.
bool plain_xml_text(const char *p, const char *e);

// The name without its namespace prefix.
inline std::string_view xml_local_name(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace norvessa
