/*
 * Turns the arguments of norvessa-aquagram into a run, a request for help or the version, or a
 * usage error, and holds the texts and path rules that go with them. One pass splits options from
 * their values, checks the values and fills the options, while input paths are set aside. Rules
 * between options come after that pass, because they need the whole line. The caller scans the
 * unparsed arguments with wants_pictures before it parses them, and later applies output_format
 * again when it writes, so a path gets the same format in both places.
 */
#include "command_line.h"

#include "config/settings.h"
#include "io/input.h"
#include "model/interval_limits.h"

#include <QFileInfo>

namespace norvessa {

namespace {

// Starts from empty options, so whatever was read before the mistake is dropped and cannot be
// taken for a usable run.
AquagramCommandLine usage_error(const QString &message)
{
    return { AquagramCommandLine::Action::UsageError, {}, message };
}

} // namespace

AquagramCommandLine parse_aquagram_command_line(const QStringList &args)
{
    AquagramCommandLine result;
    AquagramOptions &options = result.options;
    bool only_positional = false;
    QStringList positional;
    // Holds the name of the last interval setting given. The values cannot tell this, since
    // "--level 95" leaves the level at its default.
    QString given_interval_setting;
    bool given_stage = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString arg = args[i];
        // A lone "-" counts as an input here; without this test it would reach the option checks
        // and be refused as unknown.
        if (only_positional || arg == u"-" || !arg.startsWith(u'-')) {
            positional << arg;
            continue;
        }
        if (arg == u"--") {
            only_positional = true;
            continue;
        }
        QString name = arg;
        // Kept apart from an empty string: "--group=" gives an empty value, while "--group" has
        // none yet and looks to the next argument.
        std::optional<QString> inline_value;
        if (arg.startsWith(u"--")) {
            const qsizetype eq = arg.indexOf(u'=');
            // "--size=800x600" has its "=" at 6, which gives the name "--size" and the value
            // "800x600". A later "=" stays in the value.
            if (eq > 0) {
                name = arg.left(eq);
                inline_value = arg.mid(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.left(2);
            inline_value = arg.mid(2);
        }
        // Taking the next argument moves the loop's own index past it, so this must run at most
        // once per option. The next argument is taken even when it starts with "-": "-g -x" asks
        // for a group called "-x".
        auto value = [&]() -> std::optional<QString> {
            if (inline_value)
                return inline_value;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        // Must name the same options as the chain of branches below. One missing here is refused
        // as unknown; one added here without a branch falls into the last else and is treated as
        // an output path.
        const bool takes_value = name == u"-g" || name == u"--group" || name == u"-r"
            || name == u"--snv-range" || name == u"-b" || name == u"--baseline" || name == u"-o"
            || name == u"--output" || name == u"--recipe" || name == u"--size"
            || name == u"--spectra" || name == u"--level" || name == u"--replicates"
            || name == u"--seed" || name == u"--spectra-stage" || name == u"--spectra-scans";
        // Returns at once, so the checks after the loop do not run and help needs no input file.
        if (name == u"-h" || name == u"--help")
            return { AquagramCommandLine::Action::Help, {}, {} };
        if (name == u"--version")
            return { AquagramCommandLine::Action::Version, {}, {} };
        if (name == u"--intervals") {
            // A switch does not call value(), so an attached value has to be refused here or it
            // would be lost without a word.
            if (inline_value)
                return usage_error(QStringLiteral("option %1 takes no value").arg(name));
            options.intervals = true;
            continue;
        }
        if (name == u"--list-groups") {
            if (inline_value)
                return usage_error(QStringLiteral("option %1 takes no value").arg(name));
            options.list_groups = true;
            continue;
        }
        if (!takes_value)
            return usage_error(QStringLiteral("unknown option %1").arg(arg));
        // Comes after the unknown-option test, so an unknown option does not swallow the argument
        // behind it.
        const std::optional<QString> v = value();
        if (!v)
            return usage_error(QStringLiteral("option %1 needs a value").arg(name));
        // Groups and outputs add up when repeated; for the other options that take a value, the
        // last one given wins.
        if (name == u"-g" || name == u"--group") {
            options.groups << *v;
        } else if (name == u"-r" || name == u"--snv-range") {
            options.snv_range = *v;
        } else if (name == u"-b" || name == u"--baseline") {
            options.baseline = *v;
        } else if (name == u"--recipe") {
            options.recipe = *v;
        } else if (name == u"--level") {
            bool ok = false;
            const double level = v->toDouble(&ok);
            // The range test is written as a negation so that a NaN, for which every comparison is
            // false, is refused too. The limits are spelled out in the message and in the usage
            // text, which must follow the constants.
            if (!ok || !(level >= CI_LEVEL_MIN && level <= CI_LEVEL_MAX))
                return usage_error(QStringLiteral("--level needs a percentage from 80 to 99.9"));
            options.level = level;
            given_interval_setting = name;
        } else if (name == u"--replicates") {
            bool ok = false;
            const int replicates = v->toInt(&ok);
            if (!ok || replicates < CI_REPLICATES_MIN || replicates > CI_REPLICATES_MAX)
                return usage_error(
                    QStringLiteral("--replicates needs a whole number from 100 to 100000"));
            options.replicates = replicates;
            given_interval_setting = name;
        } else if (name == u"--seed") {
            bool ok = false;
            const qulonglong seed = v->toULongLong(&ok);
            // Asking for a leading digit refuses a sign or a space, as in "+5" or "-1". The empty
            // test has to stand before front(), which needs at least one character.
            if (!ok || v->isEmpty() || !v->front().isDigit())
                return usage_error(QStringLiteral(
                    "--seed needs a whole number from 0 to 18446744073709551615"));
            options.seed = seed;
            given_interval_setting = name;
        } else if (name == u"--spectra" || name == u"--spectra-scans") {
            if (output_format(*v) != u"csv")
                return usage_error(
                    QStringLiteral("cannot write %1: the spectra table is a .csv file").arg(*v));
            (name == u"--spectra" ? options.spectra : options.spectra_scans) = *v;
        } else if (name == u"--spectra-stage") {
            if (*v != u"raw" && *v != u"snv" && *v != u"prepared")
                return usage_error(QStringLiteral("--spectra-stage needs raw, snv or prepared"));
            options.spectra_stage = *v;
            given_stage = true;
        } else if (name == u"--size") {
            // Lower case first, so "800X600" splits as well. Anything but two parts leaves both ok
            // flags false: "800x600x2" makes three parts and is refused.
            const QStringList parts = v->toLower().split(u'x');
            bool ok_w = false, ok_h = false;
            const int w = parts.size() == 2 ? parts[0].toInt(&ok_w) : 0;
            const int h = parts.size() == 2 ? parts[1].toInt(&ok_h) : 0;
            if (!ok_w || !ok_h || w < 200 || h < 200 || w > 10000 || h > 10000)
                return usage_error(
                    QStringLiteral("--size needs WIDTHxHEIGHT in pixels, each 200 to 10000"));
            options.picture_size = QSize(w, h);
        } else {
            const QString format = output_format(*v);
            if (format != u"csv" && format != u"xlsx" && format != u"json"
                && !is_picture_format(format))
                return usage_error(
                    QStringLiteral("cannot write %1: the output format is chosen by the extension "
                                   ".csv, .xlsx, .json, .png or .jpg")
                        .arg(*v));
            options.outputs << *v;
        }
    }
    if (positional.isEmpty())
        return usage_error(QStringLiteral("no input file given"));
    // A table is fine as the only input, so the paths are looked at only when there are several.
    if (positional.size() > 1)
        for (const QString &path : positional)
            if (is_table_path(path))
                return usage_error(QStringLiteral("%1 is a table, which opens alone: give it "
                                                  "without other inputs")
                                       .arg(path));
    options.inputs = positional;
    // The setting named is the last one given: "--level 90 --seed 3" without --intervals complains
    // about --seed.
    if (!given_interval_setting.isEmpty() && !options.intervals)
        return usage_error(QStringLiteral("%1 needs --intervals").arg(given_interval_setting));
    // Needs the flag rather than the value, since "--spectra-stage prepared" is the same as the
    // default.
    if (given_stage && !options.spectra && !options.spectra_scans)
        return usage_error(QStringLiteral("--spectra-stage needs --spectra or --spectra-scans"));
    // Concerns the --spectra table alone; --spectra-scans may be at the raw or snv stage beside
    // --intervals.
    if (options.intervals && options.spectra && options.spectra_stage != u"prepared")
        return usage_error(QStringLiteral(
            "--intervals with --spectra needs the prepared stage: the intervals are of prepared values"));
    // Starts with the outputs and gains each table once it has passed, so the scans table is
    // compared with the --spectra table too. Absolute paths are compared, so "out.csv" and its
    // full path count as one file.
    QStringList named = options.outputs;
    for (const std::optional<QString> &table : { options.spectra, options.spectra_scans }) {
        if (!table)
            continue;
        const QString absolute = QFileInfo(*table).absoluteFilePath();
        for (const QString &path : named)
            if (QFileInfo(path).absoluteFilePath() == absolute)
                return usage_error(
                    QStringLiteral("%1 is named both as an output and as the spectra table")
                        .arg(*table));
        named << *table;
    }
    return result;
}

QString aquagram_usage()
{
    // The text ends with a newline, so callers add none. The defaults repeat those of
    // AquagramOptions and must be changed together with them. A closing parenthesis directly
    // before a double quote would end the raw string early.
    return QStringLiteral(R"(usage: norvessa-aquagram [options] INPUT...
  INPUT is a MicroNIR .sam file, a vendor .csv or .xlsx table, several .sam files, or a folder
  whose .sam files (not those of its subfolders) are read; several .sam files or a folder are
  one measurement series, one scan per file in natural file-name order
  -g, --group NAME      carry this sample group forward (repeatable; default: every group, in file order)
  -r, --snv-range KEY   full | first_overtone | combination   (default: first_overtone)
  -b, --baseline NAME   plot every carried group minus NAME; NAME is prepared too and not plotted alone
  -o, --output FILE     write the result; format by extension: .csv, .xlsx, .json, .png, .jpg;
                        repeatable; without any (and without a spectra table), the CSV table goes to
                        standard output
      --spectra FILE    write the plotted lines' prepared spectra as a CSV table (.csv), one
                        column per line over the whole wavelength grid; with -o, all or none
      --spectra-stage S raw | snv | prepared: the stage of the --spectra and --spectra-scans
                        tables (default: prepared); raw and snv columns are labelled
                        "{line} raw" and "{line} SNV"
      --spectra-scans FILE
                        write every usable scan of the plotted prepared groups at that stage
                        as a CSV table (.csv), one column per scan named by its sample
      --size WxH        picture size of .png and .jpg outputs in pixels (default: 1000x800)
      --intervals       add bootstrap confidence intervals to every output: CSV and XLSX
                        columns "{line} lower 95 %" and "{line} upper 95 %", an XLSX sheet
                        "Intervals", JSON "interval" objects, bands in .png and .jpg, and the
                        --spectra table's lower and upper columns
      --level L         interval level in percent, 80 to 99.9 (default: 95)
      --replicates N    bootstrap replicates, 100 to 100000 (default: 1000)
      --seed N          seed of the resampling stream, 0 to 2^64 - 1 (default: 1)
      --list-groups     print the groups with repeat counts and the repeat warnings, then stop
      --recipe FILE     use this recipe instead of the bundled one
  -h, --help            show this help
      --version         show the version
exit status: 0 success, 1 usage error, 2 the input could not be read or processed
)");
}

QString aquagram_version_text()
{
    // Carries its own newline, because print_out adds none.
    return QStringLiteral("norvessa-aquagram %1\n").arg(APP_VERSION);
}

QString output_format(const QString &path)
{
    // suffix() is what follows the last dot: "run.v2.CSV" gives "csv". A name without a dot gives
    // an empty string, which matches no format.
    return QFileInfo(path).suffix().toLower();
}

bool is_picture_format(const QString &format)
{
    // Expects lower case, as output_format returns it. A new format also needs a place in
    // wants_pictures, and in output_bytes, where everything but "jpg" among the pictures becomes
    // PNG.
    return format == u"png" || format == u"jpg";
}

bool wants_pictures(const QStringList &args)
{
    // Looking at the end of the argument also catches attached values such as "-opic.png" and
    // "--output=pic.png". An input or group name that ends this way matches as well, which merely
    // brings a GUI application object that is not needed.
    for (const QString &arg : args)
        if (arg.endsWith(u".png", Qt::CaseInsensitive) || arg.endsWith(u".jpg", Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace norvessa
