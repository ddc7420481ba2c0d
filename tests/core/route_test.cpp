/*
 * Follows a choice of sample groups and an optional baseline from selection to plotted lines. The
 * summary, the carried choice and the baseline first give the groups to prepare; the prepared rows
 * are then plotted as they are or as differences to the baseline. Hand-made rows keep the
 * arithmetic check free of any preprocessing, while the last test runs the real preparation to see
 * what a difference still knows about its operands.
 */
#include "analysis/route.h"

#include "analysis/preprocessing.h"
#include "error_of.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

// The name doubles as the row's one source group, as for a prepared group. The Map only views the
// initializer list; assigning it copies the numbers, so the row does not depend on the list's
// lifetime.
PreviewProcessedRow row(const QString &name, std::initializer_list<double> values)
{
    PreviewProcessedRow r;
    r.name = name;
    r.values = Eigen::Map<const Vector>(values.begin(), Eigen::Index(values.size()));
    r.set_source_groups({ name });
    return r;
}

TEST(Route, PreparesTheCarriedGroupsAndTheBaselineOnce)
{
    // File order: Water, Stone, Salt.
    const DemoRepeatSummary summary
        = summarize_demo_repeats({ "Water_1", "Water_2", "Stone_1", "Stone_2", "Salt_1" });
    struct Case
    {
        QStringList carried;
        std::optional<QString> baseline;
        QStringList prepared;
    };
    // With nothing carried, the whole file is prepared in file order and already contains the
    // baseline. A carried choice keeps its own order, and the baseline is appended only if it is
    // not in it yet, so no group is prepared twice.
    const Case cases[] = {
        { {}, std::nullopt, { "Water", "Stone", "Salt" } },
        { {}, QStringLiteral("Stone"), { "Water", "Stone", "Salt" } },
        { { "Salt", "Water" }, QStringLiteral("Stone"), { "Salt", "Water", "Stone" } },
        { { "Salt", "Water" }, QStringLiteral("Water"), { "Salt", "Water" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(groups_to_prepare(summary, c.carried, c.baseline), c.prepared)
            << c.carried.join(u',').toStdString() << " / "
            << c.baseline.value_or("-").toStdString();
}

TEST(Route, PlotsEveryOtherGroupMinusTheBaseline)
{
    const std::vector<PreviewProcessedRow> prepared
        = { row("Water", { 1.0, 2.0 }), row("Stone", { 3.0, 5.0 }), row("Salt", { 10.0, 20.0 }) };

    const std::vector<PreviewProcessedRow> plotted
        = rows_to_plot(prepared, QStringLiteral("Stone"));
    ASSERT_EQ(plotted.size(), 2u);
    EXPECT_EQ(plotted[0].name, QStringLiteral("Water \u2212 Stone"));
    // Element by element, 1 - 3 = -2 and 2 - 5 = -3. The baseline's own row gives no line, so
    // three prepared rows leave two.
    EXPECT_EQ(plotted[0].values, (Vector(2) << -2.0, -3.0).finished());
    EXPECT_EQ(plotted[1].name, QStringLiteral("Salt \u2212 Stone"));
    EXPECT_EQ(plotted[1].values, (Vector(2) << 7.0, 15.0).finished());

    const std::vector<PreviewProcessedRow> alone = rows_to_plot(prepared, std::nullopt);
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_EQ(alone[2].values, prepared[2].values);

    // A baseline that was not prepared is an error naming the group, not an empty plot.
    EXPECT_EQ(error_of([&] { rows_to_plot(prepared, QStringLiteral("Clay")); }),
        QStringLiteral("Unknown sample group selection: Clay"));
}

// A difference to the baseline is made again from its two groups (the intervals and the spectra
// rebuild it so), after the prepared rows it came from are gone.
TEST(Route, DifferencesKnowTheirGroupsWithoutThePreparedRows)
{
    SpectralData data;
    data.x_vars = Vector::LinSpaced(3, 1300.0, 1600.0);
    data.y_data = Matrix { { 1.0, 2.0, 4.0 }, { 3.0, 2.0, 1.0 }, { 0.5, 0.5, 2.0 } };
    data.sample_names = { "Water-1", "Stone-1", "Salt-1" };
    // Declared outside the block so that the differences outlive the prepared rows.
    std::vector<PreviewProcessedRow> plotted;
    {
        const auto prepared = prepare_preview_groups(
            data, DemoRecipe { "t", {}, {} }, { "Water", "Stone", "Salt" }, "full");
        plotted = rows_to_plot(prepared, QStringLiteral("Stone"));
    }
    const char *const left[] = { "Water", "Salt" };
    ASSERT_EQ(plotted.size(), 2u);
    for (size_t i = 0; i < plotted.size(); ++i) {
        const auto derivation = derivation_of(plotted[i]);
        ASSERT_TRUE(derivation);
        EXPECT_EQ(derivation->kind, RowDerivation::Kind::Difference);
        ASSERT_EQ(derivation->operands.size(), 2u);
        // Operand order carries the sign: the group comes first, the subtracted baseline second.
        EXPECT_EQ(derivation->operands[0]->group, QString::fromUtf8(left[i]));
        EXPECT_EQ(derivation->operands[1]->group, QStringLiteral("Stone"));
        EXPECT_EQ(plotted[i].source_groups(), QStringList({ left[i], "Stone" }));
        EXPECT_EQ(plotted[i].formula(),
            QStringLiteral("Subtract (%1 \u2212 Stone)").arg(QString::fromUtf8(left[i])));
    }
}

} // namespace
} // namespace norvessa
