// Norvessa Preview: prepares the process, creates the application object and the one window.
#include "app/fault_log.h"
#include "app/process_environment.h"
#include "app/spectro_app.h"
#include "app/startup_error.h"
#include "command_line.h"
#include "window/demo_window.h"

#include <cstdio>
#include <memory>

namespace {

QStringList raw_arguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace norvessa;

    // Help and version are answered before the toolkit starts, so they work without a display.
    const PreviewCommandLine early = parse_preview_command_line(raw_arguments(argc, argv));
    if (early.action == PreviewCommandLine::Action::Help) {
        print(stdout, preview_usage());
        return 0;
    }
    if (early.action == PreviewCommandLine::Action::Version) {
        print(stdout, preview_version_text());
        return 0;
    }

    // Before the toolkit or any numeric library loads: the crash log first, so that even a
    // fault during start-up leaves its stacks.
    install_fault_log();
    prepare_process_environment();

    SpectroApp app(argc, argv);
    // Lets desktops match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("norvessa-preview"));

    // QApplication has taken its own options out; what is left is ours.
    const PreviewCommandLine command_line
        = parse_preview_command_line(QCoreApplication::arguments());
    if (command_line.action == PreviewCommandLine::Action::UsageError) {
        print(stderr, QStringLiteral("norvessa-preview: ") + command_line.error + u'\n');
        print(stderr, preview_usage());
        return 1;
    }

    DemoWindow *shown = nullptr;
    run_startup_step([&app, &shown] {
        auto window = std::make_unique<DemoWindow>();
        shown = window.get();
        app.set_main_window(std::move(window));
        shown->show();
    });

    // A file named at start opens exactly as a dropped one: a bad file shows the error page.
    if (command_line.file)
        shown->open_input(*command_line.file);

    return app.exec();
}
