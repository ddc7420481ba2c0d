/*
 * Tests how preview rows are combined by average, add and subtract, checking the name, formula
 * text, source groups and values that come out, and the wording of the errors. Three small
 * constant rows feed the table-driven cases, while two later tests take their operands from
 * prepare_preview_groups. Derived rows are also passed back in as operands, so nesting is covered.
 * The last test overwrites a row's name and reads its formula, groups and derivation again, since
 * these must not depend on the name.
 */
#include "analysis/derived_rows.h"

#include "analysis/preprocessing.h"
#include "analysis_fixtures.h"
#include "error_of.h"
#include "qt_printers.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

using namespace norvessa::testing;

PreviewProcessedRow row(
    const QString &name, std::initializer_list<double> values, const QStringList &groups)
{
    PreviewProcessedRow r;
    r.name = name;
    r.values = Eigen::Map<const Vector>(values.begin(), Eigen::Index(values.size()));
    r.set_source_groups(groups);
    r.set_formula("f(" + name + ")");
    // Set on every operand so that the later check for an empty repeat_count means something: a
    // result that kept its operand's count would hold 3 and fail.
    r.repeat_count = 3;
    return r;
}


const PreviewProcessedRow A = row("A", { 1.0, 2.0, 4.0 }, { "A" });
const PreviewProcessedRow B = row("B", { 3.0, -2.0, 0.5 }, { "B" });
// Shares group A with the first row, so joining the groups of A, B and C has to drop a repeat and
// give A, B, C.
const PreviewProcessedRow C = row("C", { 0.0, 1.0, 2.0 }, { "C", "A" });

TEST(DerivedRows, NamesFormulasAndSourceGroups)
{
    struct Case
    {
        QString operation;
        std::vector<PreviewProcessedRow> rows;
        // Subtract accepts its operands either here or as exactly two entries in rows, and the
        // cases cover both ways.
        std::optional<PreviewProcessedRow> left, right;
        const char *name;
        const char *formula;
        QStringList groups;
        std::vector<double> values;
    };
    // The first case by hand: (1 + 3 + 0) / 3, (2 - 2 + 1) / 3 and (4 + 0.5 + 2) / 3. Blanks
    // around the operation and its letter case are ignored, and operand order decides the order of
    // names and groups.
    const std::vector<Case> cases = {
        { "average", { A, B, C }, {}, {}, "Average (A, B, C)", "Average (A + B + C)",
            { "A", "B", "C" }, { 4.0 / 3.0, 1.0 / 3.0, 6.5 / 3.0 } },
        { " Average ", { B, A }, {}, {}, "Average (B, A)", "Average (B + A)", { "B", "A" },
            { 2.0, 0.0, 2.25 } },
        { "ADD", { A, B }, {}, {}, "Add (A, B)", "Add (A + B)", { "A", "B" }, { 4.0, 0.0, 4.5 } },
        { "subtract", {}, A, B, "A \u2212 B", "Subtract (A \u2212 B)", { "A", "B" },
            { -2.0, 4.0, 3.5 } },
        { "subtract", { B, A }, {}, {}, "B \u2212 A", "Subtract (B \u2212 A)", { "B", "A" },
            { 2.0, -4.0, -3.5 } },
        // Explicit operands win over the row list.
        { "Subtract", { B, C }, C, A, "C \u2212 A", "Subtract (C \u2212 A)", { "C", "A" },
            { -1.0, -1.0, -2.0 } },
        { "subtract", {}, A, A, "A \u2212 A", "Subtract (A \u2212 A)", { "A" }, { 0.0, 0.0, 0.0 } },
    };
    for (const Case &c : cases) {
        const PreviewProcessedRow r
            = create_preview_derived_row(c.operation, c.rows, c.left, c.right);
        EXPECT_EQ(r.name, QString::fromUtf8(c.name));
        EXPECT_EQ(r.formula(), QString::fromUtf8(c.formula));
        EXPECT_EQ(r.source_groups(), c.groups) << c.name;
        EXPECT_FALSE(r.repeat_count.has_value());
        // The map has a fixed length of 3, so a case must list exactly three values; a shorter
        // list would be read past its end.
        EXPECT_TRUE(agrees(r.values, Eigen::Map<const Vector>(c.values.data(), 3))) << c.name;
    }
}

TEST(DerivedRows, NestedNamesAndGroupsOnce)
{
    const PreviewProcessedRow water = row("Water", { 1, 1, 1 }, { "Water" });
    const auto d1 = create_preview_derived_row("subtract", {}, A, water);
    const auto d2 = create_preview_derived_row("subtract", {}, B, water);
    const auto avg = create_preview_derived_row("average", { d1, d2 });
    EXPECT_EQ(avg.name, QString::fromUtf8("Average (A \u2212 Water, B \u2212 Water)"));
    // Groups keep the order of first appearance: the first difference brings A and Water, the
    // second adds B, and its Water is already there.
    EXPECT_EQ(avg.source_groups(), QStringList({ "A", "Water", "B" }));
}

TEST(DerivedRows, MessagesWordForWord)
{
    struct Case
    {
        QString operation;
        std::vector<PreviewProcessedRow> rows;
        std::optional<PreviewProcessedRow> left, right;
        const char *message;
    };
    // The unsupported-operation message quotes the text as given, so the leading blank of the
    // first case leaves two spaces after the colon. The other messages use the normalised name, as
    // aVERAGE shows. One explicit operand does not make up for a row list of the wrong length.
    const std::vector<Case> cases = {
        { " Multiply", { A, B }, {}, {}, "Unsupported Preview operation:  Multiply" },
        { "", { A, B }, {}, {}, "Unsupported Preview operation: " },
        { "subtract", { A }, {}, {},
            "Subtract requires exactly two explicit operands: A minus B." },
        { "subtract", { A, B, C }, A, {},
            "Subtract requires exactly two explicit operands: A minus B." },
        { "average", { A }, {}, {}, "Average requires two or more selected rows." },
        { "add", {}, {}, {}, "Add requires two or more selected rows." },
        { "aVERAGE", { A }, {}, {}, "Average requires two or more selected rows." },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            error_of([&] { create_preview_derived_row(c.operation, c.rows, c.left, c.right); }),
            QString::fromUtf8(c.message));
}

TEST(DerivedRows, TitleCaseStartsEveryWord)
{
    EXPECT_EQ(title_case("add"), QStringLiteral("Add"));
    EXPECT_EQ(title_case("sUM total-x"), QStringLiteral("Sum Total-X"));
    // A digit ends a word just as a blank or hyphen does, so the n after the 2 becomes a capital.
    EXPECT_EQ(title_case("2nd avg"), QStringLiteral("2Nd Avg"));
}

TEST(DerivedRows, MatchNumpyOnPreparedRows)
{
    const QJsonObject fixture = load_json_fixture("small_case.json");
    DemoRecipe recipe { "t", { "snv_full_range", "standardize_columns" },
        { QJsonObject(), QJsonObject() } };
    const auto rows = prepare_preview_groups(small_case_data(fixture), recipe,
        json_strings(fixture.value("selected")), fixture.value("derived_from").toString());
    // A fatal gtest assertion can't be used in a lambda that returns a value, so a missing name
    // records a failure and an empty row is handed back.
    auto by_name = [&](const QString &name) {
        for (const auto &r : rows)
            if (r.name == name)
                return r;
        ADD_FAILURE() << name.toStdString();
        return PreviewProcessedRow {};
    };
    const auto stone1 = by_name("Stone1"), stone2 = by_name("Stone2"), leaf = by_name("Leaf"),
               water = by_name("Water");
    const auto d1 = create_preview_derived_row("subtract", {}, stone1, water);
    const auto d2 = create_preview_derived_row("subtract", {}, stone2, water);
    const std::vector<PreviewProcessedRow> made = {
        create_preview_derived_row("average", { stone1, stone2, leaf }),
        create_preview_derived_row("add", { stone1, stone2 }),
        d1,
        create_preview_derived_row("average", { d1, d2 }),
    };
    const QJsonObject expected = fixture.value("derived").toObject();
    // Equal sizes, together with the lookup of each distinct name below, prove that no expected
    // row of the fixture goes unchecked.
    ASSERT_EQ(expected.size(), qsizetype(made.size()));
    for (const auto &r : made) {
        ASSERT_TRUE(expected.contains(r.name)) << r.name.toStdString();
        EXPECT_TRUE(agrees(r.values, json_vector(expected.value(r.name)))) << r.name.toStdString();
    }
}

// The window renames rows; a row keeps how it was made, whatever it is called.
TEST(DerivedRows, ARenameKeepsTheFormulaAndTheGroups)
{
    SpectralData data;
    data.x_vars = Vector::LinSpaced(3, 1300.0, 1600.0);
    data.y_data = Matrix { { 1.0, 2.0, 4.0 }, { 3.0, 2.0, 1.0 }, { 0.5, 0.5, 2.0 } };
    data.sample_names = { "A-1", "A-2", "B-1" };
    const auto prepared
        = prepare_preview_groups(data, DemoRecipe { "t", {}, {} }, { "A", "B" }, "full");
    // Both entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(prepared.size(), 2u);
    const PreviewProcessedRow difference
        = create_preview_derived_row("subtract", {}, prepared[0], prepared[1]);
    struct Case
    {
        PreviewProcessedRow row;
        const char *formula;
        QStringList groups;
        RowDerivation::Kind kind;
    };
    // A nested formula uses the operand's name at the time of combining, not its formula: the
    // average reads A − B + B rather than repeating Subtract.
    const Case cases[] = {
        { prepared[0], "No preprocessing average (A)", { "A" }, RowDerivation::Kind::Group },
        { difference, "Subtract (A \u2212 B)", { "A", "B" }, RowDerivation::Kind::Difference },
        { create_preview_derived_row("average", { difference, prepared[1] }),
            "Average (A \u2212 B + B)", { "A", "B" }, RowDerivation::Kind::Average },
    };
    // Taken by value because the name is overwritten and the array is const.
    for (Case c : cases) {
        c.row.name = QStringLiteral("Renamed");
        EXPECT_EQ(c.row.formula(), QString::fromUtf8(c.formula));
        EXPECT_EQ(c.row.source_groups(), c.groups) << c.formula;
        // The intervals make the renamed row again from the same groups.
        const auto derivation = derivation_of(c.row);
        ASSERT_TRUE(derivation) << c.formula;
        EXPECT_EQ(derivation->kind, c.kind) << c.formula;
        // Just the first case is a plain group, so its name can be a literal here; it must still
        // be A although the row is now called Renamed.
        if (c.kind == RowDerivation::Kind::Group)
            EXPECT_EQ(derivation->group, QStringLiteral("A"));
    }
}

} // namespace
} // namespace norvessa
