/*
 * Finds the parts of a workbook that a reader needs and works out which cell formats show dates.
 * The path runs from the package relationships to the workbook part, then through that part's own
 * relationships to the active sheet, the shared strings and the styles. The part names found this
 * way are what the later readers are given, the styles reader here among them. A missing workbook
 * or sheet part throws an Error, while missing strings or styles leave an empty result. XML parts
 * are read through XlsxPartXml under the caller's limits.
 */
#include "io/xlsx/xlsx_workbook.h"

#include "io/xlsx/xlsx_part_xml.h"
#include "io/xlsx/xlsx_values.h"
#include "util/error.h"
#include "util/quoted_literal.h"

#include <QHash>
#include <QLocale>

namespace norvessa {

namespace {

struct Relationship
{
    QString id;
    QString type;
    QString target; // archive entry name, resolved
};

// "xl/worksheets/../sharedStrings.xml" -> "xl/sharedStrings.xml"; a target starting with '/'
// is taken from the archive root.
QString resolve_target(const QString &base_folder, QStringView target)
{
    // base_folder must be empty or end in a slash, as folder_of returns it, because the two are
    // joined without a separator.
    const QString joined
        = target.startsWith(u'/') ? target.mid(1).toString() : base_folder + target.toString();
    QStringList parts;
    for (const QString &segment : joined.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        // A ".." with no folder left to leave is dropped, so the result cannot point above the
        // archive root.
        if (segment == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    return parts.join(u'/');
}

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a part at the root gives an empty
// string.
QString folder_of(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name stands for the package
// itself and gives "_rels/.rels".
QString relations_part_of(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return folder_of(part) + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
}

// Targets are resolved against the owner's folder, so callers can look them up in the archive
// directly. An owner without a relationships part has no relationships, which is not an error
// here.
std::vector<Relationship> read_relationships(
    const ZipArchive &archive, const QString &owner, const XlsxLimits &limits)
{
    std::vector<Relationship> result;
    const auto index = archive.find(relations_part_of(owner));
    if (!index)
        return result;
    XlsxPartXml part(
        archive, *index, limits.small_part_bytes, limits.small_part_elements, limits);
    const QString base = folder_of(owner);
    for (;;) {
        const auto token = part.next();
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token != QXmlStreamReader::StartElement || part.xml().name() != u"Relationship")
            continue;
        const auto attributes = part.xml().attributes();
        // An external target is an address outside the archive, so resolving it to an entry name
        // would make no sense.
        if (plain_attribute(attributes, u"TargetMode") == u"External")
            continue;
        result.push_back({ plain_attribute(attributes, u"Id").toString(),
            plain_attribute(attributes, u"Type").toString(),
            resolve_target(base, plain_attribute(attributes, u"Target")) });
    }
    return result;
}

// Relationship types differ between transitional and strict files only in their prefix.
const Relationship *find_type(const std::vector<Relationship> &relations, QStringView suffix)
{
    // The first match wins. The pointer leads into the caller's vector and holds only while that
    // vector lives unchanged.
    for (const Relationship &r : relations)
        if (r.type.endsWith(suffix))
            return &r;
    return nullptr;
}

// A sheet as the workbook lists it. The name serves the messages, and the relationship id leads to
// the sheet's part.
struct SheetEntry
{
    QString name;
    QString relation_id;
};

QString sheet_count_text(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 sheet") : QStringLiteral("%1 sheets").arg(n);
}

} // namespace

XlsxWorkbookParts read_xlsx_workbook_parts(const ZipArchive &archive, const XlsxLimits &limits)
{
    // This usual location is the fallback when the package relationships name no office document.
    QString workbook_part = QStringLiteral("xl/workbook.xml");
    const std::vector<Relationship> package = read_relationships(archive, QString(), limits);
    if (const Relationship *office = find_type(package, u"/officeDocument"))
        workbook_part = office->target;
    const auto workbook_index = archive.find(workbook_part);
    if (!workbook_index)
        throw Error(QStringLiteral("The file is not an XLSX workbook: it holds no workbook part "
                                   "(%1).")
                        .arg(message_excerpt(workbook_part)));

    XlsxWorkbookParts parts;
    // Kept in document order, because activeTab is a zero-based position in this list.
    std::vector<SheetEntry> sheets;
    qsizetype active = 0;
    bool seen_view = false;
    {
        XlsxPartXml part(archive, *workbook_index, limits.small_part_bytes,
            limits.small_part_elements, limits);
        for (;;) {
            const auto token = part.next();
            if (token == QXmlStreamReader::EndDocument)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = part.xml().name();
            const auto attributes = part.xml().attributes();
            if (name == u"workbookPr") {
                parts.date1904 = xml_true(plain_attribute(attributes, u"date1904"));
            } else if (name == u"workbookView" && !seen_view) {
                // A workbook can have several views, one per window. The first decides the active
                // sheet, even when it has no activeTab.
                seen_view = true;
                const QStringView tab = plain_attribute(attributes, u"activeTab");
                if (!tab.isEmpty()) {
                    bool ok = false;
                    active = tab.trimmed().toLongLong(&ok);
                    // Text that is no number falls back to the first sheet. A number outside the
                    // list is refused further down instead.
                    if (!ok)
                        active = 0;
                }
            } else if (name == u"sheet") {
                SheetEntry entry { plain_attribute(attributes, u"name").toString(), {} };
                // The relationship id is the one namespaced "id" attribute.
                for (const QXmlStreamAttribute &a : attributes)
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        entry.relation_id = a.value().toString();
                sheets.push_back(entry);
            }
        }
    }
    if (sheets.empty())
        throw Error(QStringLiteral("The workbook holds no sheets."));
    // This must come before the list is indexed. The message counts from 1, so activeTab 3 in a
    // workbook of two sheets is reported as sheet number 4.
    if (active < 0 || active >= qsizetype(sheets.size()))
        throw Error(QStringLiteral("The workbook names sheet number %1 as its active sheet, but "
                                   "it holds only %2.")
                        .arg(active + 1)
                        .arg(sheet_count_text(qsizetype(sheets.size()))));

    const std::vector<Relationship> relations = read_relationships(archive, workbook_part, limits);
    const SheetEntry &sheet = sheets[size_t(active)];
    const Relationship *sheet_relation = nullptr;
    // There is no early exit, so the last of several relationships with the same id is taken.
    for (const Relationship &r : relations)
        if (r.id == sheet.relation_id)
            sheet_relation = &r;
    // Covers both an id that no relationship carries and a relationship whose target is not in the
    // archive.
    if (sheet_relation == nullptr || !archive.find(sheet_relation->target))
        throw Error(QStringLiteral("The workbook is damaged: the part of its sheet \u201c%1\u201d "
                                   "is missing.")
                        .arg(message_excerpt(sheet.name)));
    // Chart sheets stand in the same sheet list as worksheets, and only the relationship type
    // tells them apart.
    if (!sheet_relation->type.endsWith(u"/worksheet"))
        throw Error(QStringLiteral("The active sheet \u201c%1\u201d of the workbook is not a "
                                   "worksheet of cells (it may be a chart).")
                        .arg(message_excerpt(sheet.name)));
    parts.sheet_part = sheet_relation->target;

    if (const Relationship *strings = find_type(relations, u"/sharedStrings"))
        parts.shared_strings_part = strings->target;
    if (const Relationship *styles = find_type(relations, u"/styles"))
        parts.styles_part = styles->target;
    return parts;
}

// The result is indexed by position in cellXfs, so each xf there must add exactly one entry, date
// or not. An absent styles part gives an empty list, and callers must expect indexes beyond its
// end.
std::vector<bool> read_xlsx_date_styles(
    const ZipArchive &archive, const QString &part_name, const XlsxLimits &limits)
{
    std::vector<bool> dates;
    const auto index = archive.find(part_name);
    if (!index)
        return dates;
    XlsxPartXml part(
        archive, *index, limits.small_part_bytes, limits.small_part_elements, limits);
    QXmlStreamReader &xml = part.xml();
    // Each number format is judged once, as it is read, so cell formats cost the same
    // whatever their codes hold.
    QHash<int, bool> custom_is_date;
    std::int64_t number_formats = 0;
    // xf elements also occur in cellStyleXfs. Counting those would shift every index that cells
    // refer to.
    bool in_cell_formats = false;
    for (;;) {
        const auto token = part.next();
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            in_cell_formats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        const auto attributes = xml.attributes();
        if (name == u"numFmt") {
            // Counting before the test lets exactly the limit through and refuses the next one.
            if (++number_formats > limits.number_formats)
                throw Error(QStringLiteral("The workbook part %1 holds more than %L2 number "
                                           "formats, more than Norvessa reads.")
                                .arg(part.quoted_name())
                                .arg(limits.number_formats));
            const QStringView code = plain_attribute(attributes, u"formatCode");
            // Checked before the code is scanned, so the work per format stays bounded.
            if (code.size() > limits.number_format_characters)
                throw Error(QStringLiteral("The workbook part %1 holds a number format code "
                                           "longer than %L2 characters, which no workbook needs.")
                                .arg(part.quoted_name())
                                .arg(limits.number_format_characters));
            bool ok = false;
            const int id = plain_attribute(attributes, u"numFmtId").toInt(&ok);
            if (ok)
                custom_is_date.insert(id, is_date_number_format(id, code));
        } else if (name == u"cellXfs") {
            in_cell_formats = true;
        } else if (name == u"xf" && in_cell_formats) {
            if (std::int64_t(dates.size()) >= limits.cell_formats)
                throw Error(QStringLiteral("The workbook part %1 holds more than %L2 cell "
                                           "formats, more than Norvessa reads.")
                                .arg(part.quoted_name())
                                .arg(limits.cell_formats));
            const int id = plain_attribute(attributes, u"numFmtId").toInt();
            // A format the workbook defines wins over the built-in meaning of its id. The lookup
            // happens as each xf is read, so it relies on number formats standing before cell
            // formats, as the file format orders them. A missing or unreadable numFmtId counts as
            // 0, which is no date unless the workbook defines it so.
            const auto custom = custom_is_date.constFind(id);
            dates.push_back(custom == custom_is_date.cend() ? is_date_number_format(id, std::nullopt)
                                                            : *custom);
        }
    }
    return dates;
}

} // namespace norvessa
