#pragma once

#include <QHash>
#include <QString>

namespace norvessa {

// The built-in table from catalogue key to Japanese text. English needs no table: every
// English text stands in the code that shows it.
const QHash<QString, QString> &japanese_catalogue();

} // namespace norvessa
