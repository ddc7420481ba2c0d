/*
 * Writes raw bytes to a temporary recipe file and checks whether the loader returns a recipe from
 * it, and with what contents. Bytes go to disk unchanged, so broken JSON and broken UTF-8 reach
 * the loader just as a case spells them. The remaining tests call the UTF-8 check directly, load
 * the recipe used when no path is given, and pin the registered steps by name and order.
 */
#include "analysis/recipe.h"

#include "qt_printers.h"

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace norvessa {
namespace {

class RecipeFile : public ::testing::Test
{
protected:
    // Rewrites the same recipe.json on each call, so a returned path stands for the latest bytes
    // only. The QFile closes as it goes out of scope, which flushes the bytes before the caller
    // opens the path. An open failure uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("recipe.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // googletest builds a new fixture for each test, so tests do not see each other's files, and
    // the folder is deleted with the fixture.
    QTemporaryDir dir_;
};

TEST_F(RecipeFile, AcceptsValidRecipes)
{
    // The unknown key "extra" must be tolerated, and a step named twice must stay in the list
    // twice, in file order.
    const auto recipe = load_demo_recipe(write(R"({
        "approved": true, "version": "v7", "extra": [1, 2],
        "transforms": ["standardize_columns", "snv_full_range", "standardize_columns"],
        "per_transform": [{"a": 1}, {}, {"nested": {"b": [true]}}]})"));
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->version, QStringLiteral("v7"));
    EXPECT_EQ(recipe->transforms,
        QStringList({ "standardize_columns", "snv_full_range", "standardize_columns" }));
    // The two lists run in parallel: entry i holds the parameters of transform i, so three
    // transforms need three objects, even where one is empty.
    ASSERT_EQ(recipe->per_transform.size(), 3);
    EXPECT_EQ(recipe->per_transform[0].value("a").toInt(), 1);
    EXPECT_TRUE(recipe->per_transform[2].value("nested").isObject());

    // No steps at all is still a valid recipe, as long as both lists are empty.
    const auto empty = load_demo_recipe(
        write(R"({"approved": true, "version": "e", "transforms": [], "per_transform": []})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->transforms.isEmpty());
}

TEST_F(RecipeFile, RejectsEveryInvalidFile)
{
    // Completes an object that the case has opened, closing brace included. It is valid by itself,
    // so a case built on it fails only for what was put before or after it.
    const QByteArray valid_tail
        = R"("version": "v", "transforms": ["snv_full_range"], "per_transform": [{}]})";
    struct Case
    {
        const char *why;
        QByteArray bytes;
    };
    // The flag must be the JSON value true, so neither 1 nor "true" passes. Cases with empty lists
    // rely on those being valid, as tested above, which leaves the version as the fault. Among the
    // byte cases, C0 AF is a two-byte spelling of "/" and ED A0 80 would decode to the surrogate
    // U+D800.
    const Case cases[] = {
        { "approved 1", "{\"approved\": 1, " + valid_tail },
        { "approved \"true\"", "{\"approved\": \"true\", " + valid_tail },
        { "approved false", "{\"approved\": false, " + valid_tail },
        { "approved missing", "{" + valid_tail },
        { "version empty",
            R"({"approved": true, "version": "", "transforms": [], "per_transform": []})" },
        { "version number",
            R"({"approved": true, "version": 3, "transforms": [], "per_transform": []})" },
        { "version missing", R"({"approved": true, "transforms": [], "per_transform": []})" },
        { "transforms not array",
            R"({"approved": true, "version": "v", "transforms": "snv_full_range", "per_transform": []})" },
        { "transform empty name",
            R"({"approved": true, "version": "v", "transforms": [""], "per_transform": [{}]})" },
        { "transform not string",
            R"({"approved": true, "version": "v", "transforms": [7], "per_transform": [{}]})" },
        { "unregistered step",
            R"({"approved": true, "version": "v", "transforms": ["smooth"], "per_transform": [{}]})" },
        { "per_transform one short",
            R"({"approved": true, "version": "v", "transforms": ["snv_full_range", "standardize_columns"], "per_transform": [{}]})" },
        { "per_transform element not object",
            R"({"approved": true, "version": "v", "transforms": ["snv_full_range"], "per_transform": [[]]})" },
        { "per_transform missing", R"({"approved": true, "version": "v", "transforms": []})" },
        { "top level array", R"([{"approved": true}])" },
        { "not JSON", "approved: true" },
        { "trailing garbage", "{\"approved\": true, " + valid_tail + " x" },
        { "byte-order mark", "\xEF\xBB\xBF{\"approved\": true, " + valid_tail },
        { "invalid UTF-8 in a string",
            "{\"approved\": true, \"version\": \"v\xFF\", \"transforms\": [], \"per_transform\": "
            "[]}" },
        { "overlong UTF-8",
            "{\"approved\": true, \"version\": \"\xC0\xAF\", \"transforms\": [], "
            "\"per_transform\": []}" },
        { "UTF-8 surrogate",
            "{\"approved\": true, \"version\": \"\xED\xA0\x80\", \"transforms\": [], "
            "\"per_transform\": []}" },
        { "empty file", "" },
    };
    for (const Case &c : cases)
        EXPECT_FALSE(load_demo_recipe(write(c.bytes))) << c.why;
}

TEST_F(RecipeFile, MissingOrUnreadablePathGivesNoRecipe)
{
    EXPECT_FALSE(load_demo_recipe(dir_.filePath("absent.json")));
    EXPECT_FALSE(load_demo_recipe(dir_.path())); // a folder
}

TEST(Utf8, StrictValidation)
{
    EXPECT_TRUE(is_valid_utf8("plain"));
    // These characters take two, three and four bytes, so each multi-byte length is accepted once.
    EXPECT_TRUE(is_valid_utf8(QString::fromUtf8("\u00ae \u2013 \U0001F600").toUtf8()));
    EXPECT_FALSE(is_valid_utf8("\xE2\x80")); // cut short
    // Would decode to U+110000, the first value beyond the Unicode range.
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(is_valid_utf8("\xE0\x80\xAF")); // overlong
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(is_valid_utf8("\x80"));
}

TEST(DeliveredRecipe, IsApprovedAndRunsSnvThenStandardisation)
{
    const auto recipe = load_demo_recipe();
    ASSERT_TRUE(recipe);
    EXPECT_FALSE(recipe->version.isEmpty());
    // List equality includes order, so swapping the two steps fails here.
    EXPECT_EQ(recipe->transforms, QStringList({ "snv_full_range", "standardize_columns" }));
    ASSERT_EQ(recipe->per_transform.size(), 2);
    EXPECT_TRUE(recipe->per_transform[0].isEmpty());
}

TEST(RecipeRegistry, HoldsExactlyTheTwoSteps)
{
    QStringList names;
    for (const RecipeStep &step : demo_recipe_operations())
        names.append(QString::fromLatin1(step.name));
    EXPECT_EQ(names, QStringList({ "snv_full_range", "standardize_columns" }));
    // Step lookup is case-sensitive: one capital letter is enough to find nothing.
    EXPECT_FALSE(find_recipe_step("Snv_full_range"));
}

} // namespace
} // namespace norvessa
