// Window appearance: the demoTheme property, the window sheet, the text scale and the glyphs.
#include "window/demo_window.h"

#include "app/display_ratio.h"
#include "app/themed_icons.h"
#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/settings_dialog.h"
#include "resources.h"
#include "widgets/rail_step_frame.h"
#include "window/pages/processing_page.h"
#include "window/window_stylesheet.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QResizeEvent>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace norvessa {

namespace {

QString icons_dir()
{
    return QDir::fromNativeSeparators(resource_path(QStringLiteral("icons")));
}

} // namespace

void DemoWindow::compose_base_stylesheet()
{
    // A QWidget subclass paints a sheet background only when asked to.
    setAttribute(Qt::WA_StyledBackground, true);
    base_stylesheet_ = demo_window_stylesheet() + checkbox_glyph_stylesheet(icons_dir());
}

void DemoWindow::connect_theme_control()
{
    connect(page_stack, &QStackedWidget::currentChanged, this,
        [this](int index) { restyle_stale_page(index); });
    apply_demo_theme(Settings().demo_theme());
}

void DemoWindow::set_theme(ThemeName theme)
{
    // Stored first: the glyphs rebuilt below read the theme from the store.
    Settings().set_demo_theme(theme);
    apply_demo_theme(theme);
}

void DemoWindow::apply_demo_theme(ThemeName theme)
{
    theme_ = theme;
    setProperty("demoTheme", value_text(theme));
    apply_table_dialog_theme(theme);
    // An open settings dialog recolours itself and moves its theme choice.
    if (settings_dialog_)
        settings_dialog_->set_theme(theme);
    for (const ThemedIconWidget &entry : themed_icon_widgets_) {
        if (entry.widget)
            paint_themed_icon(entry.widget, entry.icon_name, entry.size, theme);
    }
    for (Page *page : pages_)
        page->restyle(theme_, font_scale_);

    // A restyle costs Qt some 70 µs a widget, and a full session holds over a thousand. So the
    // shown page, the rail and the dialogs are restyled now; the pages hidden in the stack (and
    // the rows list's rebuild with new glyphs) wait until they are shown, which the user cannot
    // tell apart.
    QWidget *current = page_stack ? page_stack->currentWidget() : nullptr;
    stale_pages_.clear();
    for (int i = 0; page_stack && i < page_stack->count(); ++i) {
        if (page_stack->widget(i) != current)
            stale_pages_.append(page_stack->widget(i));
    }
    // The inputs list's new glyphs: the row widgets its rebuild makes or replaces are settled
    // under the new theme already, and the re-polish below leaves them.
    const QSet<const QWidget *> settled = process_page->rebuild_rows(current == process_page);

    // Property selectors are only evaluated when a widget is polished. The table dialog's own
    // sheet, just set, has restyled it already.
    style()->unpolish(this);
    style()->polish(this);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == table_dialog_.data())
            continue;
        if (child->parentWidget() == this)
            restyle(child, page_stack);
    }
    if (current)
        restyle(current, nullptr, settled);
    update();
}

// Unpolishes and polishes `root` and its descendants, leaving out the subtree under `skip`
// (the page stack, whose shown page is restyled on its own) and the `settled` widgets with theirs.
void DemoWindow::restyle(
    QWidget *root, const QWidget *skip, const QSet<const QWidget *> &settled)
{
    if (settled.contains(root))
        return;
    if (root == skip) {
        root->style()->unpolish(root);
        root->style()->polish(root);
        return;
    }
    root->style()->unpolish(root);
    root->style()->polish(root);
    for (QWidget *child : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        restyle(child, skip, settled);
}

void DemoWindow::restyle_stale_page(int index)
{
    QWidget *page = page_stack->widget(index);
    if (!page || !stale_pages_.contains(page))
        return;
    stale_pages_.removeAll(page);
    if (page == process_page)
        process_page->show_stale_rows();
    restyle(page);
}

void DemoWindow::apply_table_dialog_theme(ThemeName theme)
{
    if (table_dialog_)
        table_dialog_->setStyleSheet(table_dialog_stylesheet(theme));
    apply_spectra_view_theme(theme);
}

QString DemoWindow::settings_icon_path()
{
    return resource_path(QStringLiteral("icons/settings-tune.svg"));
}

void DemoWindow::register_themed_icon(QWidget *widget, const QString &glyph, int size)
{
    if (!widget)
        return;
    themed_icon_widgets_.push_back({ widget, glyph, size });
    paint_themed_icon(widget, glyph, size, Settings().demo_theme());
}

void DemoWindow::paint_themed_icon(QWidget *widget, const QString &glyph, int size, ThemeName theme)
{
    const QIcon icon(themed_icon_path(glyph, theme));
    size = display_px(size);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Rendered for the label's screen, so the glyph stays crisp on a 200 % display.
        label->setPixmap(icon.pixmap(QSize(size, size), label->devicePixelRatioF()));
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

// The rail grows with the text up to its share of the window (never below its usual width), and
// its titles wrap past that, so large text leaves the page the room its charts need.
// Whole pixels, truncated: 246 × 0.9 gives 221, 16 × 1.1 gives 17.
int DemoWindow::rail_width() const
{
    const int scaled = display_px(RAIL_BASE_WIDTH * font_scale_ / 100);
    const int floor = std::min(scaled, display_px(RAIL_BASE_WIDTH));
    return std::max(floor, std::min(scaled, width() * RAIL_WINDOW_SHARE / 100));
}

void DemoWindow::resizeEvent(QResizeEvent *event)
{
    if (rail)
        rail->setFixedWidth(rail_width());
    QWidget::resizeEvent(event);
}

void DemoWindow::apply_font_scale(int percent)
{
    font_scale_ = snap_demo_font_scale(percent);
    // Every application starts again from the unscaled sheet, so scales never compound.
    // The display ratio then scales every pixel length of the sheet, sizes of text included.
    const double factor = font_scale_ / 100.0;
    setStyleSheet(display_sheet(whole_pixel_font_sizes(
        scale_stylesheet_fonts(scale_text_lengths(base_stylesheet_, factor), factor))));

    if (rail)
        rail->setFixedWidth(rail_width());
    for (const RailStep &step : rail_steps)
        step.mark->setFixedWidth(display_px(RAIL_MARK_BASE_WIDTH * font_scale_ / 100));
    if (settings_button) {
        // The glyph keeps its share of the button, which grows with the text above 100 %.
        const int glyph = display_px(SETTINGS_GLYPH_SIZE * std::max(font_scale_, 100) / 100);
        settings_button->setIconSize(QSize(glyph, glyph));
    }
    apply_spectra_view_font_scale();
    if (overall_mean_dialog && overall_mean_dialog->isVisible())
        overall_mean_dialog->fit_to_text();
    // An open settings dialog moves its slider without sending the change back.
    if (settings_dialog_)
        settings_dialog_->set_font_scale(font_scale_);
    for (Page *page : pages_)
        page->restyle(theme_, font_scale_);
}

} // namespace norvessa
