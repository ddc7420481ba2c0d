/*
 * Reads one XML part of a workbook as a stream of tokens, within limits on size, depth and element
 * count. next() pulls chunks from the archive entry, has the guard scan each one and only then
 * gives it to the XML parser, so the part is not read into memory whole first. Depth, element
 * count and the end-of-data flag carry over between calls. The refuse functions and fail() throw,
 * so next() returns only tokens that passed the checks.
 */
#include "io/xlsx/xlsx_part_xml.h"

#include "util/error.h"
#include "util/number_format.h"
#include "util/quoted_literal.h"

#include <cstring>

namespace norvessa {

namespace {
constexpr qsizetype CHUNK_BYTES = 256 * 1024;
} // namespace

void refuse_xml_depth(const QString &part, int limit)
{
    throw Error(QStringLiteral("The workbook part %1 nests its XML elements more than %L2 "
                               "levels deep, more than Norvessa reads.")
                    .arg(message_excerpt(part))
                    .arg(limit));
}

void refuse_xml_elements(const QString &part, std::int64_t limit)
{
    throw Error(QStringLiteral("The workbook part %1 holds more than %L2 XML elements, more "
                               "than Norvessa reads from one part.")
                    .arg(message_excerpt(part))
                    .arg(limit));
}

// Call it only for a real overrun: any value other than Tag is reported as a run of text.
void refuse_xml_token(const QString &part, XmlTokenGuard::Overrun what, const XlsxLimits &limits)
{
    if (what == XmlTokenGuard::Overrun::Tag)
        throw Error(QStringLiteral("The workbook part %1 holds an XML tag longer than %L2 "
                                   "bytes, more than Norvessa reads.")
                        .arg(message_excerpt(part))
                        .arg(limits.xml_tag_bytes));
    throw Error(QStringLiteral("The workbook part %1 holds a run of text longer than %2, more "
                               "than Norvessa reads in one piece.")
                    .arg(message_excerpt(part), describe_byte_count(limits.xml_text_bytes)));
}

XlsxPartXml::XlsxPartXml(const ZipArchive &archive, std::uint64_t index, std::int64_t byte_limit,
    std::int64_t element_limit, const XlsxLimits &limits)
    : name_(archive.entry_name(index))
    , reader_(archive, index, byte_limit)
    , guard_(limits.xml_tag_bytes, limits.xml_text_bytes)
    , element_limit_(element_limit)
    , depth_limit_(limits.xml_depth)
    , limits_(limits)
{
    // Splits prefixes from local names, which plain_attribute() relies on when it compares the two
    // separately.
    xml_.setNamespaceProcessing(true);
    chunk_.resize(CHUNK_BYTES);
}

QString XlsxPartXml::quoted_name() const
{
    return message_excerpt(name_);
}

void XlsxPartXml::fail(const QString &what) const
{
    throw Error(
        QStringLiteral("The workbook is damaged: its part %1 %2.").arg(quoted_name(), what));
}

QXmlStreamReader::TokenType XlsxPartXml::next()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        // Tested before the token is returned, so no caller gets to handle a document type.
        if (token == QXmlStreamReader::DTD || !xml_.entityDeclarations().isEmpty())
            throw Error(QStringLiteral("The workbook part %1 declares a document type, which "
                                       "XLSX files never need; Norvessa refuses it for safety.")
                            .arg(quoted_name()));
        if (token == QXmlStreamReader::StartElement) {
            // Counted before the comparison, so a part nested exactly to the limit still passes.
            if (++depth_ > depth_limit_)
                refuse_xml_depth(name_, depth_limit_);
            if (++elements_ > element_limit_)
                refuse_xml_elements(name_, element_limit_);
            seen_root_ = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth_;
        }
        if (token != QXmlStreamReader::Invalid)
            return token;
        // A premature end only means that the parser needs more data; any other error is final.
        // The parser's closing full stop is cut because the sentence goes on with the line number.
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
        // No bytes means the entry has ended. The loop runs once more so that the parser's state
        // decides between a complete and a truncated part.
        if (got == 0) {
            exhausted_ = true;
            continue;
        }
        if (const auto overrun = guard_.scan(chunk_.constData(), got);
            overrun != XmlTokenGuard::Overrun::None)
            refuse_xml_token(name_, overrun, limits_);
        // The bytes are copied into a new array, so chunk_ can be filled again on the next read.
        xml_.addData(QByteArray(chunk_.constData(), got));
    }
}

QString xml_bytes_reason(XmlBytes fault)
{
    return fault == XmlBytes::NotUtf8
        ? QStringLiteral("is not well-formed XML (bytes that are not UTF-8)")
        : QStringLiteral("is not well-formed XML (a control character)");
}

// The comparison is exact: "TRUE", "0" and an absent attribute all give false.
bool xml_true(QStringView value)
{
    return value == u"1" || value == u"true";
}

// An attribute with a namespace does not match, so asking for "id" passes over "r:id". The result
// is a null view when nothing matches, and otherwise points into the attributes, which must
// outlive it.
QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name && a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

} // namespace norvessa
