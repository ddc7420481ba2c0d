#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace norvessa {

// A text cell's text, kept apart behind one pointer: a result sheet holds numbers by the
// million and a few texts, and a cell of two words instead of four halves its memory.
class XlsxText
{
public:
    XlsxText(QString text)
        : text_(std::make_unique<QString>(std::move(text)))
    {
    }
    XlsxText(const XlsxText &other)
        : text_(std::make_unique<QString>(*other.text_))
    {
    }
    XlsxText(XlsxText &&) noexcept = default;
    XlsxText &operator=(const XlsxText &other)
    {
        text_ = std::make_unique<QString>(*other.text_);
        return *this;
    }
    XlsxText &operator=(XlsxText &&) noexcept = default;
    const QString &text() const { return *text_; }

private:
    std::unique_ptr<QString> text_;
};

// A cell: empty, text, an integer or a floating-point number.
using XlsxValue = std::variant<std::monostate, XlsxText, qint64, double>;
static_assert(sizeof(XlsxValue) <= 16, "a cell is two words");

// One worksheet: rows of cells from A1, and a width (character units) per column from A.
struct XlsxSheet
{
    QString name;
    std::vector<std::vector<XlsxValue>> rows;
    std::vector<double> column_widths;
    // The workbook's document title and description (File › Properties); written only when one
    // of them is not empty.
    QString title;
    QString description;
};

// "A", "B", … "Z", "AA", … for a zero-based column index.
QString xlsx_column_name(int index);

// Text for XML element content. Characters XML 1.0 cannot carry become the workbook escape
// _xHHHH_ (and a literal _xHHHH_ in the text is protected as _x005F_xHHHH_); CR is kept as a
// character reference so parsers do not fold it into LF.
QByteArray xlsx_escape_text(const QString &text);

// A double as the shortest text that reads back to it, always with "." or an exponent so that
// readers keep it apart from an integer.
QByteArray xlsx_number_text(double value);

// The bytes of a workbook with the one sheet, or with the sheets in order (the first active).
// Throws Error when a sheet cannot be stored.
QByteArray xlsx_bytes(const XlsxSheet &sheet);
QByteArray xlsx_bytes(const std::vector<XlsxSheet> &sheets);
// Writes the workbook atomically; throws Error "Could not write {path}: {reason}".
void write_xlsx(const QString &path, const XlsxSheet &sheet);
void write_xlsx(const QString &path, const std::vector<XlsxSheet> &sheets);

} // namespace norvessa
