#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace norvessa {

// The text of workbook XML as the scanners of the large parts (worksheets, shared strings)
// collect it, in UTF-8.

// Appends raw XML text, with its line ends normalised to LF as every XML parser does.
void append_raw_xml_text(std::string &out, const char *p, const char *e);

enum class XmlTextFault { None, MalformedReference, InvalidReference, UndeclaredEntity };

// Appends XML character data with its character and entity references resolved. Without a
// document type only the five predefined entities exist. On a broken reference, says which
// (an undeclared entity's name in `entity`) and appends no further.
XmlTextFault append_xml_text(std::string &out, const char *p, const char *e, QString &entity);

// The name without its namespace prefix.
inline std::string_view xml_local_name(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace norvessa
