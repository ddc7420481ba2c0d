/*
 * Builds a complete xlsx package in memory from sheets of cells and hands the bytes to an atomic
 * file write. xlsx_bytes checks the sheet sizes, renders each XML part to a QByteArray, lets
 * libzip compress the parts into a memory buffer and reads that buffer back. The parts refer to
 * each other by name and relationship id, and the helpers derive both from the sheet's position,
 * so their numbering has to change together. Text passes through xlsx_escape_text on its way into
 * the XML, and doubles through write_number.
 */
#include "io/xlsx/xlsx_writer.h"

#include "io/atomic_write.h"
#include "util/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <zip.h>

namespace norvessa {

namespace {

// The limits of the xlsx worksheet grid: the last column is XFD and the last row 1048576.
// xlsx_bytes tests them before it renders any sheet, so sheet_xml can narrow a column index to
// int.
constexpr int MAX_COLUMNS = 16384;
constexpr int MAX_ROWS = 1048576;

// The package's parts list, with one worksheet override per sheet.
QByteArray content_types(size_t sheets)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" "
                     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/xl/workbook.xml\" "
                     "ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // The part names count from 1 and must match the entry names that xlsx_bytes gives the
    // worksheets, or a reader finds no content type for the sheet.
    for (size_t i = 1; i <= sheets; ++i)
        xml += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(qulonglong(i))
            + ".xml\" "
              "ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    xml += "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
    return xml;
}

const char ROOT_RELS[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/>"
      "</Relationships>";

// This override, the relationship below and the docProps/core.xml part belong together; xlsx_bytes
// adds all three or none.
const char CORE_PROPERTIES_TYPE[]
    = "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";

// rId2 is free because ROOT_RELS uses only rId1; another entry there would need an id of its own.
const char CORE_PROPERTIES_REL[]
    = "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
      "core-properties\" Target=\"docProps/core.xml\"/>";

// Worksheets are rId1 … rIdN, the styles rId(N + 1).
QByteArray workbook_rels(size_t sheets)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 1; i <= sheets; ++i)
        xml += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(i))
            + "\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "worksheet\" "
              "Target=\"worksheets/sheet"
            + QByteArray::number(qulonglong(i)) + ".xml\"/>";
    // The styles id comes after the last sheet's, so it cannot clash with the rId1 to rIdN that
    // workbook_xml writes: with three sheets it is rId4.
    xml += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(sheets + 1))
        + "\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
          "Target=\"styles.xml\"/>"
          "</Relationships>";
    return xml;
}

// The least a spreadsheet program expects: one font, the two required fills, one border and
// the default cell format.
const char STYLES[]
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
      "xfId=\"0\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>";

bool is_hex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Pads to four upper-case hex digits, so code 0x1F becomes _x001F_. The prefix is joined after
// toUpper has run and keeps its lower-case x, which unescaping looks for.
void append_escape(QString &out, char16_t code)
{
    out += QLatin1String("_x") + QString::number(uint(code), 16).rightJustified(4, u'0').toUpper()
        + QLatin1Char('_');
}

// Element escaping leaves quotes alone, but inside an attribute one would end the value early.
// They are replaced after the general escaping; the other way round, the ampersand of &quot; would
// be escaped again.
QByteArray attribute_text(const QString &text)
{
    QByteArray escaped = xlsx_escape_text(text);
    escaped.replace("\"", "&quot;");
    return escaped;
}

// Shortest round-trip text of a double into `out` (40 bytes), with ".0" added to whole
// numbers so readers keep them apart from integers. Returns the length.
qsizetype write_number(double value, char *out)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(out, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
        return value < 0 ? 4 : 3;
    }
    // The limit of 36 leaves room in the 40 bytes for the two characters that may follow. 3.0
    // comes out as "3" and gets ".0"; 1e+22 has an exponent and stays as it is.
    char *end = std::to_chars(out, out + 36, value).ptr;
    if (std::find_if(out, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end - out;
}

// Expects a sheet within the row and column limits. Cells are written in row and column order,
// each with its own reference such as B3, so empty cells can be left out without shifting their
// neighbours.
QByteArray sheet_xml(const XlsxSheet &sheet)
{
    QByteArray xml;
    size_t cells = 0;
    // Empty cells count as well, so a sparse sheet reserves more than it fills. The figure is only
    // an estimate; long texts make the buffer grow.
    for (const auto &row : sheet.rows)
        cells += row.size();
    xml.reserve(qsizetype(4096 + 48 * cells)); // a number cell takes about 40 bytes
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The cols element has to come before sheetData in a worksheet, and it is left out when there
    // are no widths because the schema does not allow an empty one.
    if (!sheet.column_widths.empty()) {
        xml += "<cols>";
        for (size_t c = 0; c < sheet.column_widths.size(); ++c) {
            const QByteArray index = QByteArray::number(qulonglong(c + 1));
            xml += "<col min=\"" + index + "\" max=\"" + index + "\" width=\""
                + xlsx_number_text(sheet.column_widths[c]) + "\" customWidth=\"1\"/>";
        }
        xml += "</cols>";
    }
    xml += "<sheetData>";
    // Column letters are worked out once per sheet and reused for every row. The list grows
    // without gaps up to the column in hand, so its index is always the column index.
    std::vector<QByteArray> column_names;
    char number[40];
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const QByteArray row_number = QByteArray::number(qulonglong(r + 1));
        xml.append("<row r=\"").append(row_number).append("\">");
        const auto &cells = sheet.rows[r];
        for (size_t c = 0; c < cells.size(); ++c) {
            // The row element is still written when all its cells are empty; only the cells are
            // dropped.
            if (std::holds_alternative<std::monostate>(cells[c]))
                continue;
            while (column_names.size() <= c)
                column_names.push_back(xlsx_column_name(int(column_names.size())).toLatin1());
            // The cell gets no s attribute, so it uses format 0, the only one STYLES defines. The
            // opening tag stays unfinished here because each branch below closes it with or
            // without a type.
            xml.append("<c r=\"").append(column_names[c]).append(row_number);
            if (const auto *text = std::get_if<XlsxText>(&cells[c])) {
                xml.append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                    .append(xlsx_escape_text(text->text()))
                    .append("</t></is></c>");
            } else if (const auto *integer = std::get_if<qint64>(&cells[c])) {
                // 40 characters are ample: the longest qint64 takes 20, sign included.
                const auto end = std::to_chars(number, number + sizeof number, *integer).ptr;
                xml.append("\"><v>").append(number, end - number).append("</v></c>");
            } else {
                const double value = std::get<double>(cells[c]);
                const qsizetype length = write_number(value, number);
                // A cell cannot hold NaN or infinity as a number; keep what it was as text.
                if (std::isfinite(value))
                    xml.append("\"><v>").append(number, length).append("</v></c>");
                else
                    xml.append("\" t=\"inlineStr\"><is><t>")
                        .append(number, length)
                        .append("</t></is></c>");
            }
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

QByteArray workbook_xml(const std::vector<XlsxSheet> &sheets)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     "<sheets>";
    // sheetId and the relationship id both come from the position in the vector. rId1 must lead to
    // sheet1.xml through workbook_rels, or names and contents would be paired wrongly.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray id = QByteArray::number(qulonglong(i + 1));
        xml += "<sheet name=\"" + attribute_text(sheets[i].name) + "\" sheetId=\"" + id
            + "\" r:id=\"rId" + id + "\"/>";
    }
    xml += "</sheets></workbook>";
    return xml;
}

QByteArray core_properties_xml(const XlsxSheet &sheet)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:title>"
        + xlsx_escape_text(sheet.title) + "</dc:title><dc:description>"
        + xlsx_escape_text(sheet.description) + "</dc:description></cp:coreProperties>";
}

// A part with one more entry before its closing tag.
QByteArray with_entry(const QByteArray &part, const char *closing, const char *entry)
{
    QByteArray bytes(part);
    bytes.insert(bytes.lastIndexOf(closing), entry);
    return bytes;
}

// Throws, so the code after a call may rely on the failed condition being false. The text is
// copied into the Error, and the pointer only has to stay valid during the call.
[[noreturn]] void zip_failure(const char *what)
{
    throw Error(QStringLiteral("Could not build the workbook: %1.").arg(QString::fromUtf8(what)));
}

} // namespace

// Letters are digits in base 26 without a zero, hence the n - 1 at each step. Index 27 gives n =
// 28: 27 % 26 = 1 is B, then n = 1 gives A, so the name is AB. Index 16383 gives XFD, and a
// negative index an empty string.
QString xlsx_column_name(int index)
{
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QByteArray xlsx_escape_text(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied whole and both halves are consumed. It must be tested
        // before the single-surrogate case, which would turn each half into U+FFFD.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (u == u'&') {
            out += QLatin1String("&amp;");
        } else if (u == u'<') {
            out += QLatin1String("&lt;");
        } else if (u == u'>') {
            // CR needs its own branch ahead of the control characters, or it would be written as
            // _x000D_ instead of a character reference.
            out += QLatin1String("&gt;");
        } else if (u == u'\r') {
            out += QLatin1String("&#13;");
        } else if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) {
            // Only the underscore is consumed, so "_x000D_" comes out as "_x005F_x000D_". The
            // closing underscore is looked at again on its own and may begin the next escape, as
            // in "_x0041_x0042_".
            append_escape(out, u);
        } else if (u == u'_' && i + 6 < n && text.at(i + 1) == QLatin1Char('x')
            && is_hex(text.at(i + 2)) && is_hex(text.at(i + 3)) && is_hex(text.at(i + 4))
            && is_hex(text.at(i + 5)) && text.at(i + 6) == QLatin1Char('_')) {
            out += QLatin1String("_x005F_");
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// Not a number and the infinities come out as "nan", "inf" and "-inf".
QByteArray xlsx_number_text(double value)
{
    char buffer[40];
    return QByteArray(buffer, write_number(value, buffer));
}

// The vector holds a copy of the sheet, so its cells are in memory twice while the workbook is
// built.
QByteArray xlsx_bytes(const XlsxSheet &sheet)
{
    return xlsx_bytes(std::vector<XlsxSheet> { sheet });
}

QByteArray xlsx_bytes(const std::vector<XlsxSheet> &sheets)
{
    if (sheets.empty())
        throw Error(QStringLiteral("A workbook needs at least one sheet."));
    // All sheets are checked before any is rendered, so an oversized last sheet fails without the
    // cost of the ones before it.
    for (const XlsxSheet &sheet : sheets) {
        if (sheet.rows.size() > size_t(MAX_ROWS))
            throw Error(QStringLiteral("A worksheet holds at most %1 rows.").arg(MAX_ROWS));
        for (const auto &row : sheet.rows)
            if (row.size() > size_t(MAX_COLUMNS))
                throw Error(
                    QStringLiteral("A worksheet holds at most %1 columns.").arg(MAX_COLUMNS));
    }

    // The parts must outlive zip_close, which is when libzip reads them. The document
    // properties are the first sheet's.
    const XlsxSheet &first = sheets.front();
    // One flag decides about the content type, the relationship and the part itself, which keeps
    // the package consistent. Titles and descriptions of later sheets are ignored.
    const bool properties = !first.title.isEmpty() || !first.description.isEmpty();
    const QByteArray types = content_types(sheets.size());
    std::vector<std::pair<QByteArray, QByteArray>> parts = {
        { "[Content_Types].xml",
            properties ? with_entry(types, "</Types>", CORE_PROPERTIES_TYPE) : types },
        { "_rels/.rels",
            properties ? with_entry(ROOT_RELS, "</Relationships>", CORE_PROPERTIES_REL)
                       : QByteArray(ROOT_RELS) },
        { "xl/workbook.xml", workbook_xml(sheets) },
        { "xl/_rels/workbook.xml.rels", workbook_rels(sheets.size()) },
        { "xl/styles.xml", QByteArray(STYLES) },
    };
    // The list has to be complete before the zip step, which takes raw pointers into these byte
    // arrays.
    for (size_t i = 0; i < sheets.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml",
            sheet_xml(sheets[i]));
    if (properties)
        parts.emplace_back("docProps/core.xml", core_properties_xml(first));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        zip_failure(zip_error_strerror(&error));
    std::unique_ptr<zip_source_t, void (*)(zip_source_t *)> buffer_owner(buffer, zip_source_free);
    zip_source_keep(buffer); // stays ours after zip_close, so its bytes can be read back
    // ZIP_TRUNCATE starts an empty archive and ignores what the buffer holds.
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // The message belongs to the error object, so it is copied before the object is cleaned
        // up.
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_failure(reason.toUtf8().constData());
    }
    for (const auto &[name, bytes] : parts) {
        // The final 0 tells libzip not to free the bytes, which remain the property of parts.
        zip_source_t *source
            = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source) {
            zip_discard(archive);
            zip_failure(name.constData());
        }
        const zip_int64_t index
            = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes over the source only when it succeeds; after a failure it still has
        // to be freed here.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            zip_failure(name.constData());
        }
        // Fast deflate: the sheet is repetitive XML, and a higher level buys little.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The compression happens here, so most of the work and many of the possible errors do too. A
    // failed close leaves the archive open: its message is copied first, then zip_discard releases
    // it.
    if (zip_close(archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_failure(reason.toUtf8().constData());
    }

    QByteArray bytes;
    if (zip_source_open(buffer) != 0)
        zip_failure("open");
    // The size is the position at the end of the buffer; without the seek back to the start the
    // read would return nothing.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size < 0) {
        zip_source_close(buffer);
        zip_failure("size");
    }
    bytes.resize(qsizetype(size));
    // A short read counts as a failure, so a truncated workbook is never returned.
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    if (read != size)
        zip_failure("read");
    return bytes;
}

// The bytes are complete before the file write begins, so a sheet that cannot be stored throws
// without touching the path.
void write_xlsx(const QString &path, const XlsxSheet &sheet)
{
    write_file_atomically(path, xlsx_bytes(sheet));
}

void write_xlsx(const QString &path, const std::vector<XlsxSheet> &sheets)
{
    write_file_atomically(path, xlsx_bytes(sheets));
}

} // namespace norvessa
