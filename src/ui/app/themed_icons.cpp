#include "app/themed_icons.h"

#include "resources.h"

namespace norvessa {

QString themed_icon_path(const QString &glyph, ThemeName theme)
{
    // Black glyphs on Light's pale surfaces, white ones on the dark and blue themes.
    const QString variant
        = theme == ThemeName::LIGHT ? QStringLiteral("black") : QStringLiteral("white");
    return resource_path(QStringLiteral("icons/%1_%2.svg").arg(glyph, variant));
}

} // namespace norvessa
