#pragma once

#include "model/spectral_data.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace norvessa {

// One approved preprocessing recipe, as read from its file.
struct DemoRecipe
{
    QString version;
    QStringList transforms;
    QList<QJsonObject> per_transform; // parallel to transforms

    bool contains(const QString &step) const { return transforms.contains(step); }
};

inline const QString SNV_STEP = QStringLiteral("snv_full_range");
inline const QString STANDARDIZE_STEP = QStringLiteral("standardize_columns");

// A registered recipe step: changes the spectra (rows = scans) in place, keeping their shape.
using RecipeOperation = void (*)(Matrix &spectra, const QJsonObject &parameters);

struct RecipeStep
{
    const char *name;
    RecipeOperation operation;
};

// The registry of recipe steps, in a fixed order. "snv_full_range" here runs over every column;
// the recipe runner replaces it by SNV over the range the user chose.
const QList<RecipeStep> &demo_recipe_operations();
const RecipeStep *find_recipe_step(const QString &name);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(const QByteArray &bytes);

// Reads and validates a recipe file; no value when it is missing, unreadable or invalid.
std::optional<DemoRecipe> load_demo_recipe(const QString &path);
// The recipe delivered with the program (resources/demo_preprocessing_recipe.json).
std::optional<DemoRecipe> load_demo_recipe();

} // namespace norvessa
