#pragma once

#include "io/xlsx/zip_archive.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <memory>

namespace norvessa {

// Streams one workbook part through QXmlStreamReader, feeding it the inflated bytes in
// chunks. A part with a document type declaration is refused before anything in it is
// used, so no entity (internal or external) is ever expanded.
class XlsxPartXml
{
public:
    XlsxPartXml(const ZipArchive &archive, std::uint64_t index, std::int64_t limit);

    // The next token; EndDocument once the part has ended. Throws Error on malformed XML.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader &xml() { return xml_; }
    const QString &part_name() const { return name_; }

private:
    [[noreturn]] void fail(const QString &what) const;

    QString name_;
    ZipArchive::Reader reader_;
    QXmlStreamReader xml_;
    QByteArray chunk_;
    bool exhausted_ = false;
    bool seen_root_ = false;
    int depth_ = 0;
};

// "true"/"1" as XML Schema booleans write them.
bool xml_true(QStringView value);

// The value of the attribute with this local name, in no namespace.
QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name);

} // namespace norvessa
