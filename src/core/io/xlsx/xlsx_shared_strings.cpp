// The shared-string table can hold millions of strings, so like the worksheet it is read by a
// small scanner of its own rather than a general XML reader (which spends most of its time per
// token on bookkeeping the table does not need). It checks what a reader must: tags that
// match, no document type, references that resolve, and the bounds on nesting, elements and
// lengths, each before anything is kept.
#include "io/xlsx/xlsx_part_xml.h"
#include "io/xlsx/xlsx_values.h"
#include "io/xlsx/xlsx_workbook.h"
#include "io/xlsx/xlsx_xml_text.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/quoted_literal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvessa {

// Adds one string to the pool: its text goes at the end of text_, and starts_ gets the new end,
// which is where the next string will begin. An empty string still gets its entry, so the indexes
// of later strings hold.
void XlsxSharedStrings::append_office_utf8(std::string_view utf8)
{
    const qsizetype start = text_.size();
    bool ascii = true;
    for (const char c : utf8)
        ascii &= uchar(c) < 0x80;
    // Pure ASCII is widened byte by byte in place, without the temporary QString that the decoding
    // branch builds.
    if (ascii) {
        text_.resize(start + qsizetype(utf8.size()));
        QChar *out = text_.data() + start;
        for (size_t i = 0; i < utf8.size(); ++i)
            out[i] = QChar(char16_t(uchar(utf8[i])));
    } else {
        text_.append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
    // Escapes of the form _xHHHH_ need at least "_x", so this cheap search spares most strings the
    // unescaping. The tail just added is copied out, cut off and put back unescaped before its end
    // is recorded; recording the end first would leave it wrong whenever the length changes.
    if (utf8.find("_x") != std::string_view::npos) {
        const QString unescaped = unescape_office_text(text_.mid(start));
        text_.truncate(start);
        text_.append(unescaped);
    }
    starts_.push_back(text_.size());
}

namespace {

// The buffer's starting size, and the room kept beyond the longest permitted item when it grows.
constexpr size_t CHUNK_BYTES = 256 * 1024;

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// UTF-16 code units of valid UTF-8: one per character, two for those beyond the BMP.
qsizetype utf16_length(const char *p, size_t n)
{
    // Continuation bytes (10xxxxxx) add nothing and a four-byte lead adds two. "é" (C3 A9) gives
    // 1, and a character such as F0 9F 98 80 gives 1 + 1 = 2, its surrogate pair.
    qsizetype units = 0;
    for (size_t i = 0; i < n; ++i) {
        const uchar c = uchar(p[i]);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

// Pulls inflated bytes through one sliding buffer and builds the table item by item. run() finds
// each piece of markup or text, start_element() and end_element() switch the item state, and
// collect() gathers text while that state allows it. An instance is good for a single run(), which
// moves the table out.
class SharedStringsScanner
{
public:
    SharedStringsScanner(const ZipArchive &archive, std::uint64_t index, const XlsxLimits &limits)
        : limits_(limits)
        , name_(archive.entry_name(index))
        , reader_(archive, index, limits.shared_strings_bytes)
        , max_item_(size_t(std::max(limits.xml_tag_bytes, limits.xml_text_bytes)) + 16)
        , capacity_(std::min(CHUNK_BYTES, max_item_ + CHUNK_BYTES))
        , buffer_(new char[capacity_])
    { }

    XlsxSharedStrings run();

private:
    [[noreturn]] void damaged(const QString &what) const
    {
        throw Error(QStringLiteral("The workbook is damaged: its part %1 %2.")
                        .arg(message_excerpt(name_), what));
    }
    [[noreturn]] void malformed() const { damaged(QStringLiteral("is not well-formed XML")); }
    void check_bytes(const char *p, const char *e) const
    {
        if (const XmlBytes fault = check_xml_bytes(p, e); fault != XmlBytes::Valid)
            damaged(xml_bytes_reason(fault));
    }
    // Makes more bytes available behind the unread ones; false once the part has ended. It may
    // shift or replace the buffer, so every pointer into it is stale afterwards and must be
    // rebuilt from pos_.
    bool fill();
    // The end of the markup from p on that opens with `open_bytes` bytes and ends with
    // `marker`, reading on as needed; nullptr
    // when the buffer was refilled (the caller starts over).
    const char *find_end(const char *p, size_t open_bytes, std::string_view marker);
    const char *start_tag_end(const char *p);
    const char *quick_item(const char *p, const char *e);
    void collect(const char *p, const char *e, bool decode);
    void start_element(std::string_view name);
    void end_element(std::string_view name);

    const XlsxLimits &limits_;
    QString name_;
    ZipArchive::Reader reader_;
    // The longest tag or text the limits allow, with a little slack for its delimiters; it caps
    // how far the buffer grows.
    size_t max_item_;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    // The unread bytes are those from pos_ up to, but not including, end_.
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;

    XlsxSharedStrings strings_;
    std::vector<std::string> open_; // names of the elements open, outermost first
    bool seen_root_ = false;
    std::int64_t elements_ = 0;
    // Counts the rPh elements open; text inside them is left out of the string.
    int phonetic_depth_ = 0;
    bool in_item_ = false;
    bool in_text_ = false;
    std::string current_; // the item being read, in UTF-8
    qsizetype current_units_ = 0; // ... and its length in UTF-16
};

bool SharedStringsScanner::fill()
{
    if (eof_)
        return false;
    // Moving the unread bytes to the front first means the buffer grows only when a single
    // unfinished item fills it entirely.
    if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == capacity_) {
        // Only an item longer than its bound fills the largest buffer; the caller refuses it
        // before asking for more.
        const size_t bigger = std::min(capacity_ * 2, max_item_ + CHUNK_BYTES);
        std::unique_ptr<char[]> grown(new char[bigger]);
        std::memcpy(grown.get(), buffer_.get(), end_);
        buffer_ = std::move(grown);
        capacity_ = bigger;
    }
    const std::int64_t got = reader_.read(buffer_.get() + end_, std::int64_t(capacity_ - end_));
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += size_t(got);
    return true;
}

const char *SharedStringsScanner::find_end(
    const char *p, size_t open_bytes, std::string_view marker)
{
    // The pointer found is that of the marker's last byte, its '>'. Callers rely on this when they
    // step back over "]]>" or forward past the markup.
    const XmlItemEnd end
        = find_xml_marked_end(p, buffer_.get() + end_, open_bytes, marker, limits_.xml_text_bytes);
    if (end.overrun != XmlOverrun::None)
        refuse_xml_token(name_, end.overrun, limits_);
    if (end.last != nullptr)
        return end.last;
    if (!fill())
        damaged(QStringLiteral("ends before its XML is complete"));
    return nullptr;
}

// The '>' that closes the tag at p ('>' may stand quoted in an attribute value).
const char *SharedStringsScanner::start_tag_end(const char *p)
{
    const XmlItemEnd end = find_xml_tag_end(p, buffer_.get() + end_, limits_.xml_tag_bytes);
    if (end.overrun != XmlOverrun::None)
        refuse_xml_token(name_, end.overrun, limits_);
    if (end.last != nullptr)
        return end.last;
    if (!fill())
        damaged(QStringLiteral("ends before its XML is complete"));
    return nullptr;
}

// The usual item, <si><t>plain text</t></si>, read in one go; nullptr for any other shape (or
// one cut by the end of the buffer), which the general path then reads.
const char *SharedStringsScanner::quick_item(const char *p, const char *e)
{
    constexpr std::string_view open = "<si><t>";
    constexpr std::string_view close = "</t></si>";
    // The length test comes first so that memcmp never reads beyond the buffered bytes.
    if (size_t(e - p) < open.size() + close.size() || std::memcmp(p, open.data(), open.size()) != 0)
        return nullptr;
    const char *const text = p + open.size();
    const char *lt = static_cast<const char *>(std::memchr(text, '<', size_t(e - text)));
    // Text over its bound also goes to the general path, which words the refusal. The closing tags
    // must follow directly, so rich text, comments and CDATA sections fail this comparison.
    if (lt == nullptr || lt - text > limits_.xml_text_bytes || size_t(e - lt) < close.size()
        || std::memcmp(lt, close.data(), close.size()) != 0)
        return nullptr;
    if (std::memchr(text, '&', size_t(lt - text)) != nullptr
        || std::memchr(text, '\r', size_t(lt - text)) != nullptr)
        return nullptr; // references and line ends take the general path
    // Counts si and t, as the general path would have done one by one. Nothing was counted or
    // changed before this point, so an item turned down above can be read again from its start.
    elements_ += 2;
    if (elements_ > limits_.shared_strings_elements)
        refuse_xml_elements(name_, limits_.shared_strings_elements);
    // The same state changes as on the general path, in the same order: si clears the current
    // item, t opens it for text, and without both collect() would drop the text. The names need
    // not go on open_, because the literal comparison has already matched the tags.
    start_element("si");
    start_element("t");
    collect(text, lt, false);
    end_element("t");
    end_element("si");
    return lt + close.size();
}

// Adds a piece of text to the current item, or drops it when no t element of an item is open. An
// item may arrive in several pieces, from rich-text runs or CDATA sections, so both limits are
// tested against the running totals.
void SharedStringsScanner::collect(const char *p, const char *e, bool decode)
{
    if (!in_text_ || p == e)
        return;
    // Tested on the raw length before anything is copied. Decoding only shortens text ("&amp;" is
    // five bytes and becomes one), so what is kept stays within the bound too.
    if (std::int64_t(current_.size()) + (e - p) > limits_.cell_text_bytes)
        throw Error(QStringLiteral("The workbook holds a shared string of more than %1 of text, "
                                   "more than Norvessa reads.")
                        .arg(describe_byte_count(limits_.cell_text_bytes)));
    check_bytes(p, e);
    // Marks where the new piece starts, so only its own length is added to current_units_ and
    // earlier pieces are not measured again.
    const size_t before = current_.size();
    if (decode) {
        QString entity;
        // damaged() does not return, so the fault cases cannot run into one another.
        switch (append_xml_text(current_, p, e, entity)) {
        case XmlTextFault::None:
            break;
        case XmlTextFault::MalformedReference:
            damaged(QStringLiteral("is not well-formed XML (a malformed character reference)"));
        case XmlTextFault::InvalidReference:
            damaged(QStringLiteral("is not well-formed XML (an invalid character reference)"));
        case XmlTextFault::UndeclaredEntity:
            damaged(
                QStringLiteral("is not well-formed XML (the undeclared entity &%1;)").arg(entity));
        }
    } else {
        append_raw_xml_text(current_, p, e);
    }
    current_units_ += utf16_length(current_.data() + before, current_.size() - before);
    // The total is the finished strings plus the item in progress, so an oversized item is stopped
    // before it joins the table.
    if (strings_.characters() + current_units_ > limits_.shared_string_characters)
        throw Error(QStringLiteral("The shared strings of the workbook hold more than %L1 "
                                   "characters, more than Norvessa reads.")
                        .arg(limits_.shared_string_characters));
}

// Expects the name without its prefix. Only si clears current_, so the runs of a rich string join
// up: <si><r><t>Ab</t></r><r><t>c</t></r></si> gives "Abc".
void SharedStringsScanner::start_element(std::string_view name)
{
    if (name == "si") {
        in_item_ = true;
        current_.clear();
        current_units_ = 0;
    } else if (name == "rPh") {
        ++phonetic_depth_; // phonetic runs are reading aids, not part of the text
    } else if (name == "t" && phonetic_depth_ == 0 && in_item_) {
        in_text_ = true;
    }
}

void SharedStringsScanner::end_element(std::string_view name)
{
    if (name == "t") {
        in_text_ = false;
    } else if (name == "rPh") {
        --phonetic_depth_;
    } else if (name == "si") {
        in_item_ = false;
        // Checked before the append, so a table of exactly the permitted count passes and the next
        // string is refused. An item without text is stored as an empty string; skipping it would
        // shift each later index that the sheet's cells refer to.
        if (strings_.size() >= limits_.shared_string_count)
            throw Error(QStringLiteral("The workbook holds more than %L1 shared strings, more "
                                       "than Norvessa reads.")
                            .arg(limits_.shared_string_count));
        strings_.append_office_utf8(current_);
    }
}

XlsxSharedStrings SharedStringsScanner::run()
{
    fill();
    // Recognizes the two UTF-16 byte order marks, FF FE and FE FF, and reports the encoding
    // plainly instead of failing later on odd markup.
    if (end_ >= 2
        && ((uchar(buffer_[0]) == 0xFF && uchar(buffer_[1]) == 0xFE)
            || (uchar(buffer_[0]) == 0xFE && uchar(buffer_[1]) == 0xFF)))
        damaged(QStringLiteral("is not UTF-8 encoded"));
    // A UTF-8 byte order mark is stepped over; otherwise it would count as non-blank text before
    // the root element.
    if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
        pos_ = 3;
    for (;;) {
        if (pos_ == end_ && !fill())
            break;
        // Taken afresh on every pass, because a fill() in the previous one may have moved the
        // bytes or replaced the buffer.
        const char *const base = buffer_.get();
        const char *p = base + pos_;
        const char *const e = base + end_;
        if (*p != '<') {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
            if ((lt == nullptr ? e : lt) - p > limits_.xml_text_bytes)
                refuse_xml_token(name_, XmlOverrun::Text, limits_);
            if (lt == nullptr) {
                // Text of a string stays in the buffer until its closing '<' arrives, so a
                // reference or a multi-byte character is never decoded in halves. Other text is
                // let go at once and needs no room.
                if (!in_text_) {
                    // Text outside a string is only checked for being blank between elements.
                    if (!open_.empty() || std::all_of(p, e, is_space))
                        pos_ = end_;
                    else
                        malformed();
                }
                // At the end of the part, bytes still unread mean a string's text was cut off. If
                // nothing is left, the checks after the loop decide whether the document was
                // complete.
                if (!fill()) {
                    if (pos_ != end_)
                        damaged(QStringLiteral("ends before its XML is complete"));
                    break;
                }
                continue;
            }
            if (open_.empty() && !std::all_of(p, lt, is_space))
                malformed();
            collect(p, lt, true);
            pos_ = size_t(lt - base);
            continue;
        }
        // Nine bytes is the length of both "<![CDATA[" and "<!DOCTYPE". When the part has no more
        // to give, fill() sets eof_, so the next pass goes on with what there is instead of
        // looping here.
        if (e - p < 9 && !eof_) {
            fill(); // room to tell the kinds of markup apart
            continue;
        }
        // Just the root element is open and no item has begun, which is where a table's items
        // stand.
        if (open_.size() == 1 && !in_item_) {
            if (const char *after = quick_item(p, e)) {
                pos_ = size_t(after - base);
                continue;
            }
        }
        const std::string_view rest(p, size_t(e - p));
        const char *close = nullptr;
        if (rest.size() < 2) {
            damaged(QStringLiteral("ends before its XML is complete"));
        } else if (p[1] == '/') {
            close = start_tag_end(p);
            if (close == nullptr)
                continue;
            // Blanks before the '>' are allowed, so "</si >" closes si. The comparison uses the
            // full name with its prefix, as it was opened; the prefix is dropped only for
            // end_element().
            std::string_view name(p + 2, size_t(close - p - 2));
            while (!name.empty() && is_space(name.back()))
                name.remove_suffix(1);
            if (open_.empty() || open_.back() != name)
                damaged(QStringLiteral("is not well-formed XML (an end tag does not match its "
                                       "start tag)"));
            open_.pop_back();
            end_element(xml_local_name(name));
        } else if (p[1] == '?') {
            close = find_end(p, 2, "?>");
            if (close == nullptr)
                continue;
        } else if (p[1] == '!') {
            if (rest.substr(0, 4) == "<!--") {
                close = find_end(p, 4, "-->");
                if (close == nullptr)
                    continue;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                close = find_end(p, 9, "]]>");
                if (close == nullptr)
                    continue;
                if (open_.empty())
                    malformed();
                // close is on the '>' of "]]>", so close - 2 is where the text ends. In
                // <![CDATA[a&b]]> the text runs from offset 9 to 12, giving "a&b"; it is not
                // decoded, since references mean nothing in CDATA.
                collect(p + 9, close - 2, false);
            } else if (rest.substr(0, 9) == "<!DOCTYPE" || rest.substr(0, 8) == "<!ENTITY") {
                throw Error(QStringLiteral("The workbook part %1 declares a document type, which "
                                           "XLSX files never need; Norvessa refuses it for "
                                           "safety.")
                                .arg(message_excerpt(name_)));
            } else {
                malformed();
            }
        } else {
            close = start_tag_end(p);
            if (close == nullptr)
                continue;
            const bool empty = close[-1] == '/' && close > p + 1;
            const char *name_end = p + 1;
            const char *const tag_end = empty ? close - 1 : close;
            while (name_end < tag_end && !is_space(*name_end))
                ++name_end;
            const std::string_view name(p + 1, size_t(name_end - p - 1));
            // Once the root has been closed, a further element at the top level would be a second
            // root, which XML forbids.
            if (name.empty() || (open_.empty() && seen_root_))
                malformed();
            // Covers the attributes too. They are not used, but their bytes must still be valid
            // XML characters.
            check_bytes(p, close);
            seen_root_ = true;
            if (++elements_ > limits_.shared_strings_elements)
                refuse_xml_elements(name_, limits_.shared_strings_elements);
            const std::string_view local = xml_local_name(name);
            start_element(local);
            // A self-closed element gets its end at once and never enters open_, so it uses up no
            // nesting depth. <si/> thus yields an empty string.
            if (empty) {
                end_element(local);
            } else {
                if (int(open_.size()) >= limits_.xml_depth)
                    refuse_xml_depth(name_, limits_.xml_depth);
                open_.emplace_back(name);
            }
        }
        // The common exit for all markup: close is its last byte, and no fill() has happened since
        // it was found.
        pos_ = size_t(close - buffer_.get()) + 1;
    }
    if (!seen_root_)
        damaged(QStringLiteral("holds no XML element"));
    if (!open_.empty())
        damaged(QStringLiteral("ends before its XML is complete"));
    return std::move(strings_);
}

} // namespace

XlsxSharedStrings read_xlsx_shared_strings(
    const ZipArchive &archive, const QString &part_name, const XlsxLimits &limits)
{
    const auto index = archive.find(part_name);
    // A workbook without this part gets an empty table; a cell that refers to a string in it is
    // then refused when the sheet is read.
    if (!index)
        return XlsxSharedStrings();
    SharedStringsScanner scanner(archive, *index, limits);
    return scanner.run();
}

} // namespace norvessa
