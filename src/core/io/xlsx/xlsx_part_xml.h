#pragma once

#include "io/xlsx/xlsx_reader.h"
#include "io/xlsx/xlsx_xml_text.h"
#include "io/xlsx/zip_archive.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <memory>

namespace norvessa {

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
[[noreturn]] void refuse_xml_token(
    const QString &part, XmlTokenGuard::Overrun what, const XlsxLimits &limits);

// What a part holds when its bytes are not XML characters, as its damage is told.
QString xml_bytes_reason(XmlBytes fault);

// "true"/"1" as XML Schema booleans write them.
bool xml_true(QStringView value);

// The value of the attribute with this local name, in no namespace.
QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name);

} // namespace norvessa
