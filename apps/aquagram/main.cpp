// norvessa-aquagram: the window's route from one input (a file, or a series of .sam files) to
// result files, without a window.
#include "analysis/aquagram.h"
#include "analysis/intervals.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "analysis/route.h"
#include "command_line.h"
#include "io/input.h"
#include "io/staged_outputs.h"
#include "render/aquagram_picture.h"
#include "resources.h"
#include "report/repeat_warnings.h"
#include "report/result_json.h"
#include "report/result_tables.h"
#include "analysis/spectra.h"
#include "report/spectra_table.h"
#include "util/error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>
#include <unistd.h>
#include <memory>
#include <optional>
#include <vector>

using namespace norvessa;

namespace {

// Adds the newline itself, unlike print_out, whose callers pass text that already ends with one.
void print_err(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void print_out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

// The bytes of one output, made in memory before any file is touched.
QByteArray output_bytes(const DemoAnalysis &analysis, const QString &format, QSize picture_size,
    const std::shared_ptr<const IntervalResult> &intervals)
{
    if (format == u"csv")
        return result_csv_bytes(analysis, intervals.get());
    if (format == u"xlsx")
        return xlsx_bytes(result_workbook(analysis, intervals.get()));
    if (format == u"json")
        return result_json(analysis, intervals.get());
    // Only "png" and "jpg" get this far, since the parser refuses other extensions.
    const QByteArray image_format = format == u"jpg" ? "JPEG" : "PNG";
    const QImage image
        = render_aquagram_picture(analysis, picture_size, english_chart_text, intervals);
    // The buffer writes straight into these bytes, so they are declared first and outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The order matters: a null image is caught first, and save() runs only once the buffer is
    // open. The error ends the run before anything is committed.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, image_format))
        throw Error(QStringLiteral("Could not save chart as %1.").arg(QString::fromLatin1(image_format)));
    return bytes;
}

// "Reading 120 of 10000 files…" on a terminal while a series is read, gone once it is; never
// written when standard error is not a terminal, so a failed run there stays one line.
class ProgressLine
{
public:
    ProgressLine()
        : shown_(isatty(fileno(stderr)) != 0)
    { }
    // Also runs while an exception unwinds, so the line is gone before main prints the error.
    ~ProgressLine() { clear(); }
    // The returned function keeps a pointer to this object, which must therefore outlive every
    // call of it. Without a terminal the callback is empty.
    SeriesProgress callback()
    {
        if (!shown_)
            return {};
        return [this](qsizetype done, qsizetype total) {
            const QString line
                = QStringLiteral("\rReading %1 of %2 files\u2026").arg(done).arg(total);
            // The text starts with a carriage return and has no newline, so each call draws over
            // the line before it.
            std::fputs(line.toUtf8().constData(), stderr);
            std::fflush(stderr);
            written_ = true;
        };
    }
    void clear()
    {
        // Goes back to the start of the line and erases to its end. Resetting the flag makes a
        // second call, such as the destructor's, do nothing.
        if (written_)
            std::fputs("\r\x1b[K", stderr);
        written_ = false;
    }

private:
    bool shown_;
    bool written_ = false;
};

SpectralData read_input(const QStringList &inputs)
{
    // Declared before the series options that hold its callback, so it is destroyed after them.
    ProgressLine progress;
    SamSeriesOptions series;
    series.progress = progress.callback();
    return load_demo_inputs(inputs, series);
}

int run_route(const SpectralData &data, const AquagramOptions &options)
{
    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);

    // Answered before the recipe is loaded, so the listing works even when the recipe is missing
    // or broken. Output files named beside it are not written.
    if (options.list_groups) {
        QString text;
        for (qsizetype g = 0; g < summary.group_count(); ++g)
            text += QStringLiteral("%1\t%2\n").arg(summary.group_name(g)).arg(summary.repeat_count(g));
        for (const QString &warning : repeat_warnings(summary))
            text += warning + u'\n';
        print_out(text);
        return 0;
    }

    const QString recipe_file = options.recipe.value_or(recipe_path());
    const std::optional<DemoRecipe> recipe = load_demo_recipe(recipe_file);
    if (!recipe)
        throw Error(QStringLiteral("The preprocessing recipe is missing or invalid: %1").arg(recipe_file));

    const std::vector<PreviewProcessedRow> prepared = prepare_preview_groups(data, summary, *recipe,
        groups_to_prepare(summary, options.groups, options.baseline), options.snv_range);
    // With a baseline, the prepared rows include that group as well, while the plotted rows are
    // the lines to draw. The names below come from the prepared rows.
    const std::vector<PreviewProcessedRow> plotted = rows_to_plot(prepared, options.baseline);
    QStringList selected_group_names;
    for (const PreviewProcessedRow &row : prepared)
        selected_group_names << row.name;

    const DemoAnalysis analysis
        = generate_preview_aquagram(data, *recipe, plotted, selected_group_names);

    // The window's intervals for the same input, lines and settings.
    std::shared_ptr<const IntervalResult> intervals;
    IntervalSettings settings;
    settings.level = options.level;
    settings.replicates = options.replicates;
    settings.seed = options.seed;
    const bool tables = options.spectra || options.spectra_scans;
    // These intervals belong to the result itself, so they are computed when it is written: to the
    // named outputs, or to standard output when no table is asked for. With only "--intervals
    // --spectra s.csv" they are skipped, and the spectra table gets its own below. The pointer
    // stays null otherwise, which the writers receive as no intervals.
    if (options.intervals && (!options.outputs.isEmpty() || !tables))
        intervals = std::make_shared<const IntervalResult>(compute_intervals(data, summary,
            *recipe, options.snv_range, plotted, classic_12_channels(data.x_vars), settings, true));

    if (options.outputs.isEmpty() && !tables) {
        const QByteArray csv = result_csv_bytes(analysis, intervals.get());
        // Written by length, so the bytes go out exactly as made, without relying on a terminating
        // zero.
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return 0;
    }
    // All outputs or none: a run that fails leaves every existing file as it was.
    StagedOutputs staged;
    // Every output is built in full before the commit at the end, so an error in the last one
    // still comes before that commit.
    for (const QString &path : options.outputs)
        staged.stage(
            path, output_bytes(analysis, output_format(path), options.picture_size, intervals));
    const SpectraStage stage
        = parse_spectra_stage(options.spectra_stage).value_or(SpectraStage::Prepared);
    // The plotted rows already hold prepared values, so this table needs no second pass over the
    // data.
    if (options.spectra && stage == SpectraStage::Prepared) {
        std::optional<IntervalResult> bands;
        if (options.intervals)
            bands = compute_spectra_intervals(data, *recipe, options.snv_range, plotted, settings);
        staged.stage(*options.spectra,
            spectra_csv_bytes(data.x_vars, plotted, bands ? &*bands : nullptr));
    }
    // One call serves both tables. It is needed for a --spectra table at an earlier stage, and for
    // the scans table at any stage.
    if ((options.spectra && stage != SpectraStage::Prepared) || options.spectra_scans) {
        const StagedSpectra at_stage = staged_spectra(
            data, *recipe, options.snv_range, plotted, stage, bool(options.spectra_scans));
        if (options.spectra && stage != SpectraStage::Prepared) {
            // A copy keeps the names and order of the plotted lines and takes new values by index,
            // so the stage values must be in the same order as the plotted lines.
            std::vector<PreviewProcessedRow> lines = plotted;
            for (size_t i = 0; i < lines.size(); ++i) {
                // A line without one value per wavelength has no full column at this stage, so the
                // whole run stops instead of writing a shorter one.
                if (at_stage.values[i].size() != data.x_vars.size())
                    throw Error(QStringLiteral("%1 cannot be shown at the %2 stage.")
                                    .arg(lines[i].name, options.spectra_stage));
                lines[i].values = at_stage.values[i];
            }
            staged.stage(*options.spectra, spectra_csv_bytes(data.x_vars, lines, nullptr, stage));
        }
        if (options.spectra_scans)
            staged.stage(*options.spectra_scans, spectra_scans_csv_bytes(data.x_vars, at_stage.scans));
    }
    // Has to stay behind the last stage() call, since what is staged later would not be part of
    // it.
    staged.commit();
    return 0;
}

int run(const AquagramOptions &options)
{
    // Read outside within_memory, which takes the finished data as an argument.
    const SpectralData data = read_input(options.inputs);
    return within_memory(data, [&] { return run_route(data, options); });
}

// Qt's own notices (a missing runtime folder, font fallbacks) would break the promise of exactly
// one line on standard error for a failed run; only fatal ones get through.
void quiet_message_handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        print_err(message);
}

} // namespace

int main(int argc, char **argv)
{
    // The command never shows a window: pictures are painted offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object is made, so that notices from its construction pass
    // through the handler too.
    qInstallMessageHandler(quiet_message_handler);
    // Qt's own argument list needs an application object, and the kind of object depends on the
    // arguments, so they are first decoded by hand.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (wants_pictures(args))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Read again because the application object takes out the options Qt knows, such as -platform
    // for a GUI one; the parser would refuse them as unknown.
    args = QCoreApplication::arguments();

    const AquagramCommandLine command_line = parse_aquagram_command_line(args);
    switch (command_line.action) {
    case AquagramCommandLine::Action::Help:
        print_out(aquagram_usage());
        return 0;
    case AquagramCommandLine::Action::Version:
        print_out(aquagram_version_text());
        return 0;
    case AquagramCommandLine::Action::UsageError:
        // A usage error prints its one line and then the full usage, both on standard error, so
        // standard output stays empty for a reader in a pipe.
        print_err(QStringLiteral("norvessa-aquagram: ") + command_line.error);
        std::fputs(aquagram_usage().toUtf8().constData(), stderr);
        return 1;
    case AquagramCommandLine::Action::Run:
        break;
    }
    // Failures while reading or processing end with 2, apart from the 1 of a usage error. Error
    // carries a QString, while other standard exceptions, such as a failed allocation, give bytes
    // that are read as UTF-8.
    try {
        return run(command_line.options);
    } catch (const Error &error) {
        print_err(error.message());
        return 2;
    } catch (const std::exception &error) {
        print_err(QString::fromUtf8(error.what()));
        return 2;
    }
}
