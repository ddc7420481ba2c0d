/*
 * Turns an argument list into one decision: run with or without a file, show help, show the
 * version, or report misuse. The parser keeps no state and prints nothing, so it can be called
 * both before and after the toolkit starts. It looks for help first, then the version, and only
 * then judges options and files, so a request for help wins over an error elsewhere.
 */
#include "command_line.h"

#include "config/settings.h"

#include <QFileInfo>
#include <QUrl>

namespace norvessa {

namespace {

PreviewCommandLine usage_error(const QString &message)
{
    PreviewCommandLine result;
    result.action = PreviewCommandLine::Action::UsageError;
    result.error = message;
    return result;
}

QString absolute_file(const QString &arg)
{
    // Some launchers hand over URLs even for local files.
    if (arg.startsWith(QStringLiteral("file://"))) {
        const QUrl url(arg);
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    return QFileInfo(arg).absoluteFilePath();
}

} // namespace

PreviewCommandLine parse_preview_command_line(const QStringList &args)
{
    const qsizetype end_of_options = args.indexOf(QStringLiteral("--"), 1);
    // The program name and everything from -- on are left out: for prog -h -- x, the -- is at 2
    // and mid(1, 1) gives just -h.
    const QStringList options = args.mid(1, end_of_options < 0 ? -1 : end_of_options - 1);
    for (const QString &arg : options) {
        if (arg == u"-h" || arg == u"--help")
            return { PreviewCommandLine::Action::Help, std::nullopt, {} };
    }
    if (options.contains(QStringLiteral("--version")))
        return { PreviewCommandLine::Action::Version, std::nullopt, {} };

    QStringList files;
    for (const QString &arg : options) {
        // Qt's own options end here too when the list still holds them; main passes over this
        // error in its first reading.
        if (arg.startsWith(u'-') && arg != u"-")
            return usage_error(QStringLiteral("unknown option %1").arg(arg));
        files << arg;
    }
    if (end_of_options >= 0)
        files << args.mid(end_of_options + 1);
    if (files.size() > 1)
        return usage_error(QStringLiteral("one file at a time (got %1)").arg(files.size()));

    PreviewCommandLine result;
    if (!files.isEmpty()) {
        if (files.front().isEmpty())
            return usage_error(QStringLiteral("the file name is empty"));
        result.file = absolute_file(files.front());
    }
    return result;
}

QString preview_usage()
{
    return QStringLiteral(
        "usage: norvessa-preview [options] [FILE]\n"
        "Starts the Norvessa Preview window. FILE, a MicroNIR .sam file or a vendor spectral\n"
        "table (.csv, .xlsx), is opened at start as if it had been dropped on the window.\n"
        "  -h, --help     show this help\n"
        "      --version  show the version\n"
        "Qt's own options are accepted as well, e.g. -platform NAME, -style NAME, -reverse.\n"
        "exit status: 0 when the window was closed, 1 on a usage error or when the window\n"
        "could not be created\n");
}

QString preview_version_text()
{
    return QStringLiteral("norvessa-preview %1\n").arg(APP_VERSION);
}

} // namespace norvessa
