// Running out of memory in a step after reading (the summary, the preparation, the result) is
// told as a sentence that names the input and its size, never as std::bad_alloc. Each run is a
// child process whose address space may grow only by the case's budget.
#include "analysis/aquagram.h"
#include "analysis/derived_rows.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/spectra.h"
#include "analysis/repeat_groups.h"
#include "analysis/route.h"
#include "memory_probe.h"
#include "report/result_tables.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

// Scans over two wavelengths, `per_group` to a group ("G7-1" … "G7-5"; "G7" when one): little
// data, many records.
SpectralData tiny_groups(qsizetype scans, qsizetype per_group = 1)
{
    SpectralData data;
    data.x_vars = Vector(2);
    data.x_vars << 1342.0, 1512.0;
    data.y_data.resize(scans, 2);
    data.sample_names.reserve(scans);
    for (qsizetype r = 0; r < scans; ++r) {
        data.y_data(r, 0) = double(r % 7);
        data.y_data(r, 1) = 10.0 + double(r % 3);
        data.sample_names.append(per_group == 1
                ? QStringLiteral("G%1").arg(r)
                : QStringLiteral("G%1-%2").arg(r / per_group).arg(r % per_group + 1));
    }
    data.t_meta.source_name = QStringLiteral("tiny.csv");
    return data;
}

// The whole route after reading, every step's result kept to the end as the window keeps
// them: the summary, every group prepared, each minus the first, the aquagram and its sheet.
// Each step may hold three times the bytes of the values it keeps plus 100 bytes a scan; the
// child's address space may grow by the sum of those, and no more.
TEST(RouteMemory, EveryStepAfterReadingHoldsWhatItKeeps)
{
    const DemoRecipe recipe { QStringLiteral("test"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
    struct Case
    {
        qsizetype scans;
        qsizetype per_group;
    };
    const Case cases[] = { { 2'000'000, 5 }, { 1'000'000, 1 } };
    for (const Case &c : cases) {
        const SpectralData data = tiny_groups(c.scans, c.per_group);
        const double groups = double(c.scans / c.per_group);
        const double per_scan = 100.0 * double(c.scans);
        const double row = 2 * sizeof(double); // a prepared or derived row's values
        const double line = 12 * sizeof(double); // an aquagram line's values
        const double budget = per_scan + (3 * groups * row + per_scan) * 2
            + (3 * groups * line + per_scan) * 2;
        const auto route = [&] {
            const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
            const QStringList all = groups_to_prepare(summary, {}, std::nullopt);
            const auto prepared = prepare_preview_groups(data, summary, recipe, all, "full");
            const auto derived = subtract_baseline(prepared, prepared.front());
            const DemoAnalysis analysis = generate_preview_aquagram(data, recipe, derived, all);
            const XlsxSheet sheet = result_sheet(analysis);
            return std::to_string(analysis.data.rows()) + " lines, "
                + std::to_string(sheet.rows.front().size()) + " columns";
        };
        const testing::ChildOutcome outcome
            = testing::run_in_child(std::int64_t(budget / double(1 << 20)), route);
        const std::string lines = std::to_string(c.scans / c.per_group);
        EXPECT_EQ(outcome.said, lines + " lines, " + std::to_string(c.scans / c.per_group + 1)
                + " columns")
            << c.scans << " scans in groups of " << c.per_group << ", within "
            << std::int64_t(budget / double(1 << 20)) << " MiB; peak " << outcome.peak_growth_mib;
    }
}

TEST(RouteMemory, RunningOutAfterReadingIsASentenceNamingTheInput)
{
    const SpectralData data = tiny_groups(200'000);
    const DemoRecipe recipe { QStringLiteral("test"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
    const auto route = [&] {
        try {
            return within_memory(data, [&] {
                const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
                const QStringList all = groups_to_prepare(summary, {}, std::nullopt);
                const auto rows = prepare_preview_groups(data, summary, recipe, all, "full");
                const DemoAnalysis analysis = generate_preview_aquagram(data, recipe, rows, all);
                return std::to_string(analysis.data.rows()) + " lines";
            });
        } catch (const Error &e) {
            return e.message().toStdString();
        }
    };
    EXPECT_EQ(testing::run_in_child(1024, route).said, "200000 lines");
    // Under AddressSanitizer no address-space limit can be set: only the outcome counts there.
    if (testing::MEMORY_IS_MEASURED) {
        EXPECT_EQ(testing::run_in_child(16, route).said,
            "Not enough memory to process tiny.csv: 200,000 scans \u00D7 2 wavelengths.");
    }
}

// Wherever in the route memory runs out (the summary, the preparation, the differences, the
// aquagram, its sheet or the spectra behind it), the outcome is the sentence, never an abort: a Qt hash that cannot
// grow, say, ends the program instead of throwing, so none may sit on that route.
TEST(RouteMemory, RunningOutAnywhereAfterReadingIsTheSentence)
{
    const SpectralData data = tiny_groups(200'000);
    const DemoRecipe recipe { QStringLiteral("test"),
        { QStringLiteral("snv_full_range"), QStringLiteral("standardize_columns") },
        { QJsonObject(), QJsonObject() } };
    // The route up to step `steps` (1: the summary … 5: the sheet, 6: the raw spectra behind the
    // lines), which it says it reached.
    const auto route = [&](int steps) {
        return [&, steps] {
            try {
                return within_memory(data, [&] {
                    const DemoRepeatSummary summary = summarize_demo_repeats(data.sample_names);
                    const QStringList all = groups_to_prepare(summary, {}, std::nullopt);
                    if (steps == 1)
                        return std::string("step 1");
                    const auto prepared
                        = prepare_preview_groups(data, summary, recipe, all, "full");
                    if (steps == 2)
                        return std::string("step 2");
                    const auto derived = subtract_baseline(prepared, prepared.back());
                    if (steps == 3)
                        return std::string("step 3");
                    const DemoAnalysis analysis
                        = generate_preview_aquagram(data, recipe, derived, all);
                    if (steps == 4)
                        return std::string("step 4");
                    const XlsxSheet sheet = result_sheet(analysis);
                    if (steps == 5)
                        return std::string("step 5");
                    const StagedSpectra spectra
                        = staged_spectra(data, recipe, "full", derived, SpectraStage::Raw, false);
                    return std::string("step 6");
                });
            } catch (const Error &e) {
                return e.message().toStdString();
            }
        };
    };
    // Under AddressSanitizer no address-space limit can be set: only the outcome counts there.
    if (!testing::MEMORY_IS_MEASURED) {
        EXPECT_EQ(testing::run_in_child(1024, route(6)).said, "step 6");
        return;
    }
    const std::string sentence
        = "Not enough memory to process tiny.csv: 200,000 scans \u00D7 2 wavelengths.";
    // Each limit lets the steps before `runs_out_in` finish and not that one (checked below),
    // so each step in turn meets the end of memory.
    struct Case
    {
        std::int64_t limit_mib;
        int runs_out_in;
    };
    const Case cases[] = { { 6, 1 }, { 28, 2 }, { 80, 3 }, { 135, 4 }, { 190, 5 }, { 235, 6 } };
    for (const Case &c : cases) {
        if (c.runs_out_in > 1)
            ASSERT_EQ(testing::run_in_child(c.limit_mib, route(c.runs_out_in - 1)).said,
                "step " + std::to_string(c.runs_out_in - 1))
                << c.limit_mib << " MiB";
        EXPECT_EQ(testing::run_in_child(c.limit_mib, route(6)).said, sentence)
            << c.limit_mib << " MiB";
    }
    EXPECT_EQ(testing::run_in_child(1024, route(6)).said, "step 6");
}

} // namespace
} // namespace norvessa
