#pragma once

// What every benchmark shares: the scale inputs of tools/make_scale_inputs.py and a main that
// gives the core the QCoreApplication it expects.
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace norvessa::bench {

// The scale input `name` in $NORVESSA_SCALE_DIR, or an empty text (and the benchmark skipped
// with a note) when it is not there.
inline QString scale_file(benchmark::State &state, const char *name)
{
    const char *dir = std::getenv("NORVESSA_SCALE_DIR");
    const QString path = QString::fromLocal8Bit(dir ? dir : ".") + u'/' + QString::fromLatin1(name);
    if (QFileInfo(path).isFile())
        return path;
    state.SkipWithError("scale file missing: set NORVESSA_SCALE_DIR to the folder written by "
                        "tools/make_scale_inputs.py");
    return QString();
}

inline int run_benchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace norvessa::bench
