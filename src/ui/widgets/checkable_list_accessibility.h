#pragma once

#include <QString>

namespace norvessa {

// Screen readers meet the entries of the named QListWidget as checkable list entries: each
// entry's state reports its check mark and its toggle action checks or unchecks it, exactly as a
// click does (Qt's own list entries would toggle their selection instead). Installs the
// accessibility factory once; every list of that object name is served.
void enable_checkable_list_accessibility(const QString &list_object_name);

} // namespace norvessa
