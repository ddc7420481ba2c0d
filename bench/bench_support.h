#pragma once

// What every benchmark shares: the scale inputs of tools/make_scale_inputs.py, a measure of
// the memory one piece of work takes, and a main that gives the core the QCoreApplication it
// expects.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <malloc.h>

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

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
inline double status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toDouble();
    return -1;
}

struct Peak
{
    double growth_mib = -1; // resident memory at the work's peak beyond what was there before
    double process_mib = -1; // the process's resident memory at that peak
};

// Runs `work` once and measures its peak resident memory (Linux: the peak is reset first).
inline Peak measure_peak(const std::function<void()> &work)
{
    malloc_trim(0);
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    const double before = status_kib("VmRSS");
    work();
    const double peak = status_kib("VmHWM");
    return { (peak - before) / 1024.0, peak / 1024.0 };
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
