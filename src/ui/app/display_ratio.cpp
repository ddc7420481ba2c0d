#include "app/display_ratio.h"

#include "app/spectro_app.h"
#include "config/theme.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace norvessa {

double display_ratio()
{
    const auto *app = qobject_cast<const SpectroApp *>(QCoreApplication::instance());
    return app ? app->display_ratio() : 1.0;
}

int display_px(int pixels)
{
    const double ratio = display_ratio();
    if (std::abs(ratio - 1.0) <= 0.01)
        return pixels;
    return std::max(1, static_cast<int>(std::nearbyint(pixels * ratio)));
}

QString display_sheet(const QString &sheet)
{
    const double ratio = display_ratio();
    return std::abs(ratio - 1.0) <= 0.01 ? sheet : scale_qss_pixels(sheet, ratio);
}

} // namespace norvessa
