// Norvessa Preview: prepares the process, creates the application object and the one window.
#include "app/fault_log.h"
#include "app/process_environment.h"
#include "app/spectro_app.h"
#include "app/startup_error.h"
#include "window/demo_window.h"

#include <memory>

int main(int argc, char **argv)
{
    using namespace norvessa;

    // Before the toolkit or any numeric library loads: the crash log first, so that even a
    // fault during start-up leaves its stacks.
    install_fault_log();
    prepare_process_environment();

    SpectroApp app(argc, argv);

    run_startup_step([&app] {
        auto window = std::make_unique<DemoWindow>();
        DemoWindow *shown = window.get();
        app.set_main_window(std::move(window));
        shown->show();
    });

    return app.exec();
}
