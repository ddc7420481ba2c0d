// Running out of memory in a step after reading (the summary, the preparation, the result) is
// told as a sentence that names the input and its size, never as std::bad_alloc. Each run is a
// child process whose address space may grow only by the case's budget.
#include "analysis/aquagram.h"
#include "analysis/preprocessing.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "analysis/route.h"
#include "memory_probe.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

// Every scan a group of its own, over two wavelengths: little data, many records.
SpectralData tiny_groups(qsizetype scans)
{
    SpectralData data;
    data.x_vars = Vector(2);
    data.x_vars << 1342.0, 1512.0;
    data.y_data.resize(scans, 2);
    for (qsizetype r = 0; r < scans; ++r) {
        data.y_data(r, 0) = double(r % 7);
        data.y_data(r, 1) = 10.0 + double(r % 3);
        data.sample_names.append(QStringLiteral("G%1").arg(r));
    }
    data.t_meta.source_name = QStringLiteral("tiny.csv");
    return data;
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

} // namespace
} // namespace norvessa
