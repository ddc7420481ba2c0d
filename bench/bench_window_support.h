#pragma once

// What the window benchmarks share: the real application object offscreen with a throw-away
// settings store, and a way to let the window finish the work an action queued.
#include "app/spectro_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace norvessa::bench {

// Processes the events an action posted (layouts, repaints), so the clock includes them.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Outside a running event loop deleteLater() waits for ever; the program's loop would have
    // deleted those objects by now, so the clock includes it and nothing piles up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline int run_window_benchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    SpectroApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace norvessa::bench
