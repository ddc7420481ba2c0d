// Window appearance: the demoTheme property, the window sheet and the text scale.
#include "window/demo_window.h"

#include "config/settings.h"
#include "resources.h"
#include "widgets/rail_step_frame.h"

#include <QAbstractButton>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>

namespace norvessa {

void DemoWindow::compose_base_stylesheet()
{
    // The window's own sheet (Dark plain rules, Light and Aqua overrides, check glyphs) is
    // composed here once it is written; until then the window shows plain Fusion.
    base_stylesheet_.clear();
}

void DemoWindow::connect_theme_control()
{
    apply_demo_theme(Settings().demo_theme());
}

void DemoWindow::set_theme(ThemeName theme)
{
    Settings().set_demo_theme(theme);
    apply_demo_theme(theme);
}

void DemoWindow::apply_demo_theme(ThemeName theme)
{
    setProperty("demoTheme", value_text(theme));
    // Property selectors are only evaluated when a widget is polished.
    style()->unpolish(this);
    style()->polish(this);
    for (QWidget *child : findChildren<QWidget *>()) {
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    update();
}

void DemoWindow::apply_table_dialog_theme(ThemeName) { }

QIcon DemoWindow::themed_icon(const QString &glyph) const
{
    // Black glyphs on Light's pale surfaces, white ones on the dark and blue themes.
    const QString variant = Settings().demo_theme() == ThemeName::LIGHT ? QStringLiteral("black")
                                                                          : QStringLiteral("white");
    return QIcon(resource_path(QStringLiteral("icons/%1_%2.svg").arg(glyph, variant)));
}

void DemoWindow::register_themed_icon(QWidget *widget, const QString &glyph, int size)
{
    themed_icon_widgets_.push_back({ widget, glyph, size });
    const QIcon icon = themed_icon(glyph);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setPixmap(icon.pixmap(size, size));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setIcon(icon);
        button->setIconSize(QSize(size, size));
    }
}

void DemoWindow::set_font_scale(int percent)
{
    Settings().set_demo_font_scale(percent);
    apply_font_scale(percent);
}

void DemoWindow::apply_font_scale(int percent)
{
    font_scale_ = snap_demo_font_scale(percent);
    const double factor = font_scale_ / 100.0;

    // Every application starts again from the unscaled sheet, so scales never compound.
    static const QRegularExpression font_size_re(QStringLiteral(R"(font-size:\s*([\d.]+)px)"));
    QString scaled;
    qsizetype last = 0;
    for (auto it = font_size_re.globalMatch(base_stylesheet_); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        scaled += QStringView(base_stylesheet_).mid(last, match.capturedStart() - last);
        const double size = match.captured(1).toDouble();
        scaled += QStringLiteral("font-size: ") + QString::number(size * factor, 'f', 2)
            + QStringLiteral("px");
        last = match.capturedEnd();
    }
    scaled += QStringView(base_stylesheet_).mid(last);
    setStyleSheet(scaled);

    if (rail)
        rail->setFixedWidth(RAIL_BASE_WIDTH * font_scale_ / 100);
    for (const RailStep &step : rail_steps)
        step.mark->setFixedWidth(RAIL_MARK_BASE_WIDTH * font_scale_ / 100);
}

} // namespace norvessa
