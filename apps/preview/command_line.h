#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace norvessa {

// What norvessa-preview's own command line asks for: at most one file to open at start, or
// help, or the version. Qt's options (-platform, -style, ...) are not ours; QApplication
// takes them out of the arguments before the second reading.
struct PreviewCommandLine
{
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::optional<QString> file; // absolute path, for Run
    QString error; // for UsageError
};

// Reads the arguments (the first is the program). --help and --version win wherever they
// stand before "--", so they are answered even beside Qt's options, before any display is
// needed. A file:// URL names its local file; a relative path is taken from the working folder.
PreviewCommandLine parse_preview_command_line(const QStringList &args);

QString preview_usage();
QString preview_version_text();

} // namespace norvessa
