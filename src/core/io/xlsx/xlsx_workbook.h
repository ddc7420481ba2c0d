#pragma once

#include "io/xlsx/xlsx_reader.h"
#include "io/xlsx/zip_archive.h"

#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

namespace norvessa {

// Where the parts of a workbook live and which sheet was active when it was saved.
struct XlsxWorkbookParts
{
    QString sheet_part; // archive entry of the active worksheet
    QString shared_strings_part; // empty when the workbook has none
    QString styles_part; // empty when the workbook has none
    bool date1904 = false;
};

XlsxWorkbookParts read_xlsx_workbook_parts(const ZipArchive &archive, const XlsxLimits &limits);

// The shared-string table: every string in one buffer.
class XlsxSharedStrings
{
public:
    qsizetype size() const { return static_cast<qsizetype>(starts_.size()) - 1; }
    QStringView at(qsizetype i) const
    {
        return QStringView(text_).mid(starts_[i], starts_[i + 1] - starts_[i]);
    }

    void append(QStringView s)
    {
        text_.append(s);
        starts_.push_back(text_.size());
    }
    // A string as the part holds it, in UTF-8 with Office's _xHHHH_ escapes.
    void append_office_utf8(std::string_view utf8);
    qsizetype characters() const { return text_.size(); }

private:
    QString text_;
    std::vector<qsizetype> starts_ { 0 };
};

XlsxSharedStrings read_xlsx_shared_strings(
    const ZipArchive &archive, const QString &part, const XlsxLimits &limits);

// For each cell format (the s attribute of a cell), whether it shows numbers as dates.
std::vector<bool> read_xlsx_date_styles(
    const ZipArchive &archive, const QString &part, const XlsxLimits &limits);

} // namespace norvessa
