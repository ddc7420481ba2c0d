#pragma once

#include "config/theme_names.h"

#include <QString>

namespace norvessa {

// The file of a glyph in the variant drawn for the theme's surfaces.
QString themed_icon_path(const QString &glyph, ThemeName theme);

} // namespace norvessa
