#include "i18n/catalogue.h"

namespace norvessa {

const QHash<QString, QString> &japanese_catalogue()
{
    // The Japanese entries arrive with the language switch; until then every lookup falls
    // back to the English source.
    static const QHash<QString, QString> catalogue;
    return catalogue;
}

} // namespace norvessa
