// Opening the scale CSV tables through the input dispatch (read, validate, with the peak memory
// of one open; then also the group summary, the whole of opening), and the stages apart:
// decoding and splitting the cells, and parsing the vendor layout.
// Needs NORVESSA_SCALE_DIR with the files of tools/make_scale_inputs.py.
#include "analysis/repeat_groups.h"
#include "bench_support.h"
#include "io/csv/csv_reader.h"
#include "io/input.h"
#include "io/vendor_table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace norvessa;

namespace {

void open_csv(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    double matrix_mib = 0;
    const bench::Peak peak = bench::measure_peak([&] {
        const SpectralData data = load_demo_input(path);
        matrix_mib = double(data.y_data.size()) * 8 / (1 << 20);
    });
    state.counters["open_peak_MB"] = peak.growth_mib;
    state.counters["matrix_MB"] = matrix_mib;
    for (auto _ : state) {
        SpectralData data = load_demo_input(path);
        benchmark::DoNotOptimize(data.y_data.data());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// What opening a table costs before the window shows it: read, validate, group summary.
void open_csv_and_group(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        SpectralData data = load_demo_input(path);
        DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
        benchmark::DoNotOptimize(summary.group_count());
    }
}

void split_csv(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        CellGrid grid = read_csv_table(path);
        benchmark::DoNotOptimize(grid.row_count());
    }
}

void parse_table(benchmark::State &state, const char *name)
{
    const QString path = bench::scale_file(state, name);
    if (path.isEmpty())
        return;
    const CellGrid grid = read_csv_table(path);
    for (auto _ : state) {
        SpectralData data = parse_vendor_spectral_table(grid, QStringLiteral("scale.csv"));
        benchmark::DoNotOptimize(data.y_data.data());
    }
}

// The scale table as exports often write it: every sample name quoted, or an empty line after
// every row. Written once beside the benchmark, from the plain file.
QString rewritten_table(benchmark::State &state, const char *kind)
{
    static QTemporaryDir dir;
    const QString plain = bench::scale_file(state, "scale_5000x400.csv");
    if (plain.isEmpty())
        return QString();
    const QString path = dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".csv"));
    if (QFile::exists(path))
        return path;
    QFile in(plain);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        state.SkipWithError("could not write the rewritten table");
        return QString();
    }
    const bool quoted = qstrcmp(kind, "quoted_names") == 0;
    bool header = true;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (quoted && !header)
            line = '"' + line.left(line.indexOf(',')) + '"' + line.mid(line.indexOf(','));
        out.write(line);
        if (!quoted && !header)
            out.write("\n");
        header = false;
    }
    return path;
}

// The median of a few opens of the plain table, for the ratio the rewritten ones must keep.
double plain_open_seconds(benchmark::State &state)
{
    static double seconds = 0;
    if (seconds > 0)
        return seconds;
    const QString plain = bench::scale_file(state, "scale_5000x400.csv");
    if (plain.isEmpty())
        return 0;
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        const SpectralData data = load_demo_input(plain);
        runs.push_back(double(timer.nsecsElapsed()) * 1e-9);
        benchmark::DoNotOptimize(data.y_data.data());
    }
    std::nth_element(runs.begin(), runs.begin() + 3, runs.end());
    return seconds = runs[3];
}

// Opens a rewritten table; `vs_plain` is its time over the plain table's (the goal: at most 2).
void open_rewritten(benchmark::State &state, const char *kind)
{
    const QString path = rewritten_table(state, kind);
    if (path.isEmpty())
        return;
    const double plain = plain_open_seconds(state);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        SpectralData data = load_demo_input(path);
        benchmark::DoNotOptimize(data.y_data.data());
    }
    const double each = double(timer.nsecsElapsed()) * 1e-9 / double(state.iterations());
    state.counters["vs_plain"] = plain > 0 ? each / plain : 0;
}

void BM_CsvQuotedNames5000x400(benchmark::State &state)
{
    open_rewritten(state, "quoted_names");
}

void BM_CsvEmptyLines5000x400(benchmark::State &state)
{
    open_rewritten(state, "empty_lines");
}

} // namespace

BENCHMARK(BM_CsvQuotedNames5000x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvEmptyLines5000x400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv, scale_20000x125, "scale_20000x125.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv, scale_50000x400, "scale_50000x400.csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(open_csv_and_group, scale_5000x400, "scale_5000x400.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(open_csv_and_group, scale_20000x125, "scale_20000x125.csv")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(split_csv, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse_table, scale_5000x400, "scale_5000x400.csv")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::run_benchmarks(argc, argv);
}
