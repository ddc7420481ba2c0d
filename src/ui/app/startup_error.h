#pragma once

#include <QString>
#include <functional>

namespace norvessa {

// Full path of "preview-startup-error.log" in the state folder.
QString startup_error_log_path();

// Writes the log as UTF-8 (kind, message, call trace), replacing earlier content. Creates the
// state folder first; returns false, and writes nothing, when that or the write fails.
bool write_startup_error_log(const QString &kind, const QString &message, const QString &trace);

// Runs the step that creates and shows the main window. An exception escaping it ends the
// process: the start-up log is written with the trace of the place that threw, the error
// goes to standard error and the exit status is 1. The step runs without an enclosing catch
// on purpose, so the stack is still intact when the log is written.
void run_startup_step(const std::function<void()> &step);

} // namespace norvessa
