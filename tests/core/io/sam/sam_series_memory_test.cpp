// A series keeps the absorbance values of its scans and nothing else of the files: files that
// are mostly raw detector counts open in a fraction of the memory the files take up.
#include "io/input.h"
#include "memory_probe.h"
#include "sam_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace norvessa {
namespace {

TEST(SamSeriesMemory, KeepsTheScansNotTheFiles)
{
    // 120 files of 125 absorbance values and 100,000 raw counts each: about 96 MB of files,
    // 120 KB of values kept.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SamBuilder b;
    b.n_raw = 100'000;
    b.raw.assign(100'000, 31000.0);
    for (int i = 1; i <= 120; ++i) {
        b.name = "Soil-" + QByteArray::number(i);
        QFile f(folder + QStringLiteral("/Soil-%1.sam").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.bytes());
    }
    const testing::ChildOutcome outcome = testing::run_in_child(48, [&] {
        const SpectralData data = load_demo_inputs({ folder });
        return std::to_string(data.y_data.rows()) + " x " + std::to_string(data.y_data.cols());
    });
    EXPECT_EQ(outcome.said, "120 x 125");
    if (testing::MEMORY_IS_MEASURED) {
        EXPECT_GE(outcome.peak_growth_mib, 0);
        // Eight reading threads hold a file and its decoded counts each at most (14 MiB
        // measured); the files' 96 MB would be far past this.
        EXPECT_LE(outcome.peak_growth_mib, 24);
    }
}

} // namespace
} // namespace norvessa
