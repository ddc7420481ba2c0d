#pragma once

#include <QString>

namespace norvessa {

// Puts Qt's own texts (file dialogs, input and message boxes, standard buttons) into the
// interface language: Qt's Japanese catalogue for "Japanese", none for anything else. Where the
// catalogue is not installed Qt stays in English, without a word. A call for the language
// already installed changes nothing.
void install_qt_translations(const QString &language);

// The language whose Qt catalogue is installed now ("English" when none is).
QString installed_qt_translations();

} // namespace norvessa
