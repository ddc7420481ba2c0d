#pragma once

#include <QString>

namespace norvessa {

// The folder that holds `resources/`: $NORVESSA_ROOT when set; else the executable's folder
// when it holds `resources/`; else <executable>/../share/norvessa.
QString program_root_folder();

// A path below the program root folder's `resources/`, e.g. resource_path("icons/app.svg").
QString resource_path(const QString &relative);

// resources/demo_preprocessing_recipe.json below the program root folder.
QString recipe_path();

} // namespace norvessa
