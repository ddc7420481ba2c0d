/*
 * Finds the program's data files by building paths from one root folder. Only the executable's own
 * folder is tested for `resources`, so a returned path may not exist.
 */
#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace norvessa {

QString program_root_folder()
{
    const QString env = qEnvironmentVariable("NORVESSA_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // Reached only without the environment variable; needs a live QCoreApplication.
    const QString exe_dir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exe_dir + QStringLiteral("/resources")).isDir())
        return exe_dir;
    return QDir::cleanPath(exe_dir + QStringLiteral("/../share/norvessa"));
}

QString resource_path(const QString &relative)
{
    return program_root_folder() + QStringLiteral("/resources/") + relative;
}

QString recipe_path()
{
    return resource_path(QStringLiteral("demo_preprocessing_recipe.json"));
}

} // namespace norvessa
