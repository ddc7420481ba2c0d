// The recipe loader on arbitrary bytes. It answers with a recipe or with nothing, never
// throws; a recipe it accepts holds registered steps, one parameter object each, a version,
// and came from text without a byte-order mark. An accepted recipe then prepares a small
// table, so repeated and reordered steps run too.
#include "fuzz_support.h"

#include "analysis/preprocessing.h"
#include "analysis/recipe.h"

#include <cstring>

using namespace norvessa;

namespace {

SpectralData small_table()
{
    SpectralData data;
    const int width = 8;
    data.x_vars = Vector::LinSpaced(width, 1300.0, 1600.0);
    data.y_data = Matrix(4, width);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < width; ++c)
            data.y_data(r, c) = 0.1 * r + 0.01 * c * c + (r == 2 ? 0.3 * c : 0.0);
    data.sample_names = { "A-1", "A-2", "B-1", "B-2" };
    for (int c = 0; c < width; ++c)
        data.variable_names.push_back(QString::number(data.x_vars[c]));
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes_of(data, size);
    const std::optional<DemoRecipe> recipe
        = load_demo_recipe(fuzz::scratch_file("recipe.json", bytes));
    if (!recipe)
        return 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        fuzz::disagree("a byte-order mark", QStringLiteral("accepted"), QStringLiteral("refused"));
    if (recipe->version.isEmpty() || recipe->transforms.size() != recipe->per_transform.size())
        fuzz::disagree("the recipe's shape", recipe->version,
            QString::number(recipe->transforms.size() - recipe->per_transform.size()));
    for (const QString &step : recipe->transforms)
        if (find_recipe_step(step) == nullptr)
            fuzz::disagree("a step name", step, QStringLiteral("unregistered"));
    if (recipe->transforms.size() > 64)
        return 0;
    (void)fuzz::error_of([&] {
        prepare_preview_groups(
            small_table(), *recipe, { QStringLiteral("A"), QStringLiteral("B") }, "full");
    });
    return 0;
}
