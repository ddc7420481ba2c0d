/*
 * Turns a recipe file into a DemoRecipe that is either fully checked or absent, and keeps the
 * table of steps a recipe may name. Loading goes from raw bytes through a UTF-8 check and the JSON
 * parser to the field checks, and ends by looking up each transform name in the table with
 * find_recipe_step. The first failed check ends the load with no value, so a caller never receives
 * a half-filled recipe.
 */
#include "analysis/recipe.h"

#include "analysis/preprocessing.h"
#include "resources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace norvessa {

namespace {

void snv_every_column(Matrix &spectra, const QJsonObject &)
{
    // The all-true mask takes the mean and SD from every column, whatever range the user chose.
    snv_in_place(spectra, ColumnMask::Constant(spectra.cols(), true));
}

void standardize_step(Matrix &spectra, const QJsonObject &)
{
    standardize_in_place(spectra);
}

} // namespace

const QList<RecipeStep> &demo_recipe_operations()
{
    // Built once, on the first call, and kept until the program ends, so the pointers that
    // find_recipe_step returns into this list stay valid.
    static const QList<RecipeStep> steps = {
        { "snv_full_range", &snv_every_column },
        { "standardize_columns", &standardize_step },
    };
    return steps;
}

const RecipeStep *find_recipe_step(const QString &name)
{
    for (const RecipeStep &step : demo_recipe_operations())
        if (name == QLatin1String(step.name))
            return &step;
    return nullptr;
}

bool is_valid_utf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        char32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Tested before the loop reads p[i + k], so a sequence cut short by the end of the bytes
        // is refused and not read past.
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms show only once all bits are collected: C0 80 decodes to 0, below the
        // two-byte minimum of 0x80, and is refused.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<DemoRecipe> load_demo_recipe(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // QJsonDocument would skip a byte-order mark and patch invalid bytes; neither is JSON text.
    if (bytes.startsWith("\xEF\xBB\xBF") || !is_valid_utf8(bytes))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    const QJsonValue approved = root.value(QStringLiteral("approved"));
    if (!approved.isBool() || !approved.toBool())
        return std::nullopt;
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isString() || version.toString().isEmpty())
        return std::nullopt;
    const QJsonValue transforms = root.value(QStringLiteral("transforms"));
    if (!transforms.isArray())
        return std::nullopt;
    DemoRecipe recipe;
    recipe.version = version.toString();
    for (const QJsonValue &name : transforms.toArray()) {
        if (!name.isString() || name.toString().isEmpty())
            return std::nullopt;
        recipe.transforms.append(name.toString());
    }
    // One parameter object per transform, so that an index means the same step in both lists. Two
    // empty lists pass.
    const QJsonValue parameters = root.value(QStringLiteral("per_transform"));
    if (!parameters.isArray() || parameters.toArray().size() != recipe.transforms.size())
        return std::nullopt;
    for (const QJsonValue &object : parameters.toArray()) {
        if (!object.isObject())
            return std::nullopt;
        recipe.per_transform.append(object.toObject());
    }
    // A single unknown name rejects the whole recipe, so each name in a loaded recipe has an entry
    // in the table.
    for (const QString &name : recipe.transforms)
        if (!find_recipe_step(name))
            return std::nullopt;
    return recipe;
}

std::optional<DemoRecipe> load_demo_recipe()
{
    return load_demo_recipe(recipe_path());
}

} // namespace norvessa
