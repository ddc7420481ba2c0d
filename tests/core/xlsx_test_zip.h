/*
 * Test data passes through a vector of ZipPart: book_parts turns a Book into parts, part_named
 * finds one to edit, write_zip stores them, and read_zip loads an archive back into the same form.
 * patch_declared_size edits the bytes of a finished file, so it comes after write_zip. Apart from
 * book_parts and part_named, the helpers report failures through gtest; an ASSERT inside one
 * leaves only that helper, and the calling test goes on.
 */
#pragma once

// Builds small XLSX archives for the reader tests with libzip: the parts of a minimal
// workbook, which a test may replace, drop or corrupt before writing.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

namespace norvessa::testing {

struct ZipPart
{
    std::string name;
    std::string data;
};

// Replaces whatever archive is at the path. A name that occurs twice in the parts fails the test,
// because zip_file_add refuses an existing entry unless it is told to overwrite.
inline void write_zip(const QString &path, const std::vector<ZipPart> &parts)
{
    int error = 0;
    zip_t *archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "libzip error " << error;
    for (const ZipPart &part : parts) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // parts must stay unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, part.data.data(), part.data.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The entries are compressed and written here, so errors in writing the file show up at this
    // call and not at the adds above.
    ASSERT_EQ(zip_close(archive), 0);
}

struct Book
{
    // Inserted as raw XML without escaping. When sheet_prefix is set, the elements in here must
    // carry the prefix themselves.
    std::vector<std::string> sheets { "" }; // the inner XML of each sheet's <sheetData>
    // Counts from zero and is not checked against the number of sheets, so a test can name a tab
    // that does not exist.
    int active = -1; // activeTab; -1 writes no workbookView
    bool date1904 = false;
    std::string shared_strings; // the <si> items; empty writes no shared-string part
    std::string styles; // the inner XML of <styleSheet>; empty writes no styles part
    // Must end in the colon: book_parts drops the last character to get the name for the xmlns
    // declaration.
    std::string sheet_prefix; // e.g. "x:" to write the sheets with a namespace prefix
};

inline const char *MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char *REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::vector<ZipPart> book_parts(const Book &book)
{
    const std::string rel_type = std::string(REL_NS) + "/";
    std::vector<ZipPart> parts;
    // The type list is left empty, so no part has a declared content type.
    parts.push_back({ "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" });
    parts.push_back({ "_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\""
            + rel_type + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" });
    std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\""
        + std::string(MAIN_NS) + "\" xmlns:r=\"" + REL_NS + "\">";
    if (book.date1904)
        workbook += "<workbookPr date1904=\"1\"/>";
    if (book.active >= 0)
        workbook += "<bookViews><workbookView activeTab=\"" + std::to_string(book.active)
            + "\"/></bookViews>";
    workbook += "<sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        // Sheet index 0 becomes Sheet1 with sheetId 1, relationship rIdS1 and part
        // xl/worksheets/sheet1.xml. The target omits "xl/" because it is relative to the
        // workbook's folder.
        const std::string n = std::to_string(i + 1);
        workbook += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rIdS" + n + "\"/>";
        rels += "<Relationship Id=\"rIdS" + n + "\" Type=\"" + rel_type
            + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        const std::string &p = book.sheet_prefix;
        // With "x:" this gives xmlns:x and the elements x:worksheet and x:sheetData; with no
        // prefix it declares the default namespace.
        const std::string ns = p.empty() ? "xmlns" : "xmlns:" + p.substr(0, p.size() - 1);
        parts.push_back({ "xl/worksheets/sheet" + n + ".xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "worksheet " + ns + "=\"" + MAIN_NS
                + "\"><" + p + "sheetData>" + book.sheets[i] + "</" + p + "sheetData></" + p
                + "worksheet>" });
    }
    workbook += "</sheets></workbook>";
    // The relationship and its part are added together, so the workbook never points at a missing
    // string table unless a test removes the part.
    if (!book.shared_strings.empty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + rel_type
            + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back({ "xl/sharedStrings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
            "xmlns=\""
                + std::string(MAIN_NS) + "\">" + book.shared_strings + "</sst>" });
    }
    if (!book.styles.empty()) {
        rels += "<Relationship Id=\"rIdY\" Type=\"" + rel_type + "styles\" Target=\"styles.xml\"/>";
        parts.push_back({ "xl/styles.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
            "xmlns=\""
                + std::string(MAIN_NS) + "\">" + book.styles + "</styleSheet>" });
    }
    rels += "</Relationships>";
    // These two go in last because the sheets and the optional parts above keep adding to their
    // text.
    parts.push_back({ "xl/workbook.xml", workbook });
    parts.push_back({ "xl/_rels/workbook.xml.rels", rels });
    return parts;
}

// Uses EXPECT because gtest's ASSERT needs a function returning void. If the archive does not
// open, the result is empty.
inline std::vector<ZipPart> read_zip(const QString &path)
{
    std::vector<ZipPart> parts;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << "libzip error " << error;
    if (archive == nullptr)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        // Sized from the directory's inflated size; the read below must deliver exactly that many
        // bytes.
        std::string data(st.size, '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, data.data(), data.size()), zip_int64_t(data.size()));
        zip_fclose(file);
        parts.push_back({ st.name, data });
    }
    zip_discard(archive);
    return parts;
}

// Returns the first match, or null. The pointer goes into the vector, so adding or removing parts
// can invalidate it.
inline ZipPart *part_named(std::vector<ZipPart> &parts, const std::string &name)
{
    for (ZipPart &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Makes the archive's directory (central and local headers) claim another inflated size for
// one entry, as a hostile file would.
inline void patch_declared_size(const QString &path, const std::string &entry, quint32 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // ZIP fields are little-endian: bytes 34 12 (hex) read as 0x1234. The uchar casts keep bytes
    // of 0x80 and above from turning negative.
    const auto u16
        = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    const auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    // A central header has 46 fixed bytes before its name, a local one 30, so this bound keeps the
    // fixed fields of both within the array.
    for (qsizetype i = 0; i + 46 < bytes.size(); ++i) {
        if (bytes.mid(i, 4) == QByteArray("PK\x03\x04", 4)
            && bytes.mid(i + 30, u16(i + 26)) == QByteArray::fromStdString(entry)) {
            // Only the inflated size changes; the compressed size, the checksum and the data keep
            // their values.
            put32(i + 22, size);
            ++patched;
        } else if (bytes.mid(i, 4) == QByteArray("PK\x01\x02", 4)
            && bytes.mid(i + 46, u16(i + 28)) == QByteArray::fromStdString(entry)) {
            put32(i + 24, size);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2) << "entry " << entry << " not found in both headers";
    // The patches overwrite bytes in place, so the length is unchanged and writing from the start
    // replaces the whole file.
    file.seek(0);
    file.write(bytes);
}

} // namespace norvessa::testing
