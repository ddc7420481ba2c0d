#pragma once

// What the window benchmarks share: the real application object offscreen with a throw-away
// settings store, and a way to let the window finish the work an action queued.
#include "app/spectro_app.h"
#include "model/spectral_data.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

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

// `groups` sample groups of three repeats ("Group1-1" …) over 228 channels from 1100 to 1780 nm:
// a water band with a random offset per scan and a little noise, the same for every seed.
inline SpectralData bench_groups(int groups, unsigned seed, const QString &source_name)
{
    constexpr int repeats = 3, points = 228;
    SpectralData data;
    data.x_vars = Vector::LinSpaced(points, 1100.0, 1780.0);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> offset(0.0, 0.05), noise(0.0, 0.002);
    data.y_data.resize(groups * repeats, points);
    for (int r = 0; r < groups * repeats; ++r) {
        const double o = offset(rng);
        for (int c = 0; c < points; ++c) {
            const double x = data.x_vars[c];
            data.y_data(r, c) = o + std::exp(-std::pow((x - 1450.0) / 60.0, 2)) + noise(rng);
        }
        data.sample_names << QStringLiteral("Group%1-%2").arg(r / repeats + 1).arg(r % repeats + 1);
    }
    data.t_meta.source_name = source_name;
    return data;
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
