#pragma once

#include <QString>

namespace norvessa {

// The folder for the program's logs: $XDG_STATE_HOME when set and non-empty, otherwise
// ~/.local/state, then its sub-folder "Norvessa". The same rule on every platform.
QString norvessa_state_folder();

// Opens fault.log for writing (truncated) and keeps it open for the life of the process, then
// installs the fatal-signal handler on it. When the state folder cannot be made the log is
// /tmp/norvessa_fault.log; when no file can be opened the traces go to standard error.
// Returns the path of the open log, or an empty text for standard error.
QString install_fault_log();

} // namespace norvessa
