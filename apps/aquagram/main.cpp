// norvessa-aquagram: the window's route from one input file to result files, without a window.
#include "analysis/aquagram.h"
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "chart/aquagram_picture.h"
#include "config/settings.h"
#include "io/input.h"
#include "report/repeat_warnings.h"
#include "report/result_json.h"
#include "report/result_tables.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

using namespace norvessa;

namespace {

constexpr const char *USAGE = R"(usage: norvessa-aquagram [options] INPUT
  -g, --group NAME      carry this sample group forward (repeatable; default: every group, in file order)
  -r, --snv-range KEY   full | first_overtone | combination   (default: first_overtone)
  -b, --baseline NAME   plot every carried group minus NAME; NAME is prepared too and not plotted alone
  -o, --output FILE     write the result; format by extension: .csv, .xlsx, .json, .png, .jpg;
                        repeatable; without any, the CSV table goes to standard output
      --size WxH        picture size of .png and .jpg outputs in pixels (default: 1000x800)
      --list-groups     print the groups with repeat counts and the repeat warnings, then stop
      --recipe FILE     use this recipe instead of the bundled one
  -h, --help            show this help
      --version         show the version
exit status: 0 success, 1 usage error, 2 the input could not be read or processed
)";

void print_err(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void print_out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

int usage_error(const QString &message)
{
    print_err(QStringLiteral("norvessa-aquagram: ") + message);
    std::fputs(USAGE, stderr);
    return 1;
}

struct Options
{
    QString input;
    QStringList groups;
    QString snv_range = QStringLiteral("first_overtone");
    std::optional<QString> baseline;
    QStringList outputs;
    QSize picture_size{1000, 800};
    std::optional<QString> recipe;
    bool list_groups = false;
};

QString output_format(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

bool is_picture(const QString &format)
{
    return format == u"png" || format == u"jpg";
}

// Returns an exit status when the command line itself ends the run (help, version, misuse).
std::optional<int> parse_arguments(const QStringList &args, Options &options)
{
    bool only_positional = false;
    QStringList positional;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString arg = args[i];
        if (only_positional || arg == u"-" || !arg.startsWith(u'-')) {
            positional << arg;
            continue;
        }
        if (arg == u"--") {
            only_positional = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> inline_value;
        if (arg.startsWith(u"--")) {
            const qsizetype eq = arg.indexOf(u'=');
            if (eq > 0) {
                name = arg.left(eq);
                inline_value = arg.mid(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.left(2);
            inline_value = arg.mid(2);
        }
        auto value = [&]() -> std::optional<QString> {
            if (inline_value)
                return inline_value;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        auto flag = [&](bool &target) -> std::optional<int> {
            if (inline_value)
                return usage_error(QStringLiteral("option %1 takes no value").arg(name));
            target = true;
            return std::nullopt;
        };
        const bool takes_value = name == u"-g" || name == u"--group" || name == u"-r"
            || name == u"--snv-range" || name == u"-b" || name == u"--baseline" || name == u"-o"
            || name == u"--output" || name == u"--recipe" || name == u"--size";
        if (name == u"-h" || name == u"--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (name == u"--version") {
            print_out(QStringLiteral("norvessa-aquagram %1\n").arg(APP_VERSION));
            return 0;
        }
        if (name == u"--list-groups") {
            if (auto status = flag(options.list_groups))
                return status;
            continue;
        }
        if (!takes_value)
            return usage_error(QStringLiteral("unknown option %1").arg(arg));
        const std::optional<QString> v = value();
        if (!v)
            return usage_error(QStringLiteral("option %1 needs a value").arg(name));
        if (name == u"-g" || name == u"--group") {
            options.groups << *v;
        } else if (name == u"-r" || name == u"--snv-range") {
            options.snv_range = *v;
        } else if (name == u"-b" || name == u"--baseline") {
            options.baseline = *v;
        } else if (name == u"--recipe") {
            options.recipe = *v;
        } else if (name == u"--size") {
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
            if (format != u"csv" && format != u"xlsx" && format != u"json" && !is_picture(format))
                return usage_error(
                    QStringLiteral("cannot write %1: the output format is chosen by the extension "
                                   ".csv, .xlsx, .json, .png or .jpg")
                        .arg(*v));
            options.outputs << *v;
        }
    }
    if (positional.isEmpty())
        return usage_error(QStringLiteral("no input file given"));
    if (positional.size() > 1)
        return usage_error(QStringLiteral("one input file at a time (got %1)").arg(positional.size()));
    options.input = positional.front();
    return std::nullopt;
}

void write_picture(const DemoAnalysis &analysis, const QString &path, const QString &format,
                   QSize size)
{
    const QByteArray image_format = format == u"jpg" ? "JPEG" : "PNG";
    const QImage image = render_aquagram_picture(analysis, size);
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, image_format)
        || !file.commit())
        throw Error(QStringLiteral("Could not save chart as %1.").arg(QString::fromLatin1(image_format)));
}

int run(const Options &options)
{
    const SpectralData data = load_demo_input(options.input);
    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);

    if (options.list_groups) {
        QString text;
        for (const DemoSampleGroup &group : summary.groups)
            text += QStringLiteral("%1\t%2\n").arg(group.name).arg(group.repeat_count());
        for (const QString &warning : repeat_warnings(summary))
            text += warning + u'\n';
        print_out(text);
        return 0;
    }

    const QString recipe_file = options.recipe.value_or(recipe_path());
    const std::optional<DemoRecipe> recipe = load_demo_recipe(recipe_file);
    if (!recipe)
        throw Error(QStringLiteral("The preprocessing recipe is missing or invalid: %1").arg(recipe_file));

    // The carried groups, plus the baseline, which is prepared like any carried group.
    QStringList carried = options.groups;
    if (carried.isEmpty())
        for (const DemoSampleGroup &group : summary.groups)
            carried << group.name;
    QStringList selection = carried;
    if (options.baseline && !selection.contains(*options.baseline))
        selection << *options.baseline;

    const std::vector<PreviewProcessedRow> prepared
        = prepare_preview_groups(data, *recipe, selection, options.snv_range);

    std::vector<PreviewProcessedRow> plotted;
    QStringList selected_group_names;
    for (const PreviewProcessedRow &row : prepared)
        selected_group_names << row.name;
    if (options.baseline) {
        const PreviewProcessedRow *baseline = nullptr;
        for (const PreviewProcessedRow &row : prepared)
            if (row.name == *options.baseline)
                baseline = &row;
        for (const PreviewProcessedRow &row : prepared)
            if (&row != baseline)
                plotted.push_back(create_preview_derived_row(QStringLiteral("subtract"), {}, row, *baseline));
    } else {
        plotted = prepared;
    }

    const DemoAnalysis analysis
        = generate_preview_aquagram(data, *recipe, plotted, selected_group_names);

    if (options.outputs.isEmpty()) {
        const QByteArray csv = result_csv_bytes(analysis);
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return 0;
    }
    // Each output is written whole or not at all; a failure stops the run but keeps the
    // files already written.
    for (const QString &path : options.outputs) {
        const QString format = output_format(path);
        if (format == u"csv")
            write_result_csv(analysis, path);
        else if (format == u"xlsx")
            write_result_xlsx(analysis, path);
        else if (format == u"json")
            write_result_json(analysis, path);
        else
            write_picture(analysis, path, format, options.picture_size);
    }
    return 0;
}

// Qt's own notices (a missing runtime folder, font fallbacks) would break the promise of exactly
// one line on standard error for a failed run; only fatal ones get through.
void quiet_message_handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        print_err(message);
}

bool wants_pictures(const QStringList &args)
{
    for (const QString &arg : args)
        if (arg.endsWith(u".png", Qt::CaseInsensitive) || arg.endsWith(u".jpg", Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // The command never shows a window: pictures are painted offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_message_handler);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (wants_pictures(args))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    args = QCoreApplication::arguments();

    Options options;
    if (const std::optional<int> status = parse_arguments(args, options))
        return *status;
    try {
        return run(options);
    } catch (const Error &error) {
        print_err(error.message());
        return 2;
    } catch (const std::exception &error) {
        print_err(QString::fromUtf8(error.what()));
        return 2;
    }
}
