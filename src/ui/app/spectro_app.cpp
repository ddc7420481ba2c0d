#include "app/spectro_app.h"

#include "app/modal_shield.h"
#include "app/no_double_hover_style.h"
#include "config/theme.h"
#include "i18n/qt_translations.h"
#include "window/demo_window.h"

#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>

namespace norvessa {

SpectroApp::SpectroApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(APP_NAME);
    setOrganizationName(ORG_NAME);
    style_ = new NoDoubleHoverStyle;
    setStyle(style_);
    installEventFilter(this);
    new ModalShield(this);
    // Qt's dialogs speak the stored language from the start; the window renews it at each switch.
    install_qt_translations(settings_.demo_language());
    display_ratio_ = settings_.display_scale() / 100.0;
    apply_theme(settings_.theme());

    QFont font(settings_.font_family());
    // The stored family first; where it is not installed (Calibri on Linux) a metric twin, then
    // the sans-serif families a Linux desktop has.
    font.setFamilies({ settings_.font_family(), QStringLiteral("Carlito"),
        QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") });
    const int point_size = application_point_size(settings_.text_size(), display_ratio_);
    // A stored size that rounds below one point would be refused by QFont; keep Qt's size then.
    if (point_size > 0)
        font.setPointSize(point_size);
    setFont(font);
}

SpectroApp::~SpectroApp()
{
    // Widgets go before the QApplication base is torn down.
    main_window_.reset();
}

int SpectroApp::application_point_size(int text_size, double display_ratio)
{
    const double size = std::nearbyint(text_size * display_ratio);
    if (!std::isfinite(size) || size > 1e6 || size < -1e6)
        return 0;
    return static_cast<int>(size);
}

void SpectroApp::apply_theme(ThemeName theme)
{
    settings_.set_theme(theme);
    const IndicatorName indicator = settings_.indicator();
    QString sheet = build_qss(theme, indicator);
    if (std::abs(display_ratio_ - 1.0) > 0.01)
        sheet = scale_qss_pixels(sheet, display_ratio_);
    setStyleSheet(sheet);
    Q_EMIT theme_changed();
}

QString SpectroApp::scale_qss_pixels(const QString &sheet, double factor)
{
    return norvessa::scale_qss_pixels(sheet, factor);
}

void SpectroApp::set_main_window(std::unique_ptr<DemoWindow> window)
{
    main_window_ = std::move(window);
}

bool SpectroApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto *button = qobject_cast<QPushButton *>(watched); button && button->hasFocus()) {
                button->click();
                return true;
            }
        }
    }
    return QApplication::eventFilter(watched, event);
}

} // namespace norvessa
