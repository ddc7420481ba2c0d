/*
 * Holds the colour tables of the three application themes and turns them into the text of a Qt
 * stylesheet. The tables are built once, at static initialisation, into THEMES; qss_values()
 * copies one into a map of names to texts, lets the indicator replace some colours, and only then
 * derives the hover blends. build_qss() fills the ${name} placeholders of QSS_TEMPLATE from that
 * map, and scale_qss_pixels() can resize the px lengths of a finished sheet. The blend helpers
 * share one parser, rgba_parts(), so the way a colour is written decides whether it is blended or
 * passed through. group_entry_look() stands apart: it returns fixed packed colours that do not
 * depend on the indicator.
 */
#include "config/theme.h"

#include "resources.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace norvessa {

// Works on a copy and leaves the record itself alone. Calling it on a completed record changes
// nothing, since the outline is then already filled.
ThemeTokens ThemeTokens::completed() const
{
    ThemeTokens tokens = *this;
    // Without this fallback ${popup_outline} would expand to nothing and the border rule of the
    // combo box list would have no colour. The check must stay after the point where
    // selection_outline is set, so the token functions call completed() last.
    if (tokens.popup_outline.isEmpty())
        tokens.popup_outline = tokens.selection_outline;
    return tokens;
}

namespace {

ThemeTokens light_tokens()
{
    // Fields not assigned below keep the defaults from the struct: the three hover colours, the
    // two popup item colours and the widget radius of 8.
    ThemeTokens t;
    t.base_bg = QStringLiteral("#E6E6E6");
    t.base_fg = QStringLiteral("#1E1E1E");
    t.panel_bg = QStringLiteral("#FFFFFF");
    t.popup_bg = QStringLiteral("#FFFFFF");
    t.popup_sel_fg = QStringLiteral("#000000");
    t.control_bg = QStringLiteral("#FFFFFF");
    t.list_bg = QStringLiteral("#FFFFFF");
    t.progress_bg = QStringLiteral("#E6E6E6");
    t.border = QStringLiteral("#555555");
    t.control_border = QStringLiteral("#555555");
    t.control_border_disabled = QStringLiteral("#9B9B9B");
    t.disabled_border = QStringLiteral("#9B9B9B");
    t.category_border = QStringLiteral("rgba(150,150,150,160)");
    t.category_title_fg = QStringLiteral("rgba(140,140,140,220)");
    t.disabled_fg = QStringLiteral("rgba(120,120,120,220)");
    t.button_bg = QStringLiteral("#FFFFFF");
    t.button_fg = QStringLiteral("#1E1E1E");
    t.accent = QStringLiteral("rgba(0,176,240,180)");
    t.accent_light = QStringLiteral("rgba(102,204,255,200)");
    // Translucent black darkens whatever is behind a selected row. Keep the selection background
    // in rgba form: composite_rgba() would read a hexadecimal text as mid grey, and
    // halve_rgba_alpha() would return it unhalved for the alternate rows.
    t.selection_bg = QStringLiteral("rgba(0,0,0,40)");
    t.selection_fg = QStringLiteral("#000000");
    t.selection_outline = QStringLiteral("rgba(0,0,0,80)");
    t.msg_pass_fg = QStringLiteral("#29A340");
    t.msg_fail_fg = QStringLiteral("#C67E0A");
    // This and the scroll bar handle replace struct defaults that only the light theme overrides.
    // The default handle is white at alpha 32, which would hardly show on a background as pale as
    // #E6E6E6.
    t.disabled_bg = QStringLiteral("#C8C8C8");
    t.scrollbar_handle = QStringLiteral("rgba(0,0,0,32)");
    return t.completed();
}

// Differs from the light table in more than its colours: disabled_bg and scrollbar_handle are left
// at the struct defaults, faint translucent tones that suit a dark background.
ThemeTokens dark_tokens()
{
    ThemeTokens t;
    t.base_bg = QStringLiteral("#1E1F24");
    t.base_fg = QStringLiteral("#EDEEF2");
    t.panel_bg = QStringLiteral("#2A2B31");
    t.popup_bg = QStringLiteral("#2A2B31");
    t.popup_sel_fg = QStringLiteral("#EDEEF2");
    // Black at alpha 35 covers about 14 % (35 / 255), so fields and lists look slightly sunken
    // against whatever is behind them instead of having a fixed colour.
    t.control_bg = QStringLiteral("rgba(0,0,0,35)");
    t.list_bg = QStringLiteral("rgba(0,0,0,35)");
    t.progress_bg = QStringLiteral("#2A2C33");
    t.border = QStringLiteral("#AFAFAF");
    t.control_border = QStringLiteral("#AFAFAF");
    t.control_border_disabled = QStringLiteral("#696969");
    t.disabled_border = QStringLiteral("#696969");
    t.category_border = QStringLiteral("rgba(130,130,130,150)");
    t.category_title_fg = QStringLiteral("rgba(160,160,160,220)");
    t.disabled_fg = QStringLiteral("rgba(150,150,150,170)");
    t.button_bg = QStringLiteral("#2A2B31");
    t.button_fg = QStringLiteral("#EDEEF2");
    t.accent = QStringLiteral("rgba(0,176,240,200)");
    t.accent_light = QStringLiteral("rgba(102,204,255,220)");
    // White instead of the light theme's black, so a selection brightens the row. qss_values()
    // also derives the alternate row colour from it, at alpha 17.
    t.selection_bg = QStringLiteral("rgba(255,255,255,35)");
    t.selection_fg = QStringLiteral("#FFFFFF");
    t.selection_outline = QStringLiteral("rgba(255,255,255,80)");
    t.msg_pass_fg = QStringLiteral("#00EE00");
    t.msg_fail_fg = QStringLiteral("#FF9201");
    return t.completed();
}

ThemeTokens aqua_tokens()
{
    ThemeTokens t;
    // The window itself does not stay transparent: qss_values() puts AQUA_GRADIENT into main_bg
    // for this theme. The token only says that there is no flat base colour.
    t.base_bg = QStringLiteral("transparent");
    t.base_fg = QStringLiteral("#FFFFFF");
    t.panel_bg = QStringLiteral("transparent");
    // Menus and tooltips use this opaque colour, unlike the panels, so their text does not have to
    // be read against the content beneath them.
    t.popup_bg = QStringLiteral("#333399");
    t.popup_sel_fg = QStringLiteral("#FFFFFF");
    t.control_bg = QStringLiteral("rgba(0,0,0,35)");
    t.list_bg = QStringLiteral("rgba(0,0,0,35)");
    t.progress_bg = QStringLiteral("rgba(0,0,0,60)");
    t.border = QStringLiteral("#C3C3D7");
    t.control_border = QStringLiteral("#C3C3D7");
    t.control_border_disabled = QStringLiteral("#87879B");
    t.disabled_border = QStringLiteral("#87879B");
    t.category_border = QStringLiteral("rgba(200,200,200,120)");
    t.category_title_fg = QStringLiteral("rgba(210,210,210,200)");
    t.disabled_fg = QStringLiteral("rgba(180,180,180,160)");
    // Alpha 0 paints nothing, so a button at rest shows the gradient behind it and is marked out
    // by its border and text alone.
    t.button_bg = QStringLiteral("rgba(255,255,255,0)");
    t.button_fg = QStringLiteral("#FFFFFF");
    t.accent = QStringLiteral("rgba(0,176,240,200)");
    t.accent_light = QStringLiteral("rgba(102,204,255,220)");
    t.selection_bg = QStringLiteral("rgba(255,255,255,25)");
    t.selection_fg = QStringLiteral("#FFFFFF");
    t.selection_outline = QStringLiteral("rgba(255,255,255,60)");
    t.msg_pass_fg = QStringLiteral("#00EE00");
    t.msg_fail_fg = QStringLiteral("#FF9201");
    return t.completed();
}

// A colour opened up for blending. The channels stay on the 0..255 scale and only alpha is
// normalised; doubles keep the fractions until the result is truncated once at the end.
struct Rgba
{
    double red, green, blue, alpha; // alpha in 0..1
};

// The four integer parts of an rgba text (blanks ignored), or nothing for any other text.
std::optional<std::array<int, 4>> rgba_parts(const QString &colour)
{
    // Works on a copy with the blanks taken out, so "rgba(0, 112, 192, 80)" and
    // "rgba(0,112,192,80)" parse alike. The prefix test is case-sensitive.
    QString text = colour.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    if (!text.startsWith(QLatin1String("rgba(")) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    // Drops the five characters of "rgba(" and the closing bracket, hence size - 6. The shortest
    // text that gets here is "rgba()", which gives a length of 0 and a single empty part, and so
    // fails the count below.
    const QStringList parts = text.mid(5, text.size() - 6).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> values {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Only whole numbers pass: an alpha written as 0.5 makes the entire text count as not
        // rgba. The range is not checked, so callers must allow for values outside 0..255.
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return values;
}

// Writes the form that rgba_parts() reads, which lets the result of one helper be handed to the
// next, as qss_values() does with the selection hover colour.
QString rgba_text(int red, int green, int blue, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(red).arg(green).arg(blue).arg(alpha);
}

Rgba read_colour(const QString &colour)
{
    // The stylesheet's integer alpha becomes a fraction here: 80 turns into 80 / 255, about 0.314.
    // The channels are only widened to double.
    if (const auto parts = rgba_parts(colour))
        return { double((*parts)[0]), double((*parts)[1]), double((*parts)[2]),
            (*parts)[3] / 255.0 };
    // Hexadecimal colours and "transparent" take part as half-transparent mid grey.
    return { 128.0, 128.0, 128.0, 0.5 };
}

// The application stylesheet. ${name} placeholders take the values of qss_values(); the order
// of rules matters where selectors are equally specific (pressed after hover, checked after
// both, disabled last).
const char *const QSS_TEMPLATE = R"QSS(
QWidget { color: ${base_fg}; background: transparent; }
QMainWindow, QDialog { background: ${main_bg}; }
QLabel { background: transparent; }
QWidget:disabled { color: ${disabled_fg}; }

QPushButton {
    background: ${button_bg}; color: ${button_fg}; border: 1px solid ${border};
    border-radius: ${widget_radius}px; padding: 4px 12px; min-height: 25px; outline: none;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${hover_0}, stop:${hover_mid_stop} ${hover_75}, stop:1 ${hover_100});
    border: 1px solid ${hover_100};
}
QPushButton:pressed {
    background: qradialgradient(cx:0.5, cy:0.5, radius:0.7, fx:0.5, fy:0.5, stop:0 ${hover_0}, stop:${press_mid_stop} ${hover_75}, stop:1 ${hover_100});
    border: 1px solid ${accent_light};
}
QPushButton:checked { background: ${accent}; color: ${selection_fg}; border: 1px solid ${accent_light}; }
QPushButton:disabled { background: ${disabled_bg}; border: 1px solid ${disabled_border}; color: ${disabled_fg}; }

QLineEdit {
    background: ${control_bg}; color: ${base_fg}; border: 1px solid ${control_border};
    border-radius: ${widget_radius}px; padding: 4px 8px; min-height: 25px; max-height: 25px;
    selection-background-color: ${selection_bg}; selection-color: ${selection_fg};
}
QLineEdit:disabled { background: ${disabled_bg}; border: 1px solid ${disabled_border}; color: ${disabled_fg}; }

QTextEdit, QPlainTextEdit {
    background: ${control_bg}; color: ${base_fg}; border: 1px solid ${control_border};
    border-radius: ${widget_radius}px; padding: 4px 8px;
    selection-background-color: ${selection_bg}; selection-color: ${selection_fg};
}
QTextEdit:hover, QPlainTextEdit:hover { border: 1px solid ${hover_100}; }
QTextEdit:disabled, QPlainTextEdit:disabled { background: ${disabled_bg}; border: 1px solid ${disabled_border}; color: ${disabled_fg}; }

QComboBox, QSpinBox, QDoubleSpinBox {
    background: ${control_bg}; color: ${base_fg}; border: 1px solid ${control_border};
    border-radius: ${widget_radius}px; padding: 4px 8px; min-height: 25px; max-height: 25px;
}
QComboBox:hover, QSpinBox:hover, QDoubleSpinBox:hover { border: 1px solid ${hover_100}; }
QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled { background: ${disabled_bg}; border: 1px solid ${disabled_border}; color: ${disabled_fg}; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: top right; width: 20px;
    background: transparent; border: none;
}
QComboBox::down-arrow { image: url("${icons_dir}/arrow_down_${icon_variant}.svg"); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView {
    background: transparent; color: ${popup_sel_fg}; border: 1px solid ${popup_outline};
    border-radius: ${widget_radius}px; selection-background-color: ${popup_item_sel_bg};
    outline: none; padding: 4px 0px;
}
QComboBox QAbstractItemView::item { padding: 4px 8px; margin: 1px 4px; border-radius: ${item_radius}px; }
QComboBox QAbstractItemView::item:selected { background: ${popup_item_sel_bg}; }
QComboBox QAbstractItemView::item:hover:!selected { background: ${popup_item_hover_bg}; }

QAbstractSpinBox QLineEdit { background: transparent; border: none; padding: 0px; min-height: 0px; }
QSpinBox::up-button, QDoubleSpinBox::up-button {
    subcontrol-origin: border; subcontrol-position: top right; width: 20px; border: none; background: transparent;
}
QSpinBox::down-button, QDoubleSpinBox::down-button {
    subcontrol-origin: border; subcontrol-position: bottom right; width: 20px; border: none; background: transparent;
}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url("${icons_dir}/arrow_up_${icon_variant}.svg"); width: 10px; height: 10px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url("${icons_dir}/arrow_down_${icon_variant}.svg"); width: 10px; height: 10px; }

QRadioButton::indicator { width: 16px; height: 16px; border: 1px solid ${control_border}; border-radius: 8px; background: transparent; }
QRadioButton::indicator:checked { border: 1px solid ${accent_light}; background: ${accent}; border-radius: 8px; }
QRadioButton::indicator:disabled { border: 1px solid ${disabled_border}; background: transparent; border-radius: 8px; }
QRadioButton::indicator:disabled:checked { border: 1px solid ${disabled_border}; background: ${disabled_fg}; border-radius: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid ${control_border}; border-radius: 3px; background: transparent; }
QCheckBox::indicator:checked { border: 1px solid ${accent_light}; background: ${accent}; border-radius: 3px; }
QCheckBox::indicator:disabled { border: 1px solid ${disabled_border}; background: transparent; border-radius: 3px; }
QCheckBox::indicator:disabled:checked { border: 1px solid ${disabled_border}; background: ${disabled_fg}; border-radius: 3px; }

QListWidget, QListView {
    background: ${list_bg}; color: ${base_fg}; border: 1px solid ${control_border};
    border-radius: ${widget_radius}px; outline: none; show-decoration-selected: 0;
    selection-color: ${selection_fg};
}
QListWidget::item, QListView::item { margin: 1px 2px; padding: 4px 6px; border: 1px solid transparent; border-radius: ${item_radius}px; }
QListWidget::item:selected, QListView::item:selected { background: ${selection_bg}; color: ${selection_fg}; border: 1px solid ${selection_outline}; }
QListWidget::item:hover:!selected, QListView::item:hover:!selected { background: ${popup_item_hover_bg}; }
QListWidget::item:selected:hover, QListView::item:selected:hover { background: ${selection_hover_bg}; color: ${selection_fg}; border: 1px solid ${selection_outline}; }
QListWidget:disabled, QListView:disabled { background: ${disabled_bg}; color: ${disabled_fg}; border: 1px solid ${control_border_disabled}; }
QListWidget::item:disabled, QListView::item:disabled, QListWidget::item:disabled:hover, QListView::item:disabled:hover { color: ${disabled_fg}; background: transparent; }

QTreeWidget, QTreeView {
    background: ${list_bg}; color: ${base_fg}; border: 1px solid ${control_border};
    border-radius: ${widget_radius}px; outline: none; show-decoration-selected: 0;
    selection-color: ${selection_fg}; alternate-background-color: ${alt_row_bg};
}
QTreeWidget::item, QTreeView::item { margin: 1px 2px; padding: 4px 6px; border: 1px solid transparent; border-radius: ${item_radius}px; }
QTreeWidget::item:selected, QTreeView::item:selected { background: ${tree_selection_bg}; color: ${selection_fg}; border: 1px solid ${selection_outline}; }
QTreeWidget::item:hover:!selected, QTreeView::item:hover:!selected { background: ${tree_hover_bg}; }
QTreeWidget::item:selected:hover, QTreeView::item:selected:hover { background: ${tree_selection_hover_bg}; color: ${selection_fg}; border: 1px solid ${selection_outline}; }
QTreeWidget::branch, QTreeView::branch, QTreeView::branch:selected, QTreeView::branch:hover {
    background: transparent; border-image: none; image: none;
}
QTreeWidget:disabled, QTreeView:disabled { background: ${disabled_bg}; color: ${disabled_fg}; border: 1px solid ${control_border_disabled}; }

QHeaderView::section { background: transparent; color: ${category_title_fg}; border: none; padding: 4px 8px; min-height: 28px; }

QTabWidget::pane { border: 1px solid ${border}; border-radius: ${widget_radius}px; background: transparent; }
QTabBar::tab {
    background: ${button_bg}; color: ${button_fg}; border: 1px solid ${border}; border-bottom: none;
    border-top-left-radius: ${widget_radius}px; border-top-right-radius: ${widget_radius}px;
    padding: 6px 16px; margin-right: 2px;
}
QTabBar::tab:selected { background: ${accent}; color: ${selection_fg}; }
QTabBar::tab:hover:!selected {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${hover_0}, stop:${hover_mid_stop} ${hover_75}, stop:1 ${hover_100});
}

QAbstractScrollArea::corner { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 14px 0px 14px 0px; border: none; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0px 14px 0px 14px; border: none; }
QScrollBar::handle:vertical { background: ${scrollbar_handle}; border: 1px solid ${border}; border-radius: 4px; min-height: 24px; margin: 2px; }
QScrollBar::handle:horizontal { background: ${scrollbar_handle}; border: 1px solid ${border}; border-radius: 4px; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: ${accent}; border: 1px solid ${accent}; }
QScrollBar::handle:disabled { background: ${disabled_bg}; border: 1px solid ${disabled_border}; }
QScrollBar::sub-line:vertical { height: 14px; subcontrol-origin: margin; subcontrol-position: top; background: transparent; border: none; }
QScrollBar::add-line:vertical { height: 14px; subcontrol-origin: margin; subcontrol-position: bottom; background: transparent; border: none; }
QScrollBar::sub-line:horizontal { width: 14px; subcontrol-origin: margin; subcontrol-position: left; background: transparent; border: none; }
QScrollBar::add-line:horizontal { width: 14px; subcontrol-origin: margin; subcontrol-position: right; background: transparent; border: none; }
QScrollBar::up-arrow:vertical { image: url("${icons_dir}/arrow_up_${icon_variant}.svg"); width: 10px; height: 10px; }
QScrollBar::down-arrow:vertical { image: url("${icons_dir}/arrow_down_${icon_variant}.svg"); width: 10px; height: 10px; }
QScrollBar::left-arrow:horizontal { image: url("${icons_dir}/arrow_left_${icon_variant}.svg"); width: 10px; height: 10px; }
QScrollBar::right-arrow:horizontal { image: url("${icons_dir}/arrow_right_${icon_variant}.svg"); width: 10px; height: 10px; }

QProgressBar {
    background: ${progress_bg}; border: 1px solid ${border}; border-radius: ${widget_radius}px;
    text-align: center; color: ${base_fg}; min-height: 18px; max-height: 24px;
}
QProgressBar::chunk { background: ${accent}; border-radius: ${widget_radius}px; }

QGroupBox { border: 1px solid ${category_border}; border-radius: ${widget_radius}px; margin-top: 8px; padding-top: 16px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; padding: 0px 6px; left: 12px; color: ${category_title_fg}; }

/* A checked box shows a mark as well as the accent fill: its state is not told by colour alone. */
QCheckBox::indicator:checked { image: url("${icons_dir}/check_mark_dark.svg"); }
/* Dialogs' buttons read by their words alone, as the settings dialog's do: no stock icons beside
   OK, Cancel or Save in message boxes, input and file dialogs. */
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }

QSplitter::handle { background: transparent; width: 8px; height: 8px; }
QStatusBar { background: transparent; color: ${base_fg}; }

QMenu { background: ${popup_bg}; color: ${popup_sel_fg}; border: 1px solid ${border}; border-radius: ${widget_radius}px; padding: 4px; }
QMenu::item { padding: 6px 24px 6px 12px; }
QMenu::item:selected { background: ${popup_item_hover_bg}; }

QToolTip { background: ${popup_bg}; color: ${popup_sel_fg}; border: 1px solid ${border}; border-radius: 8px; padding: 8px; }
)QSS";

// The result goes into url("...") in the stylesheet, where a backslash would be taken as an escape
// character, so the path must use forward slashes.
QString default_icons_dir()
{
    return QDir::fromNativeSeparators(resource_path(QStringLiteral("icons")));
}

} // namespace

// Filled during static initialisation, so initialisers of globals in other source files must not
// depend on it. A new ThemeName value needs an entry here, because qss_values() looks it up with
// at(), which throws for an absent key.
const std::map<ThemeName, ThemeTokens> THEMES = {
    { ThemeName::LIGHT, light_tokens() },
    { ThemeName::AQUA, aqua_tokens() },
    { ThemeName::DARK, dark_tokens() },
};

// Ordinary "source over" blending with colours that are not premultiplied. The order of the
// arguments matters: the first one hides part of the second.
QString composite_rgba(const QString &top, const QString &bottom)
{
    const Rgba f = read_colour(top);
    const Rgba b = read_colour(bottom);
    // The bottom layer counts only for the share the top lets through. With alphas 35 over 80 this
    // is 35 + 80 * 220 / 255 = 104.02 on the 0..255 scale, so the result has alpha 104.
    const double out_alpha = f.alpha + b.alpha * (1.0 - f.alpha);
    // Guards the division below. With integer alphas in 0..255 only two fully transparent colours
    // get here, as even a single alpha step is 1 / 255, about 0.004.
    if (out_alpha < 0.001)
        return QStringLiteral("rgba(0,0,0,0)");
    auto channel = [&](double fc, double bc) {
        // Each colour is weighted by its visible share, and dividing by the combined alpha brings
        // the sum back to 0..255. For rgba(255,255,255,35) over rgba(0,112,192,80) the channels
        // come to 85.8, 160.1 and 213.2, which truncate to 85, 160 and 213.
        return int(std::trunc((fc * f.alpha + bc * b.alpha * (1.0 - f.alpha)) / out_alpha));
    };
    return rgba_text(channel(f.red, b.red), channel(f.green, b.green), channel(f.blue, b.blue),
        int(std::trunc(out_alpha * 255.0)));
}

QString double_paint_alpha(const QString &colour)
{
    const auto parts = rgba_parts(colour);
    if (!parts)
        return colour;
    // (1 - a')^2 = 1 - A: two coats of a' cover as much as one coat of A.
    const double alpha = (*parts)[3] / 255.0;
    // Solves the equation above for a'. Alpha 80 gives 1 - sqrt(1 - 0.314) = 0.1716, truncated to
    // 43; 0 and 255 map to themselves. The max keeps an alpha above 255 from putting a negative
    // number under the root.
    const double once = 1.0 - std::sqrt(std::max(0.0, 1.0 - alpha));
    return rgba_text((*parts)[0], (*parts)[1], (*parts)[2], int(std::trunc(once * 255.0)));
}

QString halve_rgba_alpha(const QString &colour)
{
    const auto parts = rgba_parts(colour);
    if (!parts)
        return colour;
    // Integer division rounds down, so 35 becomes 17 and an alpha of 1 becomes 0.
    return rgba_text((*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3] / 2);
}

// Builds the map in three steps whose order matters: copy the theme's tokens, let the indicator
// overwrite some of them, then derive the values that depend on the hover colour. The keys must
// match the placeholder names in QSS_TEMPLATE exactly.
QMap<QString, QString> qss_values(
    ThemeName theme, IndicatorName indicator, const QString &icons_dir)
{
    // A reference is enough, since THEMES is constant. The indicator's changes go into the map
    // only, so the theme's record keeps its own colours.
    const ThemeTokens &t = THEMES.at(theme);
    QMap<QString, QString> v;
    v[QStringLiteral("base_bg")] = t.base_bg;
    v[QStringLiteral("base_fg")] = t.base_fg;
    v[QStringLiteral("panel_bg")] = t.panel_bg;
    v[QStringLiteral("popup_bg")] = t.popup_bg;
    v[QStringLiteral("popup_sel_fg")] = t.popup_sel_fg;
    v[QStringLiteral("control_bg")] = t.control_bg;
    v[QStringLiteral("list_bg")] = t.list_bg;
    v[QStringLiteral("progress_bg")] = t.progress_bg;
    v[QStringLiteral("border")] = t.border;
    v[QStringLiteral("control_border")] = t.control_border;
    v[QStringLiteral("control_border_disabled")] = t.control_border_disabled;
    v[QStringLiteral("disabled_border")] = t.disabled_border;
    v[QStringLiteral("category_border")] = t.category_border;
    v[QStringLiteral("category_title_fg")] = t.category_title_fg;
    v[QStringLiteral("disabled_fg")] = t.disabled_fg;
    v[QStringLiteral("button_bg")] = t.button_bg;
    v[QStringLiteral("button_fg")] = t.button_fg;
    v[QStringLiteral("accent")] = t.accent;
    v[QStringLiteral("accent_light")] = t.accent_light;
    v[QStringLiteral("selection_bg")] = t.selection_bg;
    v[QStringLiteral("selection_fg")] = t.selection_fg;
    v[QStringLiteral("selection_outline")] = t.selection_outline;
    v[QStringLiteral("msg_pass_fg")] = t.msg_pass_fg;
    v[QStringLiteral("msg_fail_fg")] = t.msg_fail_fg;
    v[QStringLiteral("hover_0")] = t.hover_0;
    v[QStringLiteral("hover_75")] = t.hover_75;
    v[QStringLiteral("hover_100")] = t.hover_100;
    v[QStringLiteral("popup_item_sel_bg")] = t.popup_item_sel_bg;
    v[QStringLiteral("popup_item_hover_bg")] = t.popup_item_hover_bg;
    v[QStringLiteral("popup_outline")] = t.popup_outline;
    v[QStringLiteral("disabled_bg")] = t.disabled_bg;
    v[QStringLiteral("scrollbar_handle")] = t.scrollbar_handle;
    // A bare number: the template writes the "px" after the placeholder, which is also what lets
    // scale_qss_pixels() find it later.
    v[QStringLiteral("widget_radius")] = QString::number(t.widget_radius);

    v[QStringLiteral("main_bg")] = theme == ThemeName::AQUA ? AQUA_GRADIENT : t.base_bg;
    // Items sit inside the widget's one-pixel border, so their corners are one pixel tighter: 8
    // gives 7. The max keeps a widget radius of 0 from yielding -1.
    v[QStringLiteral("item_radius")] = QString::number(std::max(0, t.widget_radius - 1));
    // Becomes part of the arrow file names, as in arrow_down_black.svg, so the icons folder needs
    // both variants of the arrows.
    v[QStringLiteral("icon_variant")]
        = theme == ThemeName::LIGHT ? QStringLiteral("black") : QStringLiteral("white");
    v[QStringLiteral("icons_dir")] = QDir::fromNativeSeparators(icons_dir);
    // Alternate tree rows are tinted with the selection colour at half strength, for example alpha
    // 12 from the Aqua theme's 25.
    v[QStringLiteral("alt_row_bg")] = halve_rgba_alpha(t.selection_bg);
    // Gradient stops are kept as values because the indicator may move them. They must stay
    // between 0 and 1, the positions of the outer stops in the template.
    v[QStringLiteral("hover_mid_stop")] = QStringLiteral("0.75");
    v[QStringLiteral("press_mid_stop")] = QStringLiteral("0.25");

    // Overwrites keys set above, so it has to follow the copying. The selection, border and text
    // tokens stay the theme's own; any other indicator keeps the blue accent and hover colours of
    // the record.
    if (indicator == IndicatorName::EMBER) {
        v[QStringLiteral("accent")] = QStringLiteral("rgba(233,113,50,200)");
        v[QStringLiteral("accent_light")] = QStringLiteral("rgba(255,192,0,220)");
        v[QStringLiteral("hover_0")] = QStringLiteral("rgba(192,0,0,0)");
        v[QStringLiteral("hover_mid_stop")] = QStringLiteral("0.8");
        v[QStringLiteral("press_mid_stop")] = QStringLiteral("0.55");
        v[QStringLiteral("hover_75")] = QStringLiteral("rgba(233,113,50,255)");
        v[QStringLiteral("hover_100")] = QStringLiteral("rgba(255,192,0,255)");
        v[QStringLiteral("popup_item_sel_bg")] = QStringLiteral("rgba(233,113,50,64)");
        v[QStringLiteral("popup_item_hover_bg")] = QStringLiteral("rgba(233,113,50,80)");
    }
    // Values derived from the hover colour follow the indicator's one.
    const QString hover_bg = v.value(QStringLiteral("popup_item_hover_bg"));
    // The selection is painted over the hover colour, giving one flat colour for a row that is
    // both selected and hovered. In the dark theme with the default hover colour this is
    // rgba(85,160,213,104).
    const QString selection_hover = composite_rgba(t.selection_bg, hover_bg);
    v[QStringLiteral("selection_hover_bg")] = selection_hover;
    // List rows use the hover colour directly, while tree rows get the alpha meant for two coats.
    // From 80 it drops to 43, and two coats of 43 cover about as much as one of 79; the small loss
    // comes from truncation.
    v[QStringLiteral("tree_hover_bg")] = double_paint_alpha(hover_bg);
    v[QStringLiteral("tree_selection_bg")] = t.selection_bg;
    // Blend first, convert afterwards: the two-coat alpha has to be worked out from the finished
    // blend, here 104 to 58 in the dark theme.
    v[QStringLiteral("tree_selection_hover_bg")] = double_paint_alpha(selection_hover);
    return v;
}

// Only chooses the icons folder; the work is done by the three-argument overload, which callers
// can use directly to point at other icons.
QString build_qss(ThemeName theme, IndicatorName indicator)
{
    return build_qss(theme, indicator, default_icons_dir());
}

QString build_qss(ThemeName theme, IndicatorName indicator, const QString &icons_dir)
{
    const QMap<QString, QString> values = qss_values(theme, indicator, icons_dir);
    const QString source = QString::fromUtf8(QSS_TEMPLATE);
    // Static, so the pattern is compiled only once. Ordinary stylesheet braces do not match for
    // lack of the $. A placeholder spelled with capitals or a hyphen would not match either and
    // would stay in the sheet as text.
    static const QRegularExpression placeholder(QStringLiteral(R"(\$\{([a-z0-9_]+)\})"));
    QString out;
    out.reserve(source.size() + source.size() / 2);
    qsizetype last = 0;
    // A single pass over the template: text between matches is copied and the matches are
    // replaced. Inserted values are not searched again, so a value containing ${...} would stay as
    // written. A name absent from the map inserts an empty string.
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(source).mid(last, match.capturedStart() - last);
        // Every placeholder of the template has a value; a missing one would be a typo here.
        out += values.value(match.captured(1));
        last = match.capturedEnd();
    }
    // Copies the rest of the template after the last placeholder, which the loop does not reach.
    out += QStringView(source).mid(last);
    return out;
}

// Rebuilds the text in the same way as build_qss(), replacing only the px lengths. Lengths are
// expected to be whole numbers, as a decimal point is not part of a digit run. Scale the original
// sheet anew for each factor: scaling a scaled one adds up the rounding and applies the lower
// limit afresh.
QString scale_qss_pixels(const QString &qss, double factor)
{
    // A maximal run of decimal digits (any script's) directly followed by "px".
    static const QRegularExpression pixels(
        QStringLiteral(R"((?<!\d)(\d+)px)"), QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    out.reserve(qss.size());
    qsizetype last = 0;
    for (auto it = pixels.globalMatch(qss); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(qss).mid(last, match.capturedStart() - last);
        double value = 0.0;
        // Goes by code points because some scripts' digits take two UTF-16 units. Adding up in a
        // double means that a long run of digits cannot overflow an integer.
        for (const char32_t digit : match.capturedView(1).toUcs4())
            value = value * 10.0 + QChar::digitValue(digit);
        // Handled apart because the lower limit of 1 below would otherwise turn "0px" margins and
        // paddings into 1px.
        if (value == 0.0) {
            out += QStringLiteral("0px");
        } else {
            // In the default rounding mode a half goes to the even neighbour: with factor 1.5, 3px
            // gives 4.5 and becomes 4px, while 25px gives 37.5 and becomes 38px.
            const double scaled = std::nearbyint(value * factor);
            // The limit is itself rounded: 25px stops at 19, 14px at 10 and 1px at 1. With factor
            // 0.5, 25px would scale to 12 but comes out as 19px.
            const double floor = std::max(1.0, std::nearbyint(value * 0.75));
            // The 'f' format with no decimals writes plain digits; the default format would turn a
            // large number into exponent notation, which is not a valid length.
            out += QString::number(std::max(floor, scaled), 'f', 0) + QStringLiteral("px");
        }
        last = match.capturedEnd();
    }
    out += QStringView(qss).mid(last);
    return out;
}

namespace {

// Packs the channels as 0xAARRGGBB, so argb(0, 112, 192, 12) is 0x0C0070C0. Arguments must lie in
// 0..255; nothing is masked, and a larger one would spill into the neighbouring channel.
constexpr uint32_t argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a << 24 | r << 16 | g << 8 | b;
}
// Takes 0xRRGGBB and makes it opaque, so 0x1e1e1e becomes 0xff1e1e1e. It cannot carry an alpha of
// its own; translucent colours go through argb().
constexpr uint32_t hex(uint32_t rgb)
{
    return 0xff000000u | rgb;
}

} // namespace

// The values are matched to GroupEntryLook by position. The first fourteen share one type, so
// reordering the fields without reordering all three lists would still compile and silently swap
// colours. The glyph name is a string literal, which nobody has to free.
GroupEntryLook group_entry_look(ThemeName theme)
{
    switch (theme) {
    case ThemeName::LIGHT:
        // The checked indicator is filled with a strong blue here and a pale blue in the other two
        // themes, so this theme names a different check mark. Change the fill and the glyph
        // together.
        return { hex(0x1e1e1e), argb(0, 112, 192, 12), hex(0x34597a), hex(0xffffff), hex(0xf6f9fc),
            hex(0xc8d0da), hex(0x8fb3d1), argb(0, 112, 192, 10), hex(0x0070c0), hex(0x1e1e1e),
            hex(0xffffff), hex(0x8b99a8), hex(0x0070c0), hex(0x0070c0), "check_mark_light.svg" };
    case ThemeName::AQUA:
        // The card and indicator fills are translucent, at alphas 120 and 150, so what lies behind
        // an entry shows through; the other two themes give both an opaque fill.
        return { hex(0xffffff), argb(255, 255, 255, 22), hex(0x34597a), hex(0xffffff),
            argb(0, 20, 65, 120), argb(255, 255, 255, 90), argb(255, 255, 255, 160),
            argb(0, 112, 192, 55), hex(0x9ed6ee), hex(0xffffff), argb(0, 20, 65, 150),
            hex(0x9ed6ee), hex(0x9ed6ee), hex(0x9ed6ee), "check_mark_dark.svg" };
    case ThemeName::DARK:
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // a defined result. With no default label, compilers that check enum switches can point
        // out a theme added later.
        break;
    }
    return { hex(0xf4f7fb), argb(136, 200, 228, 18), hex(0x34597a), hex(0xffffff), hex(0x1e1f24),
        hex(0x596273), hex(0x7d93ad), argb(136, 200, 228, 20), hex(0x88c8e4), hex(0xf4f7fb),
        hex(0x1e1f24), hex(0x7a8699), hex(0x88c8e4), hex(0x88c8e4), "check_mark_dark.svg" };
}

} // namespace norvessa
