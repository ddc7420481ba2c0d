// The worksheet and shared-string readers behind a valid archive. The input is split at
// "\xFF\xFF" (bytes UTF-8 never holds): the sheet XML, then the shared-string XML, then the
// styles XML; a part the input leaves out is left out of the workbook. The rest of the
// workbook is fixed and valid, and the parts are stored uncompressed, so every mutation
// reaches the XML readers rather than the archive's checksums. The table streamed from the
// sheet must be the one parsed from the sheet's whole grid.
//
// A sheet part that begins with "\xFF\xFE" instead has the rest of its first line cut out:
// the number there (a count of spaces) is inserted as white space after the first '>', so
// that the scanner's reads split the XML at a chosen place past its first buffer.
#include "fuzz_support.h"

#include "io/vendor_table.h"
#include "io/xlsx/xlsx_reader.h"

#include <QFile>
#include <zip.h>

#include <string>
#include <vector>

using namespace norvessa;

namespace {

const char *const CONTENT_TYPES
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const char *const ROOT_RELS
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
const char *const WORKBOOK
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Spectra\" sheetId=\"1\" r:id=\"rIdS1\"/></sheets></workbook>";

std::string relationship(const char *id, const char *type, const char *target)
{
    return std::string("<Relationship Id=\"") + id
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
        + "\" Target=\"" + target + "\"/>";
}

// libzip reads `data` only in zip_close(), so it must live until then.
void add(zip_t *archive, const char *name, const QByteArray &data)
{
    zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t index = source == nullptr
        ? -1
        : zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) {
        std::fprintf(stderr, "libzip: %s\n", zip_strerror(archive));
        std::abort();
    }
}

// White space after the sheet's first '>' as the "\xFF\xFE<count>\n" prefix asks for.
QByteArray padded_sheet(QByteArray sheet)
{
    if (!sheet.startsWith("\xFF\xFE"))
        return sheet;
    const qsizetype line_end = sheet.indexOf('\n');
    const QByteArray count_text = sheet.mid(2, line_end < 0 ? -1 : line_end - 2);
    sheet.remove(0, line_end < 0 ? sheet.size() : line_end + 1);
    bool ok = false;
    const qint64 count = count_text.trimmed().toLongLong(&ok);
    if (!ok || count <= 0 || count > (qint64(3) << 20))
        return sheet;
    const qsizetype at = sheet.indexOf('>');
    sheet.insert(at < 0 ? sheet.size() : at + 1, QByteArray(qsizetype(count), ' '));
    return sheet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes_of(data, size);
    QByteArrayList sections;
    for (qsizetype from = 0;;) {
        const qsizetype at = sections.size() < 2 ? input.indexOf("\xFF\xFF", from) : -1;
        sections.append(input.sliced(from, (at < 0 ? input.size() : at) - from));
        if (at < 0)
            break;
        from = at + 2;
    }
    const QByteArray sheet = padded_sheet(sections.value(0));
    const bool has_strings = sections.size() > 1;
    const bool has_styles = sections.size() > 2;

    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + relationship("rIdS1", "worksheet", "worksheets/sheet1.xml");
    if (has_strings)
        rels += relationship("rIdT", "sharedStrings", "sharedStrings.xml");
    if (has_styles)
        rels += relationship("rIdY", "styles", "styles.xml");
    rels += "</Relationships>";

    const QString path = fuzz::scratch_dir().filePath(QStringLiteral("book.xlsx"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        std::abort();
    const QByteArray fixed_rels = QByteArray::fromStdString(rels);
    static const QByteArray content_types(CONTENT_TYPES), root_rels(ROOT_RELS),
        workbook(WORKBOOK);
    add(archive, "[Content_Types].xml", content_types);
    add(archive, "_rels/.rels", root_rels);
    add(archive, "xl/workbook.xml", workbook);
    add(archive, "xl/_rels/workbook.xml.rels", fixed_rels);
    add(archive, "xl/worksheets/sheet1.xml", sheet);
    if (has_strings)
        add(archive, "xl/sharedStrings.xml", sections[1]);
    if (has_styles)
        add(archive, "xl/styles.xml", sections[2]);
    if (zip_close(archive) < 0) {
        std::fprintf(stderr, "libzip: %s\n", zip_strerror(archive));
        std::abort();
    }
    // The table streamed from the sheet and the one parsed from the sheet's whole grid agree.
    const fuzz::Outcome streamed = fuzz::outcome_of([&] { return load_vendor_spectral_table(path); });
    const fuzz::Outcome grid = fuzz::outcome_of([&] {
        return parse_vendor_spectral_table(read_xlsx_active_sheet(path), QStringLiteral("book.xlsx"));
    });
    fuzz::expect_same(streamed, grid, "the streamed sheet and its grid");
    return 0;
}
