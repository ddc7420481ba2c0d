// norvessa-aquagram: the window's route from one input file to result files, without a window.
#include "analysis/aquagram.h"
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "chart/aquagram_picture.h"
#include "command_line.h"
#include "io/input.h"
#include "resources.h"
#include "report/repeat_warnings.h"
#include "report/result_json.h"
#include "report/result_tables.h"
#include "report/spectra_table.h"
#include "util/error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace norvessa;

namespace {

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
QByteArray output_bytes(const DemoAnalysis &analysis, const QString &format, QSize picture_size)
{
    if (format == u"csv")
        return result_csv_bytes(analysis);
    if (format == u"xlsx")
        return xlsx_bytes(result_sheet(analysis));
    if (format == u"json")
        return result_json(analysis);
    const QByteArray image_format = format == u"jpg" ? "JPEG" : "PNG";
    const QImage image = render_aquagram_picture(analysis, picture_size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, image_format))
        throw Error(QStringLiteral("Could not save chart as %1.").arg(QString::fromLatin1(image_format)));
    return bytes;
}

[[noreturn]] void fail_write(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("Could not write ") + QDir::toNativeSeparators(path)
        + QStringLiteral(": ") + reason);
}

QString errno_text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file a path finally names: symbolic links are followed (a dangling one too), as
// QSaveFile does, so that writing through a link replaces its target and keeps the link.
QString final_target(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return QDir::cleanPath(target);
}

// A name beside `target` that nothing uses yet, for a staged or a kept file.
QString sibling_name(const QString &target, const char *role)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QLatin1String(role) + QLatin1Char('-')
        + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// A run's outputs, all or nothing: every file is first written in full beside its target
// (same folder, so the final step is a rename), and only when all are on disk are they
// renamed into place. A replaced file is kept under a spare name until every rename has
// succeeded, so a failure part-way puts back what was there before. Whatever is not
// committed is removed when the object goes away.
class StagedOutputs
{
public:
    StagedOutputs() = default;
    StagedOutputs(const StagedOutputs &) = delete;
    StagedOutputs &operator=(const StagedOutputs &) = delete;
    ~StagedOutputs()
    {
        for (const Output &output : outputs_)
            if (!output.committed)
                QFile::remove(output.staged);
    }

    void stage(const QString &path, const QByteArray &bytes)
    {
        const QString target = final_target(path);
        for (const Output &output : outputs_)
            if (output.target == target)
                return; // named twice: the same format, so the same bytes
        const QFileInfo existing(target);
        if (existing.isDir())
            fail_write(path, QStringLiteral("it is a folder"));
        Output output;
        output.path = path;
        output.target = target;
        output.replaces = existing.exists();
        QFile file;
        for (int attempt = 0;; ++attempt) {
            output.staged = sibling_name(target, "partial");
            file.setFileName(output.staged);
            // As QSaveFile: private until the permissions of a replaced file are copied.
            const QFileDevice::Permissions permissions = output.replaces
                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
                break;
            if (!QFileInfo::exists(output.staged) || attempt == 8)
                fail_write(path, file.errorString());
        }
        outputs_.push_back(output);
        if (output.replaces)
            file.setPermissions(existing.permissions());
        if (file.write(bytes) != bytes.size() || !file.flush())
            fail_write(path, file.errorString());
        if (::fsync(file.handle()) != 0)
            fail_write(path, errno_text());
        file.close();
        if (file.error() != QFileDevice::NoError)
            fail_write(path, file.errorString());
    }

    void commit()
    {
        for (size_t i = 0; i < outputs_.size(); ++i) {
            Output &output = outputs_[i];
            const QByteArray target = QFile::encodeName(output.target);
            if (output.replaces && !keep_previous(output)) {
                const QString reason = errno_text();
                roll_back(i);
                fail_write(output.path, reason);
            }
            if (::rename(QFile::encodeName(output.staged).constData(), target.constData()) != 0) {
                const QString reason = errno_text();
                const QByteArray kept = QFile::encodeName(output.kept);
                if (output.kept_by_link)
                    ::unlink(kept.constData());
                else if (!output.kept.isEmpty())
                    ::rename(kept.constData(), target.constData());
                roll_back(i);
                fail_write(output.path, reason);
            }
            output.committed = true;
        }
        for (const Output &output : outputs_)
            if (!output.kept.isEmpty())
                QFile::remove(output.kept);
    }

private:
    struct Output
    {
        QString path; // as the user wrote it, for messages
        QString target;
        QString staged;
        QString kept; // the replaced file's spare name while the run commits
        bool kept_by_link = false;
        bool replaces = false;
        bool committed = false;
    };

    // A second name for the file about to be replaced (a hard link, so the target never goes
    // missing); where links are not possible, the file is moved aside instead.
    bool keep_previous(Output &output)
    {
        const QByteArray target = QFile::encodeName(output.target);
        for (int attempt = 0; attempt < 8; ++attempt) {
            output.kept = sibling_name(output.target, "previous");
            const QByteArray kept = QFile::encodeName(output.kept);
            if (::link(target.constData(), kept.constData()) == 0) {
                output.kept_by_link = true;
                return true;
            }
            if (errno == EEXIST)
                continue;
            if (::rename(target.constData(), kept.constData()) == 0)
                return true;
            break;
        }
        output.kept.clear();
        return false;
    }

    // Undoes the renames of the first `count` outputs, newest first.
    void roll_back(size_t count)
    {
        for (size_t j = count; j-- > 0;) {
            Output &output = outputs_[j];
            const QByteArray target = QFile::encodeName(output.target);
            if (!output.kept.isEmpty())
                ::rename(QFile::encodeName(output.kept).constData(), target.constData());
            else
                ::unlink(target.constData());
            output.committed = false;
        }
    }

    std::vector<Output> outputs_;
};

int run(const AquagramOptions &options)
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

    if (options.outputs.isEmpty() && !options.spectra) {
        const QByteArray csv = result_csv_bytes(analysis);
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return 0;
    }
    // All outputs or none: a run that fails leaves every existing file as it was.
    StagedOutputs staged;
    for (const QString &path : options.outputs)
        staged.stage(path, output_bytes(analysis, output_format(path), options.picture_size));
    if (options.spectra)
        staged.stage(*options.spectra, spectra_csv_bytes(data.x_vars, plotted));
    staged.commit();
    return 0;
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

    const AquagramCommandLine command_line = parse_aquagram_command_line(args);
    switch (command_line.action) {
    case AquagramCommandLine::Action::Help:
        print_out(aquagram_usage());
        return 0;
    case AquagramCommandLine::Action::Version:
        print_out(aquagram_version_text());
        return 0;
    case AquagramCommandLine::Action::UsageError:
        print_err(QStringLiteral("norvessa-aquagram: ") + command_line.error);
        std::fputs(aquagram_usage().toUtf8().constData(), stderr);
        return 1;
    case AquagramCommandLine::Action::Run:
        break;
    }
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
