/*
 * Streams one workbook part through Qt's XML reader in chunks, under limits on nesting, element
 * count and token length. XlsxPartXml::next() asks the reader for a token and, when it runs out of
 * data, reads another chunk, has XmlTokenGuard scan it and only then hands it over. The guard
 * keeps its state between chunks, so a tag or text split across them is still measured whole.
 * Every limit passed or fault found ends in an Error that names the part.
 */
#include "io/xlsx/xlsx_part_xml.h"

#include "util/error.h"
#include "util/quoted_literal.h"

#include <cstring>

namespace norvessa {

namespace {
constexpr qsizetype CHUNK_BYTES = 256 * 1024;
constexpr char COMMENT_OPEN[] = "<!--";
constexpr char CDATA_OPEN[] = "<![CDATA[";
} // namespace

// A small state machine that follows just enough XML syntax to know where each token ends. length_
// counts the bytes of the current token, from its "<" for markup, and matched_ counts how much of
// an opening or closing mark has been seen. Both must survive from call to call, so the chunks
// have to be passed in order and without gaps.
XmlTokenGuard::Overrun XmlTokenGuard::scan(const char *p, std::int64_t n)
{
    const char *const e = p + n;
    while (p < e) {
        if (state_ == State::Text) {
            // Text is skipped in one jump to the next "<" instead of byte by byte, and the run is
            // added to what earlier chunks left in length_.
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
            length_ += (lt == nullptr ? e : lt) - p;
            if (length_ > text_bytes_)
                return Overrun::Text;
            if (lt == nullptr)
                return Overrun::None;
            p = lt + 1;
            state_ = State::Open;
            length_ = 1;
            continue;
        }
        const char c = *p++;
        ++length_;
        switch (state_) {
        // Handled above the switch, so this state does not get here.
        case State::Text:
            break;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
                // The "<!" already read is the first two characters of both openings, so matching
                // goes on at index 2.
                matched_ = 2;
                continue;
            }
            if (c == '?') {
                state_ = State::Instruction;
                matched_ = 0;
                continue;
            }
            state_ = State::Tag;
            quote_ = 0;
            // Stepping back stays inside the buffer, since the character was taken from this same
            // chunk a moment ago; the length is put back so that it is not counted twice.
            --p; // the tag's first character, read as such
            --length_;
            continue;
        case State::Bang: {
            // The length tests keep the index inside each opening: "<!--" is complete at 4
            // characters and "<![CDATA[" at 9.
            const bool comment = matched_ < 4 && COMMENT_OPEN[matched_] == c;
            const bool cdata = matched_ < 9 && CDATA_OPEN[matched_] == c;
            // Both openings share "<!", so after it only one of them can still be matching.
            if (comment || cdata) {
                ++matched_;
                if ((comment && matched_ == 4) || (cdata && matched_ == 9)) {
                    state_ = comment ? State::Comment : State::CData;
                    // Starts afresh for the closing mark, so the dashes of "<!--" do not count
                    // towards "-->".
                    matched_ = 0;
                }
                continue;
            }
            state_ = State::Tag; // a document type or some other declaration
            quote_ = 0;
            --p;
            --length_;
            continue;
        }
        case State::Tag:
            // A ">" inside a quoted value does not end the tag, as in a="x>y", and only the same
            // kind of quote closes the value.
            if (quote_ != 0) {
                if (c == quote_)
                    quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                state_ = State::Text;
                length_ = 0;
                continue;
            }
            if (length_ > tag_bytes_)
                return Overrun::Tag;
            continue;
        case State::Comment:
        case State::CData: {
            const char mark = state_ == State::Comment ? '-' : ']';
            if (c == mark) {
                // Held at 2, so extra marks before the end do no harm: "]]]>" counts 1, 2, 2 and
                // then closes at the ">".
                matched_ = matched_ < 2 ? matched_ + 1 : 2;
            } else if (c == '>' && matched_ == 2) {
                state_ = State::Text;
                length_ = 0;
                continue;
            } else {
                matched_ = 0;
            }
            if (length_ > text_bytes_)
                return Overrun::Text;
            continue;
        }
        case State::Instruction:
            if (c == '>' && matched_ == 1) {
                state_ = State::Text;
                length_ = 0;
                continue;
            }
            // Remembers only whether the last character was "?", so "?>" ends the instruction and
            // "? >" does not.
            matched_ = c == '?' ? 1 : 0;
            if (length_ > text_bytes_)
                return Overrun::Text;
            continue;
        }
    }
    return Overrun::None;
}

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

// Call it only with an overrun that was found: whatever is not Tag, None included, is reported as
// a run of text.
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
    // plain_attribute() relies on this: names come without their prefix and the namespace is
    // reported separately.
    xml_.setNamespaceProcessing(true);
    chunk_.resize(CHUNK_BYTES);
}

QString XlsxPartXml::quoted_name() const
{
    return message_excerpt(name_);
}

// `what` is the rest of a sentence whose subject is the part, such as "holds no XML element",
// without a final full stop.
void XlsxPartXml::fail(const QString &what) const
{
    throw Error(QStringLiteral("The workbook is damaged: its part %1 %2.").arg(quoted_name(), what));
}

// Loops until the reader has a whole token. Running out of data shows up as an Invalid token with
// a premature-end error, from which the reader can go on once more data is added; any other error
// is final.
QXmlStreamReader::TokenType XlsxPartXml::next()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD || !xml_.entityDeclarations().isEmpty())
            throw Error(QStringLiteral("The workbook part %1 declares a document type, which "
                                       "XLSX files never need; Norvessa refuses it for safety.")
                            .arg(quoted_name()));
        if (token == QXmlStreamReader::StartElement) {
            // Raised before the comparison, so with a limit of 3 the third level is accepted and
            // the fourth refused. Depth falls again at end tags, while the element count covers
            // the whole part.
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
        if (got == 0) {
            // The reader is asked once more before the end is judged by the test above.
            exhausted_ = true;
            continue;
        }
        // Scanned before the reader gets it, so the chunk in which a token passes its limit is
        // never added to the reader's buffer.
        if (const auto overrun = guard_.scan(chunk_.constData(), got);
            overrun != XmlTokenGuard::Overrun::None)
            refuse_xml_token(name_, overrun, limits_);
        // The bytes are copied, because chunk_ is overwritten by the next read.
        xml_.addData(QByteArray(chunk_.constData(), got));
    }
}

// The match is exact: "TRUE", an empty value and a missing attribute all count as false.
bool xml_true(QStringView value)
{
    return value == u"1" || value == u"true";
}

// The namespace test matters because the name is compared without its prefix: "r:id" would
// otherwise be taken for "id". A missing attribute gives a null view; a found one points into
// `attributes`, which must outlive it.
QStringView plain_attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name && a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

} // namespace norvessa
