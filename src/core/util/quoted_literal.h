#pragma once

#include <QString>
#include <QStringView>

namespace norvessa {

// The text as a quoted literal for messages, the way Python writes a string's repr: in single
// quotes, or in double quotes when the text holds a single quote and no double quote; the
// backslash, the chosen quote, control and other unprintable characters escaped (\n, \t, \r,
// \xhh, \uhhhh, \Uhhhhhhhh).
QString quoted_literal(QStringView text);

// Text from a file as it may stand in a message: at most `limit` characters (a surrogate pair
// is never split), and "…" after it when it was cut, so a 100 MB name makes a short sentence.
inline constexpr qsizetype MESSAGE_EXCERPT_LIMIT = 80;
QString message_excerpt(QStringView text, qsizetype limit = MESSAGE_EXCERPT_LIMIT);

} // namespace norvessa
