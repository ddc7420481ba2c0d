#pragma once

#include <QString>
#include <QStringView>

namespace norvessa {

// The text as a quoted literal for messages, the way Python writes a string's repr: in single
// quotes, or in double quotes when the text holds a single quote and no double quote; the
// backslash, the chosen quote, control and other unprintable characters escaped (\n, \t, \r,
// \xhh, \uhhhh, \Uhhhhhhhh).
QString quoted_literal(QStringView text);

} // namespace norvessa
