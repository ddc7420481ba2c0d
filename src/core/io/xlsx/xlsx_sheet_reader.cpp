/*
 * Scans a worksheet's XML with a small hand-written scanner and reports its rows and cells to a
 * sink as it meets them. SheetScanner::run cuts the buffered bytes into text and markup;
 * start_element and end_element track where the scan stands, and capture collects the text of the
 * current cell. start_cell and finish_cell frame each cell, the latter turning its type, style and
 * raw value into one sink call. The scan stops at the end of the sheet data. GridSink is the sink
 * that builds a CellGrid, filling in the rows and cells the sheet leaves out.
 */
#include "io/xlsx/xlsx_sheet_reader.h"

#include "io/xlsx/xlsx_part_xml.h"
#include "io/xlsx/xlsx_values.h"
#include "io/xlsx/xlsx_xml_text.h"
#include "util/error.h"
#include "util/quoted_literal.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace norvessa {

namespace {

// The size of an XLSX worksheet: 2^20 rows and 2^14 columns, the last of them XFD.
constexpr std::int64_t MAX_ROWS = 1'048'576;
constexpr std::int64_t MAX_COLUMNS = 16'384;
// The buffer doubles from this 1 MiB when one item does not fit, so six doublings reach MAX_ITEM.
constexpr size_t INITIAL_BUFFER = 1 << 20;
// No single tag, text or comment of a real worksheet comes near this.
constexpr size_t MAX_ITEM = size_t(64) << 20;

// What the cell's t attribute says its value is; start_cell sets it and finish_cell acts on it.
enum class CellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };
enum class Capture { None, Value, InlineText };

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a whole number of zero or more, with blanks around it allowed. At most 18 characters are
// taken, since even 999,999,999,999,999,999 fits in 64 bits. On false, `value` may already have
// been changed, as when "12x" stores 12.
bool parse_count(std::string_view text, std::int64_t &value)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 18)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Holds the unread bytes of the part between pos_ and end_, and the place of the scan in the
// sheet: in_sheet_data_ encloses in_row_, which encloses in_cell_. Names of open elements are not
// kept, only their number.
class SheetScanner
{
public:
    SheetScanner(const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs,
        XlsxCellSink &sink)
        : inputs_(inputs)
        , sink_(sink)
        , name_(archive.entry_name(index))
        , reader_(archive, index, inputs.limits.sheet_bytes)
        , capacity_(INITIAL_BUFFER)
        , buffer_(new char[INITIAL_BUFFER])
    { }

    void run();

private:
    [[noreturn]] void damaged(const QString &what) const
    {
        throw Error(QStringLiteral("The workbook is damaged: its part %1 %2.")
                        .arg(message_excerpt(name_), what));
    }
    [[noreturn]] void refuse_doctype() const
    {
        throw Error(QStringLiteral("The workbook part %1 declares a document type, which XLSX "
                                   "files never need; Norvessa refuses it for safety.")
                        .arg(message_excerpt(name_)));
    }

    // Keeps the bytes from pos_ on and reads more behind them. False at the end of the part.
    bool fill();
    void decode_append(std::string &out, const char *p, const char *e) const;
    // Raw text of the cell being read, counted against the bound before it is kept.
    void capture(const char *p, const char *e, bool decode);
    void open_element();
    const char *quick_cell(const char *p, const char *e);
    void start_element(std::string_view name, const char *attributes, const char *end, bool empty);
    void end_element(std::string_view name);
    void start_row(std::string_view r);
    void start_cell(std::string_view r, std::string_view s, std::string_view t);
    void finish_cell();
    void count_cells(std::int64_t n);
    [[noreturn]] void too_many_cells() const;
    void add_shared(std::string_view index);

    // Inputs and sink are held by reference and must outlive the scanner.
    const XlsxSheetInputs &inputs_;
    XlsxCellSink &sink_;
    QString name_;
    ZipArchive::Reader reader_;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;

    std::int64_t cells_ = 0;
    std::int64_t last_row_ = 0; // number of the last row element so far
    std::int64_t column_ = 0; // zero-based column of the cell being read
    bool in_sheet_data_ = false;
    int depth_ = 0; // elements open
    int sheet_data_depth_ = 0; // elements open around the sheet data
    bool done_ = false;
    bool in_row_ = false;
    bool in_cell_ = false;
    bool in_inline_ = false;
    // Tells an inline cell with an empty <is> from one without any: the first gives empty text,
    // the second no value.
    bool had_inline_ = false;
    int phonetic_depth_ = 0;
    Capture capture_ = Capture::None;
    std::int64_t next_column_ = 0; // zero-based column of the next cell without a reference
    CellType type_ = CellType::Number;
    std::int64_t style_ = 0;
    std::string value_;
    std::string inline_;
};

bool SheetScanner::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        // This moves the bytes, and growing below replaces the buffer, so pointers taken before a
        // fill() must not be used after it; run() takes them afresh in each round.
        std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == capacity_) {
        // pos_ is 0 here, so a full buffer is one unfinished item; only then does it grow.
        if (capacity_ >= MAX_ITEM)
            damaged(QStringLiteral("holds an XML item longer than %1, which no worksheet needs")
                        .arg(describe_byte_count(std::int64_t(MAX_ITEM))));
        std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ *= 2;
    }
    const std::int64_t got = reader_.read(buffer_.get() + end_, std::int64_t(capacity_ - end_));
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += size_t(got);
    return true;
}

void SheetScanner::decode_append(std::string &out, const char *p, const char *e) const
{
    QString entity;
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

// Adds text to the value or inline string being captured; text elsewhere is ignored. One cell's
// text can arrive in several pieces, as when a CDATA section splits it, so the bound counts both
// strings kept so far plus the new bytes.
void SheetScanner::capture(const char *p, const char *e, bool decode)
{
    std::string *out = capture_ == Capture::Value ? &value_
        : capture_ == Capture::InlineText         ? &inline_
                                                  : nullptr;
    if (out == nullptr)
        return;
    // Decoding never lengthens the text, so the raw length bounds what is kept.
    if (std::int64_t(value_.size() + inline_.size()) + (e - p) > inputs_.limits.cell_text_bytes)
        throw Error(QStringLiteral("The worksheet has a cell of more than %1 of text, more than "
                                   "Norvessa reads.")
                        .arg(describe_byte_count(inputs_.limits.cell_text_bytes)));
    if (decode)
        decode_append(*out, p, e);
    else
        append_raw_xml_text(*out, p, e);
}

inline void SheetScanner::open_element()
{
    if (++depth_ > inputs_.limits.xml_depth)
        refuse_xml_depth(name_, inputs_.limits.xml_depth);
}

// Each round handles the item at pos_: a run of text, a usual cell in one go, or one piece of
// markup. An item cut by the end of the buffer is kept, and after fill() it is scanned again from
// its start. So the element handlers are called only once the item is complete.
void SheetScanner::run()
{
    fill();
    if (end_ >= 2
        && ((uchar(buffer_[0]) == 0xFF && uchar(buffer_[1]) == 0xFE)
            || (uchar(buffer_[0]) == 0xFE && uchar(buffer_[1]) == 0xFF)))
        damaged(QStringLiteral("is not UTF-8 encoded"));
    if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
        pos_ = 3;

    while (!done_) {
        if (pos_ == end_ && !fill())
            break;
        char *const base = buffer_.get();
        const char *p = base + pos_;
        const char *const e = base + end_;
        if (*p != '<') {
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
            if (lt == nullptr) {
                if (capture_ == Capture::None)
                    pos_ = end_; // text we do not keep need not stay in the buffer
                if (!fill()) {
                    pos_ = end_;
                    break; // text after the last element: nothing of ours
                }
                continue;
            }
            capture(p, lt, true);
            pos_ = size_t(lt - base);
            continue;
        }
        // A cheap look at three bytes before quick_cell is tried. Such a cell opens and closes in
        // one step, so depth_ stays as it is.
        if (in_row_ && !in_cell_ && e - p > 3 && p[1] == 'c' && p[2] == ' ') {
            if (const char *after = quick_cell(p, e)) {
                pos_ = size_t(after - base);
                continue;
            }
        }
        // Markup: find where it ends, reading on when it runs past the buffer.
        const char *close = nullptr;
        const size_t available = size_t(e - p);
        if (available < 2) {
            if (!fill())
                damaged(QStringLiteral("ends before its XML is complete"));
            continue;
        }
        if (p[1] == '/') {
            close = static_cast<const char *>(std::memchr(p, '>', available));
            if (close) {
                std::string_view name(p + 2, size_t(close - p - 2));
                while (!name.empty() && is_space(name.back()))
                    name.remove_suffix(1);
                // Lowered before the handler runs, so that at </sheetData> depth_ counts just the
                // elements still open around it.
                --depth_;
                end_element(xml_local_name(name));
            }
        } else if (p[1] == '?') {
            const std::string_view rest(p, available);
            const size_t at = rest.find("?>", 2);
            if (at != std::string_view::npos)
                close = p + at + 1;
        } else if (p[1] == '!') {
            const std::string_view rest(p, available);
            if (rest.substr(0, 4) == "<!--") {
                // Searching from 4 keeps the dashes of "<!--" from counting as part of the end, so
                // "<!-->" is not yet a whole comment.
                const size_t at = rest.find("-->", 4);
                if (at != std::string_view::npos)
                    close = p + at + 2;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                const size_t at = rest.find("]]>", 9);
                if (at != std::string_view::npos) {
                    close = p + at + 2;
                    // Taken as it stands: in a CDATA section '&' is an ordinary character.
                    capture(p + 9, p + at, false);
                }
            } else if (available >= 9 || eof_) {
                // Here nine bytes or the end of the part have been seen, so a shorter start such
                // as "<!DOC" waits for more bytes before it is judged.
                if (rest.substr(0, 9) == "<!DOCTYPE" || rest.substr(0, 8) == "<!ENTITY")
                    refuse_doctype();
                damaged(QStringLiteral("is not well-formed XML"));
            }
        } else {
            // A start tag: '>' ends it unless quoted in an attribute value.
            const char *q = p + 1;
            while (q < e) {
                const char c = *q;
                if (c == '>') {
                    close = q;
                    break;
                }
                if (c == '"' || c == '\'') {
                    const char *quote
                        = static_cast<const char *>(std::memchr(q + 1, c, size_t(e - q - 1)));
                    if (quote == nullptr)
                        break;
                    q = quote;
                }
                ++q;
            }
            if (close) {
                const bool empty = close > p + 1 && close[-1] == '/';
                const char *name_end = p + 1;
                const char *tag_end = empty ? close - 1 : close;
                while (name_end < tag_end && !is_space(*name_end))
                    ++name_end;
                // An empty element has no end tag to lower depth_ again, so it is not counted. The
                // count goes up before start_element, which relies on it at <sheetData>.
                if (!empty)
                    open_element();
                start_element(xml_local_name(std::string_view(p + 1, size_t(name_end - p - 1))),
                    name_end, tag_end, empty);
            }
        }
        if (close == nullptr) {
            if (!fill())
                damaged(QStringLiteral("ends before its XML is complete"));
            continue;
        }
        pos_ = size_t(close - base) + 1;
    }
    // done_ is set only by </sheetData> or an empty <sheetData/>, so a part that stops earlier is
    // refused rather than read as a shorter sheet.
    if (!done_)
        damaged(in_sheet_data_ ? QStringLiteral("ends before its XML is complete")
                               : QStringLiteral("holds no sheet data"));
}

// The usual shape of a cell, <c r="B2" s="1" t="n"><v>0.25</v></c> (attributes in any order,
// each optional), read in one go; nullptr for any other shape or a cell cut by the end of the
// buffer, which the general path then reads. Most of a large sheet is such cells.
const char *SheetScanner::quick_cell(const char *p, const char *e)
{
    std::string_view r, s, t;
    const char *q = p + 2;
    for (;;) {
        while (q < e && *q == ' ')
            ++q;
        if (q >= e)
            return nullptr;
        if (*q == '>')
            break;
        // Only one-letter names with '=' and a double quote straight after are taken; for example
        // r='B2' goes to the general path.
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
        q = quote + 1;
    }
    ++q;
    if (e - q < 3 || std::memcmp(q, "<v>", 3) != 0)
        return nullptr;
    q += 3;
    const char *lt = static_cast<const char *>(std::memchr(q, '<', size_t(e - q)));
    if (lt == nullptr || e - lt < 8 || std::memcmp(lt, "</v></c>", 8) != 0)
        return nullptr;
    for (const char *x = q; x < lt; ++x)
        if (*x == '&' || *x == '\r')
            return nullptr; // references and line ends take the general path
    // The scanner's state changes only from here on. Each return of nullptr must come before this
    // line, or the general path would start and count the same cell again.
    start_cell(r, s, t);
    value_.assign(q, size_t(lt - q));
    finish_cell();
    return lt + 8;
}

// Finds an attribute's value in a start tag's attribute text. Values are taken raw: the
// attributes a worksheet's cells and rows carry are references, numbers and type codes.
struct Attributes
{
    std::string_view r, s, t;
};

// Walks name="value" pairs with blanks allowed around '='. `ok` turns false when the '=', the
// opening quote or the closing quote is missing. The results point into the given bytes, so they
// are to be used before the buffer moves; an absent attribute gives an empty view, and of a
// repeated one the last counts.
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

// Handles a complete start tag. For an empty element run() sees no end tag, so what the end would
// do happens here: a <c/> is finished and a <row/> ended at once.
void SheetScanner::start_element(
    std::string_view name, const char *attributes, const char *end, bool empty)
{
    if (!in_sheet_data_) {
        if (name == "sheetData") {
            in_sheet_data_ = true;
            done_ = empty;
            // open_element has already counted this element: inside <worksheet> depth_ is 2 here,
            // so 1 is kept for the check at the end tag.
            sheet_data_depth_ = depth_ - 1;
        }
        return;
    }
    if (in_cell_) {
        if (name == "v") {
            capture_ = empty ? Capture::None : Capture::Value;
        } else if (name == "is") {
            in_inline_ = !empty;
            had_inline_ = true;
        } else if (name == "rPh") {
            phonetic_depth_ += empty ? 0 : 1;
        } else if (name == "t" && in_inline_ && phonetic_depth_ == 0) {
            capture_ = empty ? Capture::None : Capture::InlineText;
        }
        return;
    }
    if (name == "c") {
        if (!in_row_)
            damaged(QStringLiteral("has a cell outside any row"));
        bool ok = false;
        const Attributes a = parse_attributes(attributes, end, ok);
        if (!ok)
            damaged(QStringLiteral("is not well-formed XML (a cell's attributes)"));
        start_cell(a.r, a.s, a.t);
        if (empty)
            finish_cell();
    } else if (name == "row") {
        bool ok = false;
        const Attributes a = parse_attributes(attributes, end, ok);
        if (!ok)
            damaged(QStringLiteral("is not well-formed XML (a row's attributes)"));
        start_row(a.r);
        if (empty)
            end_element("row");
    }
}

void SheetScanner::end_element(std::string_view name)
{
    if (!in_sheet_data_)
        return;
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
        // A row left open is XML no spreadsheet writes; taking it or not would be a guess.
        if (in_row_)
            damaged(QStringLiteral("is not well-formed XML (a row is left open)"));
        // Equal when as many elements were closed as were opened inside the sheet data; one that
        // stays open, say between two rows, leaves depth_ one too high.
        if (depth_ != sheet_data_depth_)
            damaged(QStringLiteral("is not well-formed XML (an element is left open)"));
        done_ = true; // nothing after the cells matters
    }
}

// A row without a number follows the last one: after row 7 comes 8. Numbers must rise, since sinks
// rely on that order; with last_row_ at 0 to begin with, a first row numbered 0 is refused by the
// same test.
void SheetScanner::start_row(std::string_view r)
{
    if (in_row_)
        damaged(QStringLiteral("has a row inside another row"));
    const std::int64_t rows = last_row_;
    std::int64_t number = rows + 1;
    if (!r.empty() && !parse_count(r, number))
        damaged(QStringLiteral("has a row with an unreadable number"));
    if (number > MAX_ROWS)
        throw Error(QStringLiteral("The worksheet has a row beyond number %L1, the last a "
                                   "worksheet can have.")
                        .arg(MAX_ROWS));
    if (number <= rows)
        throw Error(QStringLiteral("The worksheet lists row %L1 after row %L2; its rows are out "
                                   "of order.")
                        .arg(number)
                        .arg(rows));
    last_row_ = number;
    in_row_ = true;
    sink_.start_row(number);
    // Columns start over; otherwise the first cell of this row would look out of order.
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

// Works out the cell's column, type and style and clears what the last cell left. A cell without a
// reference takes the column after the previous cell's.
void SheetScanner::start_cell(std::string_view r, std::string_view s, std::string_view t)
{
    std::int64_t column = next_column_;
    if (!r.empty()) {
        std::int64_t letters = 0;
        column = 0;
        // The letters are a number in base 26 with A as 1: XFD is (24 * 26 + 6) * 26 + 4 = 16,384.
        // The loop stops once the number passes MAX_COLUMNS, so a long run of letters cannot
        // overflow it.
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
        // Zero-based from here on: B2 gives 1.
        column -= 1;
    }
    // Reached by a cell without a reference that follows one in XFD, where next_column_ is 16,384.
    if (column >= MAX_COLUMNS)
        throw Error(QStringLiteral("The worksheet has a cell beyond column XFD (number %L1), "
                                   "the last a worksheet can have.")
                        .arg(MAX_COLUMNS));
    // next_column_ is one past the last cell, so a column given twice is refused as well.
    if (column < next_column_)
        throw Error(QStringLiteral("The worksheet lists the cells of row %L1 out of order.")
                        .arg(last_row_));
    // Only the gap is counted here: D after A skips B and C, so 3 - 1 = 2. finish_cell counts the
    // cell itself.
    count_cells(column - next_column_);
    next_column_ = column + 1;
    column_ = column;

    style_ = 0;
    // An unreadable style does not stop the cell; it is set back to 0 because parse_count may have
    // left a partial number.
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

// Resolves the zero-based index against the table; the message counts from 1, so it names index +
// 1. parse_count rules out negative numbers, which leaves only the upper end to check.
void SheetScanner::add_shared(std::string_view index_text)
{
    std::int64_t index = 0;
    if (!parse_count(index_text, index))
        damaged(QStringLiteral("has a shared-string cell with an unreadable index"));
    const XlsxSharedStrings &strings = inputs_.strings;
    if (index >= strings.size())
        throw Error(QStringLiteral("The worksheet refers to shared string number %L1, but the "
                                   "workbook holds only %L2.")
                        .arg(index + 1)
                        .arg(strings.size()));
    sink_.shared_string(column_, qsizetype(index), strings.at(qsizetype(index)));
}

QString utf8_text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Makes one sink call for the cell, chosen by its type, or throws. Both the general path and
// quick_cell end here, so they agree on what a cell means.
void SheetScanner::finish_cell()
{
    in_cell_ = false;
    capture_ = Capture::None;
    count_cells(1);
    // An inline string has its text in inline_, not in value_, so it is settled before value_ is
    // tested for being empty.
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
        // A style number beyond the table counts as not a date.
        const bool date = style_ < std::int64_t(inputs_.date_styles.size())
            && inputs_.date_styles[size_t(style_)];
        if (date) {
            double serial = 0;
            const char *b = value_.data();
            const auto [end, error] = std::from_chars(b, b + value_.size(), serial);
            // The whole value must parse. If it does not, or excel_serial_text gives no text, the
            // cell falls back to the plain number.
            if (error == std::errc() && end == b + value_.size()) {
                if (const auto text = excel_serial_text(serial, inputs_.date1904)) {
                    sink_.text(column_, *text);
                    break;
                }
            }
        }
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
        sink_.text(column_, text ? *text : utf8_text(value_));
        break;
    }
    case CellType::FormulaText:
        sink_.text(column_, unescape_office_text(utf8_text(value_)));
        break;
    case CellType::Error:
    case CellType::Inline:
        sink_.text(column_, utf8_text(value_));
        break;
    }
}

// The whole sheet as a grid: rows left out become empty rows, gaps cells without a value.
class GridSink final : public XlsxCellSink
{
public:
    explicit GridSink(const XlsxSheetInputs &inputs)
        : inputs_(inputs)
    {
        // -1 marks a string that has not been placed in the grid text yet.
        string_offsets_.assign(size_t(inputs.strings.size()), -1);
    }

    // Brings the grid to the row before `number`: if two rows are stored and row 5 begins, rows 3
    // and 4 are added empty. The row itself is added by end_row.
    void start_row(std::int64_t number) override
    {
        // Empty rows cost one index each, and the scanner's row bound caps them.
        while (grid_.row_count() < number - 1)
            grid_.end_row();
        next_column_ = 0;
    }
    void end_row() override { grid_.end_row(); }
    void no_value(std::int64_t column) override
    {
        fill_to(column);
        grid_.add_empty_cell();
    }
    void number(std::int64_t column, std::string_view raw) override
    {
        fill_to(column);
        // The digits are written straight into the grid's text and the cell then points at them,
        // without a temporary string for each number.
        QString &text = grid_.buffer();
        const qsizetype offset = text.size();
        const size_t n = raw.size();
        bool ascii = true;
        for (size_t i = 0; i < n; ++i)
            ascii &= uchar(raw[i]) < 0x80;
        if (ascii) {
            text.resize(offset + qsizetype(n));
            QChar *out = text.data() + offset;
            for (size_t i = 0; i < n; ++i)
                out[i] = QChar(char16_t(uchar(raw[i])));
        } else {
            text.append(QString::fromUtf8(raw.data(), qsizetype(n)));
        }
        grid_.add_cell_at(offset, text.size() - offset, CellGrid::Kind::Number);
        check_characters();
    }
    void shared_string(std::int64_t column, qsizetype index, QStringView s) override
    {
        fill_to(column);
        // A string used by many cells is held once.
        qsizetype &offset = string_offsets_[size_t(index)];
        // The first use appends the text and keeps its offset; later uses point at the same place.
        // This relies on one index always having the same text.
        if (offset < 0) {
            offset = grid_.buffer().size();
            grid_.buffer().append(s);
        }
        grid_.add_cell_at(offset, s.size(), CellGrid::Kind::Text);
        check_characters();
    }
    void text(std::int64_t column, const QString &text) override
    {
        fill_to(column);
        grid_.add_cell(text, CellGrid::Kind::Text);
        check_characters();
    }

    CellGrid take() { return std::move(grid_); }

private:
    // Adds empty cells up to `column` and counts the caller's own cell as present: with
    // next_column_ 1 and column 3 it adds two and leaves 4. The caller must then add exactly one
    // cell.
    void fill_to(std::int64_t column)
    {
        for (; next_column_ < column; ++next_column_)
            grid_.add_empty_cell();
        next_column_ = column + 1;
    }
    void check_characters()
    {
        if (grid_.buffer().size() > inputs_.limits.cell_characters)
            throw Error(QStringLiteral("The worksheet holds more than %L1 characters of cell "
                                       "text, more than Norvessa reads.")
                            .arg(inputs_.limits.cell_characters));
    }

    const XlsxSheetInputs &inputs_;
    CellGrid grid_;
    std::vector<qsizetype> string_offsets_; // where each shared string sits in the grid text
    std::int64_t next_column_ = 0;
};

} // namespace

void read_xlsx_sheet(const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs,
    XlsxCellSink &sink)
{
    SheetScanner scanner(archive, index, inputs, sink);
    scanner.run();
}

CellGrid read_xlsx_sheet(
    const ZipArchive &archive, std::uint64_t index, const XlsxSheetInputs &inputs)
{
    GridSink sink(inputs);
    read_xlsx_sheet(archive, index, inputs, sink);
    return sink.take();
}

} // namespace norvessa
