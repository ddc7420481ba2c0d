#include "io/xlsx/xlsx_part_xml.h"

#include "util/error.h"

namespace norvessa {

namespace {
constexpr qsizetype CHUNK_BYTES = 256 * 1024;
}

XlsxPartXml::XlsxPartXml(const ZipArchive &archive, std::uint64_t index, std::int64_t limit)
    : name_(archive.entry_name(index))
    , reader_(archive, index, limit)
{
    xml_.setNamespaceProcessing(true);
    chunk_.resize(CHUNK_BYTES);
}

void XlsxPartXml::fail(const QString &what) const
{
    throw Error(QStringLiteral("The workbook is damaged: its part %1 %2.").arg(name_, what));
}

QXmlStreamReader::TokenType XlsxPartXml::next()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD || !xml_.entityDeclarations().isEmpty())
            throw Error(QStringLiteral("The workbook part %1 declares a document type, which "
                                       "XLSX files never need; Norvessa refuses it for safety.")
                            .arg(name_));
        if (token == QXmlStreamReader::StartElement) {
            ++depth_;
            seen_root_ = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth_;
        }
        if (token != QXmlStreamReader::Invalid)
            return token;
        if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("is not well-formed XML (%1, line %2)")
                     .arg(xml_.errorString().trimmed().chopped(
                         xml_.errorString().trimmed().endsWith(u'.') ? 1 : 0))
                     .arg(xml_.lineNumber()));
        if (exhausted_) {
            // Fed incrementally, the reader cannot know that the data has ended.
            if (seen_root_ && depth_ == 0)
                return QXmlStreamReader::EndDocument;
            fail(seen_root_ ? QStringLiteral("ends before its XML is complete")
                            : QStringLiteral("holds no XML element"));
        }
        const std::int64_t got = reader_.read(chunk_.data(), chunk_.size());
        if (got == 0)
            exhausted_ = true;
        else
            xml_.addData(QByteArray(chunk_.constData(), got));
    }
}

bool xml_true(QStringView value)
{
    return value == u"1" || value == u"true";
}

QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name && a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

} // namespace norvessa
