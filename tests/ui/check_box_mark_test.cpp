// A checked check box of the application sheet (the results page's intervals switch, the
// spectra dialog's switches) shows a mark, not only a change of fill.
#include "contrast.h"
#include "app/spectro_app.h"
#include "config/theme.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QStyleOption>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace norvessa {
namespace {

using norvessa::testing::contrast;

// The check box's indicator as drawn on its dialog: the accent fill is translucent, so what a
// user sees is the fill over the dialog's background.
QImage indicator(QCheckBox &box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect area = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    QWidget *dialog = box.window();
    return dialog->grab(area.translated(box.mapTo(dialog, QPoint(0, 0)))).toImage();
}

// The indicator's fill: its most frequent colour, away from the 1 px border.
QColor fill_of(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (const auto &[rgb, n] : counts) {
        if (n > best) {
            best = n;
            most = rgb;
        }
    }
    return QColor(most);
}

// Pixels of the indicator that stand out from its fill by a contrast of at least 3:1.
int mark_pixels(const QImage &image)
{
    const QColor fill = fill_of(image);
    int n = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            n += contrast(image.pixelColor(x, y), fill) >= 3.0 ? 1 : 0;
    return n;
}

TEST(CheckBoxMark, ACheckedBoxOfTheApplicationSheetShowsAMarkInEveryThemeAndIndicator)
{
    auto *app = static_cast<SpectroApp *>(qApp);
    const QString before = app->styleSheet();
    for (const ThemeName theme : { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA }) {
        for (const IndicatorName colours : { IndicatorName::MARINE, IndicatorName::EMBER }) {
            for (const bool enabled : { true, false }) {
                SCOPED_TRACE((value_text(theme) + u'/' + value_text(colours)
                                 + (enabled ? QStringLiteral(" enabled") : QStringLiteral(" disabled")))
                                 .toStdString());
                app->setStyleSheet(build_qss(theme, colours));
                QDialog dialog;
                auto *layout = new QVBoxLayout(&dialog);
                auto *check = new QCheckBox(QStringLiteral("Show spread of scans"));
                layout->addWidget(check);
                check->setEnabled(enabled);
                dialog.ensurePolished();
                dialog.adjustSize();
                const QImage unchecked = indicator(*check);
                check->setChecked(true);
                const QImage checked = indicator(*check);
                ASSERT_GE(checked.width(), 12);
                // A 16 px box: the mark's two strokes cover a few dozen pixels; an unchecked
                // box, or a plain fill, has none inside its border.
                EXPECT_GE(mark_pixels(checked), 12);
                EXPECT_EQ(mark_pixels(unchecked), 0);
            }
        }
    }
    app->setStyleSheet(before);
}

} // namespace
} // namespace norvessa
