// The committed XLSX twins hold exactly the doubles of their CSV twins, so the expectations
// computed from the CSV hold for the XLSX route too (a workbook whose numbers differ at the
// 16th digit would leave those comparisons resting on their tolerance).
#include "io/input.h"

#include "qt_printers.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

bool same_bits(const double *a, const double *b, Eigen::Index n)
{
    return std::memcmp(a, b, size_t(n) * sizeof(double)) == 0;
}

TEST(FixtureTwins, WorkbookAndCsvHoldTheSameDoubles)
{
    struct Case
    {
        const char *xlsx;
        const char *csv;
        Eigen::Index rows;
        Eigen::Index columns;
    };
    const Case cases[] = {
        { "tests/fixtures/analysis/workbook_twin.xlsx", "tests/fixtures/analysis/workbook_twin.csv",
            48, 125 },
        { "resources/demo-data/DEMO_1.xlsx", "tests/fixtures/demo_1_twin.csv", 50, 125 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xlsx);
        const SpectralData xlsx
            = load_demo_input(QStringLiteral(NORVESSA_SOURCE_DIR "/") + QLatin1String(c.xlsx));
        const SpectralData csv
            = load_demo_input(QStringLiteral(NORVESSA_SOURCE_DIR "/") + QLatin1String(c.csv));
        ASSERT_EQ(xlsx.y_data.rows(), c.rows);
        ASSERT_EQ(xlsx.y_data.cols(), c.columns);
        ASSERT_EQ(csv.y_data.rows(), c.rows);
        ASSERT_EQ(csv.y_data.cols(), c.columns);
        EXPECT_TRUE(same_bits(xlsx.x_vars.data(), csv.x_vars.data(), c.columns));
        Eigen::Index differing = 0;
        for (Eigen::Index i = 0; i < xlsx.y_data.size(); ++i)
            differing
                += std::memcmp(&xlsx.y_data.data()[i], &csv.y_data.data()[i], sizeof(double)) != 0;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(xlsx.sample_names, csv.sample_names);
    }
}

} // namespace
} // namespace norvessa
