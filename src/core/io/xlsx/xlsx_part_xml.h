#pragma once

#include "io/xlsx/xlsx_reader.h"
#include "io/xlsx/zip_archive.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <memory>

namespace norvessa {

// Watches the bytes of a part before the XML reader gets them: a tag (or document type) longer
// than `tag_bytes`, or a run of text, comment, CDATA section or processing instruction longer
// than `text_bytes`, is refused while it is still only bytes. The reader buffers each such
// token whole, and its check for repeated attributes takes time with the square of their count.
class XmlTokenGuard
{
public:
    enum class Overrun { None, Tag, Text };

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
    std::int64_t length_ = 0; // bytes of the current token so far
    char quote_ = 0; // the quote of the attribute value a tag is in, or 0
    int matched_ = 0; // characters of "<!--" / "<![CDATA[" or of an end marker seen so far
};

// Streams one workbook part through QXmlStreamReader, feeding it the inflated bytes in
// chunks. A part with a document type declaration is refused before anything in it is
// used, so no entity (internal or external) is ever expanded. The part's nesting depth, its
// count of elements and the length of its tags and texts are bounded as it streams.
class XlsxPartXml
{
public:
    XlsxPartXml(const ZipArchive &archive, std::uint64_t index, std::int64_t byte_limit,
        std::int64_t element_limit, const XlsxLimits &limits);

    // The next token; EndDocument once the part has ended. Throws Error on malformed XML.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader &xml() { return xml_; }
    const QString &part_name() const { return name_; }
    // The part's name as it may stand in a message.
    QString quoted_name() const;

private:
    [[noreturn]] void fail(const QString &what) const;

    QString name_;
    ZipArchive::Reader reader_;
    QXmlStreamReader xml_;
    QByteArray chunk_;
    XmlTokenGuard guard_;
    std::int64_t element_limit_;
    int depth_limit_;
    const XlsxLimits &limits_;
    std::int64_t elements_ = 0;
    bool exhausted_ = false;
    bool seen_root_ = false;
    int depth_ = 0;
};

// The sentences that refuse a part's XML for its shape, shared by every reader of parts.
[[noreturn]] void refuse_xml_depth(const QString &part, int limit);
[[noreturn]] void refuse_xml_elements(const QString &part, std::int64_t limit);
[[noreturn]] void refuse_xml_token(const QString &part, XmlTokenGuard::Overrun what,
    const XlsxLimits &limits);

// "true"/"1" as XML Schema booleans write them.
bool xml_true(QStringView value);

// The value of the attribute with this local name, in no namespace.
QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name);

} // namespace norvessa
