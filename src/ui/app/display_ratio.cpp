/*
 * Scales fixed pixel lengths, single or inside a style sheet, by the ratio the application object
 * holds, and tells how much screen a window has. The ratio is read afresh at each call, so a
 * change to it affects only lengths converted afterwards. Both conversions hand their input back
 * untouched when the ratio is within 0.01 of 1.
 */
#include "app/display_ratio.h"

#include "app/spectro_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QRegularExpression>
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
    // Halves round to even in the default rounding mode: at 1.5, 3 px is 4.5 and gives 4, while 5
    // px is 7.5 and gives 8.
    return std::max(1, static_cast<int>(std::nearbyint(pixels * ratio)));
}

QString display_sheet(const QString &sheet)
{
    const double ratio = display_ratio();
    if (std::abs(ratio - 1.0) <= 0.01)
        return sheet;
    // Fractions too ("1.5px" borders, "12.5px" text), which a whole-number rule would cut apart.
    static const QRegularExpression pixels(QStringLiteral(R"((?<![\d.])(\d+(?:\.\d+)?)px)"));
    QString out;
    out.reserve(sheet.size());
    qsizetype last = 0;
    for (auto it = pixels.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(sheet).mid(last, match.capturedStart() - last);
        // One decimal is kept, and dropped when it is zero: at 1.25, "1.5px" is 1.875 and becomes
        // "1.9px"; at 1.5, "12px" becomes "18px".
        const double scaled = std::round(match.captured(1).toDouble() * ratio * 10.0) / 10.0;
        out += QString::number(scaled, 'f', scaled == std::floor(scaled) ? 0 : 1)
            + QStringLiteral("px");
        last = match.capturedEnd();
    }
    out += QStringView(sheet).mid(last);
    return out;
}

QSize available_screen_size(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace norvessa
