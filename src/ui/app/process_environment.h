#pragma once

namespace norvessa {

// Caps the numeric libraries at one thread and, on Linux, picks the X11 platform plugin.
// Each variable is set only when it is absent: a value the user set, even an empty one, stays.
// Runs before the GUI toolkit or any numeric library is loaded.
void prepare_process_environment();

} // namespace norvessa
