// The settings dialog as the window opens, places and keeps it in step.
#include "window/demo_window.h"

#include "app/display_ratio.h"
#include "dialogs/settings_dialog.h"

#include <QScreen>

namespace norvessa {

void DemoWindow::open_settings_dialog()
{
    if (!settings_dialog_) {
        auto *dialog
            = new DemoSettingsDialog(Settings().demo_theme(), language_, font_scale_, this);
        // Applying a theme or a scale pushes it back into the open dialog.
        connect(dialog, &DemoSettingsDialog::theme_selected, this,
            [this](ThemeName theme) { set_theme(theme); });
        connect(dialog, &DemoSettingsDialog::font_scale_selected, this,
            [this](int percent) { set_font_scale(percent); });
        connect(dialog, &DemoSettingsDialog::language_selected, this,
            [this](const QString &language) { apply_language(language); });
        connect(dialog, &DemoSettingsDialog::ci_replicates_selected, this, [this](int value) {
            Settings().set_ci_replicates(value);
            interval_settings_changed();
        });
        connect(dialog, &DemoSettingsDialog::ci_level_selected, this, [this](double value) {
            Settings().set_ci_level(value);
            interval_settings_changed();
        });
        connect(dialog, &DemoSettingsDialog::ci_seed_selected, this, [this](quint64 value) {
            Settings().set_ci_seed(value);
            interval_settings_changed();
        });
        connect(dialog, &QDialog::finished, this, [this, dialog] { settings_closed(dialog); });
        settings_dialog_ = dialog;
    }
    DemoSettingsDialog *dialog = settings_dialog_;
    {
        const Settings settings;
        dialog->set_interval_settings(
            settings.ci_replicates(), settings.ci_level(), settings.ci_seed());
    }
    dialog->set_language(language_);
    // Its full size as far as the screen allows (adjustSize would stop at two thirds of it,
    // which large text outgrows).
    dialog->resize(dialog->sizeHint().expandedTo(dialog->minimumSizeHint())
                       .boundedTo(available_screen_size(dialog)));

    // The position is remembered only on closing: pressing the button while the dialog is open
    // brings it back to where it was last left (or to the default place) and forward.
    const QPoint target = settings_pos_ ? *settings_pos_ : default_settings_pos(dialog);
    dialog->move(clamp_to_screen(dialog, target));
    dialog->show();
    // The frame's size is known only once the dialog is shown, so clamp once more.
    dialog->move(clamp_to_screen(dialog, dialog->pos()));
    dialog->raise();
    dialog->activateWindow();
}

void DemoWindow::settings_closed(DemoSettingsDialog *dialog)
{
    if (!dialog)
        return;
    settings_pos_ = dialog->pos();
    if (settings_dialog_ == dialog)
        settings_dialog_ = nullptr;
    dialog->deleteLater();
}

QPoint DemoWindow::default_settings_pos(const QWidget *dialog) const
{
    // Centred across the window, a little above its middle.
    const int x = std::max(0, (width() - dialog->width()) / 2);
    const int y = std::max(0, static_cast<int>((height() - dialog->height()) * 0.32));
    return mapToGlobal(QPoint(x, y));
}

QPoint DemoWindow::clamp_to_screen(const QWidget *dialog, const QPoint &point) const
{
    QScreen *screen = dialog->screen() ? dialog->screen() : this->screen();
    if (!screen)
        return point;
    const QRect area = screen->availableGeometry();
    const int w = std::max(dialog->frameGeometry().width(), dialog->width());
    const int h = std::max(dialog->frameGeometry().height(), dialog->height());
    // The whole frame ends inside the area; a dialog larger than the area keeps its left or
    // top edge on the area's edge.
    const int x
        = std::min(std::max(point.x(), area.left()), std::max(area.left(), area.right() - w + 1));
    const int y
        = std::min(std::max(point.y(), area.top()), std::max(area.top(), area.bottom() - h + 1));
    return { x, y };
}

} // namespace norvessa
