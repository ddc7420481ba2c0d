/*
 * Scans a worksheet's XML directly from the inflated bytes and reports its rows and cells to a
 * sink as they are met. run() alternates between text() and markup() over one sliding buffer;
 * markup() passes tags to open_tag() and close_tag(), which check the nesting and drive
 * start_element() and end_element(). These keep the state of row and cell, and finish_cell() turns
 * the collected text into a single sink call. The usual cell shape skips most of this through
 * quick_cell(). Once the sheet data has ended, the rest of the part is checked for its form but
 * yields nothing.
 */
#include "io/xlsx/xlsx_sheet_reader.h"

#include "io/xlsx/xlsx_part_xml.h"
#include "io/xlsx/xlsx_values.h"
#include "io/xlsx/xlsx_xml_text.h"
#include "util/error.h"
#include "util/number_format.h"
#include "util/quoted_literal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvessa {

namespace {

constexpr std::int64_t MAX_ROWS = 1'048'576;
// Column XFD in spreadsheet letters: 24 * 676 + 6 * 26 + 4 = 16,384.
constexpr std::int64_t MAX_COLUMNS = 16'384;
constexpr size_t INITIAL_BUFFER = 1 << 20;

// What the value of a cell means, chosen from its t attribute in start_cell().
enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };
// Where text met now belongs: nowhere, to value_ (a v element) or to inline_ (a t element inside
// is).
enum class Capture { None, Value, InlineText };

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a non-negative whole number, with blanks around it allowed. Signs before it, fractions and
// trailing characters make it fail. On failure value may already have been overwritten ("12x"
// leaves 12), so callers must not go on using it.
bool parse_count(std::string_view text, std::int64_t &value)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    // Eighteen digits always fit in 64 bits, so longer texts are refused without looking at their
    // value.
    if (text.empty() || text.size() > 18)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The attributes a worksheet's cells and rows carry, taken raw: references, numbers and
// type codes.
struct Attributes
{
    std::string_view r, s, t;
};

// Reads what follows the tag's name. ok turns false on anything that is not name="value" or
// name='value'; the caller decides how to report it. The views returned point into the scanner's
// buffer and hold only until its next fill().
Attributes parse_attributes(const char *p, const char *end, bool &ok)
{
    Attributes found;
    ok = true;
    while (p < end) {
        while (p < end && is_space(*p))
            ++p;
        if (p >= end)
            break;
        const char *name = p;
        while (p < end && *p != '=' && !is_space(*p))
            ++p;
        const std::string_view key = xml_local_name(std::string_view(name, size_t(p - name)));
        while (p < end && is_space(*p))
            ++p;
        if (p >= end || *p != '=') {
            ok = false;
            return found;
        }
        ++p;
        while (p < end && is_space(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\'')) {
            ok = false;
            return found;
        }
        const char quote = *p++;
        const char *value = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end) {
            ok = false;
            return found;
        }
        const std::string_view v(value, size_t(p - value));
        ++p;
        // The three attributes wanted have one-letter names, so longer keys are passed over
        // without comparing them.
        if (key.size() == 1) {
            if (key[0] == 'r')
                found.r = v;
            else if (key[0] == 's')
                found.s = v;
            else if (key[0] == 't')
                found.t = v;
        }
    }
    return found;
}

// A name as XML allows it to begin, and without the characters that end or quote markup.
bool plausible_name(std::string_view name)
{
    if (name.empty())
        return false;
    // Setting bit 0x20 folds capitals onto small letters ('A', 0x41, becomes 0x61) and leaves
    // digits outside the range. Bytes from 0x80 up begin a non-ASCII letter and are let through.
    const uchar first = uchar(name.front());
    if (!((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && first != '_' && first != ':'
        && first < 0x80)
        return false;
    return name.find_first_of("<>\"'=&/") == std::string_view::npos;
}

// Holds the parse state of one worksheet for one run(). The functions that look at markup and text
// return false, with pos_ unmoved, when the buffer ends too early; run() then reads more and calls
// them again from the same place.
class SheetScanner
{
public:
    SheetScanner(const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs,
        XlsxCellSink &sink)
        : inputs_(inputs)
        , sink_(sink)
        , name_(archive.entry_name(index))
        , reader_(archive, index, inputs.limits.sheet_bytes)
        , max_capacity_(size_t(std::max(inputs.limits.xml_tag_bytes, inputs.limits.xml_text_bytes))
              + 16 + INITIAL_BUFFER)
        , capacity_(std::min(INITIAL_BUFFER, max_capacity_))
        , buffer_(new char[capacity_])
    { }

    void run();

private:
    [[noreturn]] void damaged(const QString &what) const
    {
        throw Error(QStringLiteral("The workbook is damaged: its part %1 %2.")
                        .arg(message_excerpt(name_), what));
    }
    [[noreturn]] void malformed() const { damaged(QStringLiteral("is not well-formed XML")); }
    [[noreturn]] void refuse_doctype() const
    {
        throw Error(QStringLiteral("The workbook part %1 declares a document type, which XLSX "
                                   "files never need; Norvessa refuses it for safety.")
                        .arg(message_excerpt(name_)));
    }
    [[noreturn]] void refuse_cell_text() const
    {
        throw Error(QStringLiteral("The worksheet has a cell of more than %1 of text, more than "
                                   "Norvessa reads.")
                        .arg(describe_byte_count(inputs_.limits.cell_text_bytes)));
    }

    // Keeps the bytes from pos_ on and reads more behind them. False at the end of the part.
    bool fill();
    void check_bytes(const char *p, const char *e) const;
    void decode_append(std::string &out, const char *p, const char *e) const;
    // Raw text of the cell being read, counted against the bound before it is kept.
    void capture(const char *p, const char *e, bool decode);
    // Text that is not kept: blank outside the root, well-formed within it.
    void check_text(const char *p, const char *e);
    // The text at pos_, up to the next markup; false when it needs more bytes than there are.
    bool text();
    // The markup at pos_ that the buffer holds whole; false when it needs more bytes.
    bool markup();
    const char *quick_cell(const char *p, const char *e);
    void open_tag(const char *p, const char *last);
    void close_tag(std::string_view name);
    void start_element(std::string_view name, const Attributes &a, bool ok, bool empty);
    void end_element(std::string_view name);
    void start_row(std::string_view r);
    void start_cell(std::string_view r, std::string_view s, std::string_view t);
    void finish_cell();
    void count_cells(std::int64_t n);
    [[noreturn]] void too_many_cells() const;
    void add_shared(std::string_view index);

    const XlsxSheetInputs &inputs_;
    XlsxCellSink &sink_;
    QString name_;
    ZipArchive::Reader reader_;
    size_t max_capacity_; // room for the longest item the bounds let through, and a chunk
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    // The unread bytes lie from pos_ up to end_. pos_ advances only over markup or text that has
    // been dealt with.
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;

    // The elements open, outermost first: their names one after another, and where each begins.
    std::string open_names_;
    // Offsets into open_names_. With the default limits the names total at most 256 * 64 KiB = 16
    // MiB, well within 32 bits.
    std::vector<std::uint32_t> open_starts_;
    bool seen_root_ = false;
    // Lets the bound on text cover a whole run even when its earlier bytes have left the buffer.
    std::int64_t text_run_ = 0; // bytes of the current run of text already let go

    std::int64_t cells_ = 0;
    std::int64_t last_row_ = 0; // number of the last row element so far
    std::int64_t column_ = 0; // zero-based column of the cell being read
    bool in_sheet_data_ = false;
    bool sheet_data_done_ = false;
    bool in_row_ = false;
    bool in_cell_ = false;
    bool in_inline_ = false;
    // Tells an is element without text, which is an empty string, from a cell that has no is
    // element at all.
    bool had_inline_ = false;
    int phonetic_depth_ = 0;
    Capture capture_ = Capture::None;
    std::int64_t next_column_ = 0; // zero-based column of the next cell without a reference
    CellType type_ = CellType::Number;
    std::int64_t style_ = 0;
    std::string value_;
    std::string inline_;
    std::string scratch_; // text decoded only to be checked
};

bool SheetScanner::fill()
{
    if (eof_)
        return false;
    // Unread bytes go to the front before any growth, so a larger buffer is made only when one
    // unfinished item fills the present one. Pointers into the buffer are stale after this call.
    if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == capacity_) {
        // Every item is refused once it passes its bound, before it could fill the largest
        // buffer; this is the last line should one slip through.
        if (capacity_ >= max_capacity_)
            refuse_xml_token(name_, XmlOverrun::Text, inputs_.limits);
        const size_t bigger = std::min(capacity_ * 2, max_capacity_);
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

void SheetScanner::check_bytes(const char *p, const char *e) const
{
    if (const XmlBytes fault = check_xml_bytes(p, e); fault != XmlBytes::Valid)
        damaged(xml_bytes_reason(fault));
}

void SheetScanner::decode_append(std::string &out, const char *p, const char *e) const
{
    QString entity;
    // damaged() never returns, so each fault ends here and no case falls into the next.
    switch (append_xml_text(out, p, e, entity)) {
    case XmlTextFault::None:
        return;
    case XmlTextFault::MalformedReference:
        damaged(QStringLiteral("holds a malformed character reference"));
    case XmlTextFault::InvalidReference:
        damaged(QStringLiteral("holds an invalid character reference"));
    case XmlTextFault::UndeclaredEntity:
        damaged(QStringLiteral("refers to an undeclared entity (&%1;)").arg(entity));
    }
}

void SheetScanner::capture(const char *p, const char *e, bool decode)
{
    std::string *out = capture_ == Capture::Value ? &value_
        : capture_ == Capture::InlineText         ? &inline_
                                                  : nullptr;
    if (out == nullptr) {
        check_text(p, e);
        return;
    }
    // Decoding never lengthens the text, so the raw length bounds what is kept.
    if (std::int64_t(value_.size() + inline_.size()) + (e - p) > inputs_.limits.cell_text_bytes)
        refuse_cell_text();
    check_bytes(p, e);
    if (decode)
        decode_append(*out, p, e);
    else
        append_raw_xml_text(*out, p, e);
}

void SheetScanner::check_text(const char *p, const char *e)
{
    // Outside the root element XML allows nothing but blanks.
    if (open_starts_.empty()) {
        if (!std::all_of(p, e, is_space))
            malformed();
        return;
    }
    if (plain_xml_text(p, e))
        return;
    check_bytes(p, e);
    // Without an '&' there is no reference to verify. Otherwise the text is decoded into scratch_
    // merely to raise the errors, and the result is not used.
    if (std::memchr(p, '&', size_t(e - p)) != nullptr) {
        scratch_.clear();
        decode_append(scratch_, p, e);
    }
}

void SheetScanner::run()
{
    fill();
    // The UTF-16 byte order marks FF FE and FE FF get a message of their own, since such bytes
    // cannot be scanned as UTF-8.
    if (end_ >= 2
        && ((uchar(buffer_[0]) == 0xFF && uchar(buffer_[1]) == 0xFE)
            || (uchar(buffer_[0]) == 0xFE && uchar(buffer_[1]) == 0xFF)))
        damaged(QStringLiteral("is not UTF-8 encoded"));
    // A UTF-8 byte order mark must be skipped, or it would count as text before the root element.
    if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
        pos_ = 3;

    for (;;) {
        if (pos_ == end_ && !fill())
            break;
        const bool whole = buffer_[pos_] == '<' ? markup() : text();
        // When the item is incomplete and the part has ended, unread bytes or open elements mean
        // that it was cut short.
        if (!whole && !fill()) {
            if (pos_ != end_ || !open_starts_.empty())
                damaged(QStringLiteral("ends before its XML is complete"));
            break;
        }
    }
    if (!open_starts_.empty())
        damaged(QStringLiteral("ends before its XML is complete"));
    // A sheet without rows still passes, because <sheetData/> marks the data as done.
    if (!sheet_data_done_)
        damaged(QStringLiteral("holds no sheet data"));
}

bool SheetScanner::text()
{
    const char *const base = buffer_.get();
    const char *p = base + pos_;
    const char *const e = base + end_;
    const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
    const char *const stop = lt == nullptr ? e : lt;
    // Bytes let go earlier count too: if a run has already lost 10 MiB and 7 MiB more are
    // buffered, a 16 MiB limit is exceeded. While text is being kept for a cell the message speaks
    // of the cell instead.
    if (text_run_ + (stop - p) > inputs_.limits.xml_text_bytes) {
        if (capture_ != Capture::None)
            refuse_cell_text();
        refuse_xml_token(name_, XmlOverrun::Text, inputs_.limits);
    }
    if (lt == nullptr) {
        // Text that is neither kept nor needs a look at what follows need not stay in the
        // buffer (a reference or a character may continue past its end).
        if (capture_ == Capture::None && plain_xml_text(p, e)) {
            check_text(p, e);
            text_run_ += e - p;
            pos_ = end_;
            return true;
        }
        // Text to be kept waits in the buffer until its '<' is there, so a reference such as
        // "&amp;" is never decoded in two halves.
        return false;
    }
    capture(p, lt, true);
    text_run_ = 0;
    pos_ = size_t(lt - base);
    return true;
}

bool SheetScanner::markup()
{
    char *const base = buffer_.get();
    const char *p = base + pos_;
    const char *const e = base + end_;
    // Markup ends the run of text before it.
    text_run_ = 0;
    // "<c " directly within a row is the start of a cell with attributes. When quick_cell()
    // declines it has changed nothing, so the same bytes go through the general path below.
    if (in_row_ && !in_cell_ && e - p > 3 && p[1] == 'c' && p[2] == ' ') {
        if (const char *after = quick_cell(p, e)) {
            pos_ = size_t(after - base);
            return true;
        }
    }
    const size_t available = size_t(e - p);
    if (available < 2)
        return false;
    const XlsxLimits &limits = inputs_.limits;
    XmlItemEnd end;
    if (p[1] == '/') {
        end = find_xml_tag_end(p, e, limits.xml_tag_bytes);
    } else if (p[1] == '?') {
        end = find_xml_marked_end(p, e, 2, "?>", limits.xml_text_bytes);
    } else if (p[1] == '!') {
        const std::string_view rest(p, available);
        if (rest.substr(0, 4) == "<!--") {
            end = find_xml_marked_end(p, e, 4, "-->", limits.xml_text_bytes);
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            end = find_xml_marked_end(p, e, 9, "]]>", limits.xml_text_bytes);
            // A CDATA section inside a value is cell text, so its overrun is told as such.
            if (end.overrun != XmlOverrun::None && capture_ != Capture::None)
                refuse_cell_text();
            if (end.overrun == XmlOverrun::None && end.last != nullptr) {
                if (open_starts_.empty())
                    malformed();
                // end.last is the '>' of "]]>", so two bytes back is the end of the text. It is
                // captured just once, because the section is known to be whole and pos_ moves past
                // it below.
                capture(p + 9, end.last - 2, false);
            }
        } else if (available >= 9 || eof_) {
            if (rest.substr(0, 9) == "<!DOCTYPE" || rest.substr(0, 8) == "<!ENTITY")
                refuse_doctype();
            malformed();
        } else {
            return false;
        }
    } else {
        end = find_xml_tag_end(p, e, limits.xml_tag_bytes);
    }
    if (end.overrun != XmlOverrun::None)
        refuse_xml_token(name_, end.overrun, limits);
    if (end.last == nullptr)
        return false;
    if (p[1] == '/') {
        std::string_view name(p + 2, size_t(end.last - p - 2));
        while (!name.empty() && is_space(name.back()))
            name.remove_suffix(1);
        close_tag(name);
    } else if (p[1] != '?' && p[1] != '!') {
        open_tag(p, end.last);
    }
    // base is still valid because nothing called from here refills the buffer; a fill() added
    // above would break this.
    pos_ = size_t(end.last - base) + 1;
    return true;
}

// A start tag from its '<' to its '>'.
void SheetScanner::open_tag(const char *p, const char *last)
{
    const bool empty = last > p + 1 && last[-1] == '/';
    const char *const tag_end = empty ? last - 1 : last;
    const char *name_end = p + 1;
    while (name_end < tag_end && !is_space(*name_end))
        ++name_end;
    const std::string_view name(p + 1, size_t(name_end - p - 1));
    // With the root already closed, another element at the top level is a second root.
    if (!plausible_name(name) || (open_starts_.empty() && seen_root_))
        malformed();
    check_bytes(p, last);
    seen_root_ = true;
    // A self-closed element is never pushed and gets no call to close_tag(), so it adds no depth,
    // and start_element() has to complete it by itself.
    if (!empty) {
        if (int(open_starts_.size()) >= inputs_.limits.xml_depth)
            refuse_xml_depth(name_, inputs_.limits.xml_depth);
        open_starts_.push_back(std::uint32_t(open_names_.size()));
        open_names_.append(name);
    }
    bool ok = false;
    // A failed parse is passed on in ok rather than raised here, so that a faulty cell or row can
    // be named in the message.
    const Attributes a = parse_attributes(name_end, tag_end, ok);
    start_element(xml_local_name(name), a, ok, empty);
}

void SheetScanner::close_tag(std::string_view name)
{
    // The innermost open name is the tail of open_names_ from the last start on.
    const std::string_view open = open_starts_.empty()
        ? std::string_view()
        : std::string_view(open_names_).substr(open_starts_.back());
    // The end tag does not fit; what follows just picks the most helpful message. If the name
    // belongs to an element further out, something inside it was left open: in <row><c></row> the
    // innermost is c, yet row is found in the list. If it is found nowhere, the tag is a stray.
    if (open_starts_.empty() || open != name) {
        if (in_row_ && xml_local_name(name) == "sheetData")
            damaged(QStringLiteral("is not well-formed XML (a row is left open)"));
        for (size_t i = 0; i < open_starts_.size(); ++i) {
            const size_t end
                = i + 1 < open_starts_.size() ? open_starts_[i + 1] : open_names_.size();
            if (std::string_view(open_names_).substr(open_starts_[i], end - open_starts_[i])
                == name)
                damaged(QStringLiteral("is not well-formed XML (an element is left open)"));
        }
        damaged(QStringLiteral("is not well-formed XML (an end tag does not match its start tag)"));
    }
    // The text is cut before the start is popped, because the cut needs that start. name points
    // into the read buffer and is unaffected.
    open_names_.resize(open_starts_.back());
    open_starts_.pop_back();
    end_element(xml_local_name(name));
}

// The usual shape of a cell, <c r="B2" s="1" t="n"><v>0.25</v></c> (attributes in any order,
// each optional), read in one go; nullptr for any other shape or a cell cut by the end of the
// buffer, which the general path then reads. Most of a large sheet is such cells.
const char *SheetScanner::quick_cell(const char *p, const char *e)
{
    std::string_view r, s, t;
    // Just past "<c". Until start_cell() is called below, no member is changed, so returning
    // nullptr at any point leaves the general path free to begin again at p.
    const char *q = p + 2;
    for (;;) {
        while (q < e && *q == ' ')
            ++q;
        if (q >= e)
            return nullptr;
        if (*q == '>')
            break;
        // Accepts a one-letter name, '=' and a double quote with no blanks between; single quotes
        // or prefixed names take the general path.
        if (e - q < 4 || q[1] != '=' || q[2] != '"')
            return nullptr;
        const char key = *q;
        const char *value = q + 3;
        const char *quote = static_cast<const char *>(std::memchr(value, '"', size_t(e - value)));
        if (quote == nullptr)
            return nullptr;
        const std::string_view v(value, size_t(quote - value));
        if (key == 'r')
            r = v;
        else if (key == 's')
            s = v;
        else if (key == 't')
            t = v;
        else
            return nullptr;
        for (const char c : v)
            if (uchar(c) < 0x20 || uchar(c) >= 0x7F || c == '&' || c == '<')
                return nullptr; // the general path checks what is not plain
        q = quote + 1;
    }
    // q is on the '>', so this is the length of the whole tag, held to the same bound as on the
    // general path.
    if (q - p + 1 > inputs_.limits.xml_tag_bytes)
        refuse_xml_token(name_, XmlOverrun::Tag, inputs_.limits);
    ++q;
    if (e - q < 3 || std::memcmp(q, "<v>", 3) != 0)
        return nullptr;
    q += 3;
    const char *lt = static_cast<const char *>(std::memchr(q, '<', size_t(e - q)));
    // The two end tags must follow the value directly, so a cell with a formula or an inline
    // string does not get through here.
    if (lt == nullptr || e - lt < 8 || std::memcmp(lt, "</v></c>", 8) != 0)
        return nullptr;
    if (lt - q > inputs_.limits.cell_text_bytes)
        refuse_cell_text();
    for (const char *x = q; x < lt; ++x)
        if (uchar(*x) < 0x20 || uchar(*x) >= 0x7F || *x == '&')
            return nullptr; // references, line ends and all but plain text take the general path
    // start_cell() clears value_, so the value is stored after it and before finish_cell() reads
    // it. For <c r="B2" s="1"><v>0.25</v></c> this sets column 1 and style 1, then reports "0.25".
    // The element never enters open_names_, as both its tags are consumed here.
    start_cell(r, s, t);
    value_.assign(q, size_t(lt - q));
    finish_cell();
    return lt + 8;
}

void SheetScanner::start_element(std::string_view name, const Attributes &a, bool ok, bool empty)
{
    // Faulty attributes of a cell or a row pass this test because the branches below have clearer
    // messages for them.
    if (!ok && !(in_sheet_data_ && (name == "c" || name == "row")))
        malformed();
    if (sheet_data_done_)
        return; // what follows the cells is checked for its form only
    if (!in_sheet_data_) {
        if (name == "sheetData") {
            // A self-closed sheetData has no end tag to finish it, so it counts as done at once.
            in_sheet_data_ = !empty;
            sheet_data_done_ = empty;
        }
        return;
    }
    // Elements within a cell only switch where text goes. Self-closed ones must not switch
    // anything on, since no end tag would switch it off again. A formula's text matches none of
    // these names, so it is checked and dropped.
    if (in_cell_) {
        if (name == "v") {
            capture_ = empty ? Capture::None : Capture::Value;
        } else if (name == "is") {
            in_inline_ = !empty;
            // Set for <is/> as well, so such a cell shows an empty text rather than no value.
            had_inline_ = true;
        } else if (name == "rPh") {
            // Phonetic runs hold t elements too; while one is open their text is not added to the
            // string.
            phonetic_depth_ += empty ? 0 : 1;
        } else if (name == "t" && in_inline_ && phonetic_depth_ == 0) {
            capture_ = empty ? Capture::None : Capture::InlineText;
        }
        return;
    }
    if (name == "c") {
        if (!in_row_)
            damaged(QStringLiteral("has a cell outside any row"));
        if (!ok)
            damaged(QStringLiteral("is not well-formed XML (a cell's attributes)"));
        start_cell(a.r, a.s, a.t);
        if (empty)
            finish_cell();
    } else if (name == "row") {
        if (!ok)
            damaged(QStringLiteral("is not well-formed XML (a row's attributes)"));
        start_row(a.r);
        // Closes the row directly: <row r="5"/> reaches the sink as the start and end of row 5.
        if (empty)
            end_element("row");
    }
}

void SheetScanner::end_element(std::string_view name)
{
    if (!in_sheet_data_)
        return;
    // While a cell is open, end tags concern that cell alone, and the row stays open until c has
    // closed.
    if (in_cell_) {
        if (name == "v" || name == "t")
            capture_ = Capture::None;
        else if (name == "rPh")
            phonetic_depth_ = std::max(0, phonetic_depth_ - 1);
        else if (name == "is")
            in_inline_ = false;
        else if (name == "c")
            finish_cell();
        return;
    }
    if (name == "row") {
        if (in_row_)
            sink_.end_row();
        in_row_ = false;
    } else if (name == "sheetData") {
        // The end tags match their start tags, so no row or other element is left open here.
        in_sheet_data_ = false;
        sheet_data_done_ = true;
    }
}

void SheetScanner::start_row(std::string_view r)
{
    if (in_row_)
        damaged(QStringLiteral("has a row inside another row"));
    const std::int64_t rows = last_row_;
    // A row without a number follows the last one: after row 7 it is row 8.
    std::int64_t number = rows + 1;
    if (!r.empty() && !parse_count(r, number))
        damaged(QStringLiteral("has a row with an unreadable number"));
    if (number > MAX_ROWS)
        throw Error(QStringLiteral("The worksheet has a row beyond number %L1, the last a "
                                   "worksheet can have.")
                        .arg(MAX_ROWS));
    // Refuses repeated numbers too, and row 0, since last_row_ starts at 0. The sink therefore
    // sees strictly increasing numbers from 1 on.
    if (number <= rows)
        throw Error(QStringLiteral("The worksheet lists row %L1 after row %L2; its rows are out "
                                   "of order.")
                        .arg(number)
                        .arg(rows));
    last_row_ = number;
    in_row_ = true;
    sink_.start_row(number);
    // Each row counts its columns from the left again.
    next_column_ = 0;
}

// Gaps in a row count as cells too, as a grid of the sheet would hold them.
inline void SheetScanner::count_cells(std::int64_t n)
{
    cells_ += n;
    if (cells_ > inputs_.limits.cells) [[unlikely]]
        too_many_cells();
}

void SheetScanner::too_many_cells() const
{
    throw Error(QStringLiteral("The worksheet has more than %L1 cells, more than Norvessa reads.")
                    .arg(inputs_.limits.cells));
}

// Works out the cell's column, style and type and clears what the previous cell left. Nothing goes
// to the sink yet; that is left to finish_cell(), once the value is known.
void SheetScanner::start_cell(std::string_view r, std::string_view s, std::string_view t)
{
    std::int64_t column = next_column_;
    if (!r.empty()) {
        std::int64_t letters = 0;
        column = 0;
        // Column letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, so zero-based
        // column 27. The digits after them are not looked at. The loop stops once the column is
        // out of range, so a long string of letters cannot overflow.
        while (letters < qsizetype(r.size()) && r[size_t(letters)] >= 'A'
            && r[size_t(letters)] <= 'Z' && column <= MAX_COLUMNS) {
            column = column * 26 + (r[size_t(letters)] - 'A' + 1);
            ++letters;
        }
        if (letters == 0)
            damaged(QStringLiteral("has a cell with an unreadable reference"));
        if (column > MAX_COLUMNS)
            throw Error(QStringLiteral("The worksheet has a cell beyond column XFD (number "
                                       "%L1), the last a worksheet can have.")
                            .arg(MAX_COLUMNS));
        column -= 1;
    }
    // Catches a cell without a reference that follows one in the last column.
    if (column >= MAX_COLUMNS)
        throw Error(QStringLiteral("The worksheet has a cell beyond column XFD (number %L1), "
                                   "the last a worksheet can have.")
                        .arg(MAX_COLUMNS));
    // next_column_ is one past the previous cell, so a repeated column is refused as well as a
    // step back.
    if (column < next_column_)
        throw Error(QStringLiteral("The worksheet lists the cells of row %L1 out of order.")
                        .arg(last_row_));
    // Counts just the gap; finish_cell() adds the cell itself. With next_column_ at 1, a cell in
    // column E (4) adds 3 here and 1 there.
    count_cells(column - next_column_);
    next_column_ = column + 1;
    column_ = column;

    style_ = 0;
    // An unreadable style falls back to 0. The reset is needed because the failed parse may have
    // changed style_.
    if (!s.empty() && !parse_count(s, style_))
        style_ = 0;
    if (t.empty() || t == "n")
        type_ = CellType::Number;
    else if (t == "s")
        type_ = CellType::Shared;
    else if (t == "inlineStr")
        type_ = CellType::Inline;
    else if (t == "str")
        type_ = CellType::FormulaText;
    else if (t == "b")
        type_ = CellType::Boolean;
    else if (t == "e")
        type_ = CellType::Error;
    else if (t == "d")
        type_ = CellType::Date;
    else
        damaged(QStringLiteral("has a cell of an unknown type"));
    value_.clear();
    inline_.clear();
    had_inline_ = false;
    in_inline_ = false;
    phonetic_depth_ = 0;
    capture_ = Capture::None;
    in_cell_ = true;
}

void SheetScanner::add_shared(std::string_view index_text)
{
    std::int64_t index = 0;
    if (!parse_count(index_text, index))
        damaged(QStringLiteral("has a shared-string cell with an unreadable index"));
    const XlsxSharedStrings &strings = inputs_.strings;
    // Indexes start at zero, so with 5 strings the last valid one is 4. The message adds one to
    // match counting from 1: index 5 is reported as string number 6.
    if (index >= strings.size())
        throw Error(QStringLiteral("The worksheet refers to shared string number %L1, but the "
                                   "workbook holds only %L2.")
                        .arg(index + 1)
                        .arg(strings.size()));
    // Passes a view of the table's own text, so no string is copied here.
    sink_.shared_string(column_, qsizetype(index), strings.at(qsizetype(index)));
}

QString utf8_text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Reports the cell read, with exactly one call to the sink, and ends its capture. Needs the state
// that start_cell() set and the text collected since.
void SheetScanner::finish_cell()
{
    in_cell_ = false;
    capture_ = Capture::None;
    count_cells(1);
    // An inline string is taken from inline_ alone; whatever a v element held is ignored.
    if (type_ == CellType::Inline) {
        if (had_inline_)
            sink_.text(column_, unescape_office_text(utf8_text(inline_)));
        else
            sink_.no_value(column_);
        return;
    }
    if (value_.empty()) {
        sink_.no_value(column_); // a formula without a cached result, or an empty cell
        return;
    }
    switch (type_) {
    case CellType::Number: {
        // A style number beyond the list counts as not a date.
        const bool date = style_ < std::int64_t(inputs_.date_styles.size())
            && inputs_.date_styles[size_t(style_)];
        if (date) {
            double serial = 0;
            const char *b = value_.data();
            const auto [end, error] = std::from_chars(b, b + value_.size(), serial);
            // The whole value must parse as a number. If it does not, or if the serial has no date
            // text, the cell is reported below as the plain number written in the sheet.
            if (error == std::errc() && end == b + value_.size()) {
                if (const auto text = excel_serial_text(serial, inputs_.date1904)) {
                    sink_.text(column_, *text);
                    break;
                }
            }
        }
        // The sink gets a view of value_, which the next cell overwrites, so it must copy what it
        // wants to keep.
        sink_.number(column_, value_);
        break;
    }
    case CellType::Shared:
        add_shared(value_);
        break;
    case CellType::Boolean: {
        // Any number but zero is true, as a spreadsheet reads it.
        const bool truth = !(value_ == "0" || value_ == "false");
        sink_.text(column_, truth ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    }
    case CellType::Date: {
        const auto text = iso_date_cell_text(utf8_text(value_));
        // Text that is not recognized as an ISO date is shown as it stands rather than refused.
        sink_.text(column_, text ? *text : utf8_text(value_));
        break;
    }
    case CellType::FormulaText:
        sink_.text(column_, unescape_office_text(utf8_text(value_)));
        break;
    case CellType::Error:
    // Inline cells have already returned above; the label completes the list of types.
    case CellType::Inline:
        sink_.text(column_, utf8_text(value_));
        break;
    }
}

} // namespace

void read_xlsx_sheet(const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs,
    XlsxCellSink &sink)
{
    // Calls to the sink happen during the scan, so when an Error is thrown the sink has already
    // received the rows and cells before the fault.
    SheetScanner scanner(archive, index, inputs, sink);
    scanner.run();
}

} // namespace norvessa
