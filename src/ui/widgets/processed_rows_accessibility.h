#pragma once

namespace norvessa {

// Screen readers meet the inputs list (object name demoProcessedRowsList) as a list whose
// entries are its section headers (pressed to collapse or expand) and its row widgets (checkable
// entries whose checkbox, rename and delete buttons are children). An item view exposes only
// its cells, not the widgets set on them, so without this the row checkboxes are unreachable.
// Installs the accessibility factory once; `section_role` is the item role of the section key.
void enable_processed_rows_accessibility(int section_role);

} // namespace norvessa
