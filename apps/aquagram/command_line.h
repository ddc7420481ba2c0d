#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace norvessa {

// What one run of norvessa-aquagram is asked to do.
struct AquagramOptions
{
    // One file, one folder of .sam files, or several .sam files: one input either way.
    QStringList inputs;
    QStringList groups;
    QString snv_range = QStringLiteral("first_overtone");
    std::optional<QString> baseline;
    QStringList outputs;
    std::optional<QString> spectra;
    // The stage of both spectra tables: "raw", "snv" or "prepared".
    QString spectra_stage = QStringLiteral("prepared");
    std::optional<QString> spectra_scans; // one column per scan of the plotted groups
    QSize picture_size{1000, 800};
    std::optional<QString> recipe;
    bool list_groups = false;
    // Bootstrap intervals in every output (the settings' defaults unless given).
    bool intervals = false;
    double level = 95.0;
    int replicates = 1000;
    std::uint64_t seed = 1;
};

// What norvessa-aquagram's command line asks for: a run, or help, or the version, or nothing
// at all because it is wrong.
struct AquagramCommandLine
{
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    AquagramOptions options; // for Run
    QString error; // for UsageError
};

// Reads the arguments (the first is the program) in order: the first of help, version or a
// mistake ends the reading. Options take their value as the next argument, after "=" (long
// ones) or glued to the letter (short ones); after "--" every argument is an input.
AquagramCommandLine parse_aquagram_command_line(const QStringList &args);

QString aquagram_usage();
QString aquagram_version_text();

// The format an output path asks for: its extension in lower case ("png", "csv", ...).
QString output_format(const QString &path);
bool is_picture_format(const QString &format);

// Whether any argument names a picture, which needs a GUI application object for its fonts.
bool wants_pictures(const QStringList &args);

} // namespace norvessa
