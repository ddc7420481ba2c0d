/*
 * Builds the modeless settings dialog and turns what the user does in it into signals, one for
 * each kind of setting. Values travel the other way through the setters, which fill the controls;
 * set_theme, set_font_scale and set_interval_settings raise a flag meanwhile, so that a value
 * merely shown isn't sent out as a choice. The language list has no such flag. One style sheet
 * holds the rules of all themes: apply_sheet rebuilds it when the text scale changes, while
 * set_theme only switches a property that its selectors test and polishes the widgets again.
 */
#include "dialogs/settings_dialog.h"

#include "app/display_ratio.h"
#include "window/window_stylesheet.h"
#include "dialogs/info_topics.h"
#include "i18n/localization.h"
#include "model/interval_limits.h"
#include "resources.h"
#include "widgets/exclusive_options.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace norvessa {

namespace {

// Plain rules are the Dark look; Aqua changes only the dialog's own fill and border, Light
// recolours everything. Its texts follow the window's text scale, and so do the lengths written
// in "tpx" (text pixels, which grow with the text above 100 %); the display ratio reaches all.
const char *const DIALOG_SHEET = R"(
QDialog#demoSettingsDialog {
    background: #2a2b31; color: #edeef2; border: 1px solid #596273; border-radius: 10px;
}
QLabel#demoSettingsHeading { color: #ffffff; font-size: 17px; font-weight: bold; }
QLabel#demoSettingsLabel { color: #aab2c8; font-size: 11px; font-weight: bold; }
QPushButton#demoSettingsTheme {
    background: transparent; border: 1px solid #596273; border-radius: 7px; color: #e8edf5;
    padding: 7px 12px;
}
QPushButton#demoSettingsTheme:checked { background: #355b84; border-color: #88c8e4; color: #ffffff; }
QLabel#demoSettingsFontSizeValue {
    color: #e8edf5; font-size: 12px; font-weight: bold; min-width: 34tpx;
}
QSlider#demoSettingsFontSlider::groove:horizontal {
    background: #202126; border: 1px solid #596273; border-radius: 3tpx; height: 6tpx;
}
QSlider#demoSettingsFontSlider::sub-page:horizontal { background: #355b84; border-radius: 3px; }
QSlider#demoSettingsFontSlider::handle:horizontal {
    background: #88c8e4; border: 1px solid #355b84; width: 14tpx; border-radius: 7tpx;
    margin: -5tpx 0;
}
QPushButton#demoSettingsHelp {
    background: transparent; border: 1px solid #596273; border-radius: 7px; color: #dcecff;
    padding: 8px 12px;
}
QPushButton#demoSettingsHelp:hover { border-color: #88c8e4; background: rgba(136, 200, 228, 15); }
QPushButton#demoSettingsTheme:hover { border-color: #88c8e4; background: rgba(136, 200, 228, 15); }
QPushButton#demoSettingsTheme:checked:hover { background: #355b84; }
QDialog#demoSettingsDialog QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
QDialog#demoSettingsDialog QDialogButtonBox QPushButton {
    background: transparent; border: 1px solid #596273; border-radius: 7px; color: #e8edf5;
    padding: 6px 14px;
}
QDialog#demoSettingsDialog QDialogButtonBox QPushButton:hover {
    border-color: #88c8e4; background: rgba(136, 200, 228, 15);
}
QDialog#demoSettingsDialog QComboBox {
    background: #202126; border: 1px solid #596273; border-radius: 7px; color: #ffffff;
    padding: 6px 8px; font-size: 13px;
}
QDialog#demoSettingsDialog QSpinBox, QDialog#demoSettingsDialog QDoubleSpinBox,
QDialog#demoSettingsDialog QLineEdit {
    background: #202126; border: 1px solid #596273; border-radius: 7px; color: #ffffff;
    padding: 4px 8px; font-size: 13px; min-height: 25tpx;
}
QDialog#demoSettingsDialog QLabel#demoSettingsField { color: #e8edf5; font-size: 13px; }
QDialog#demoSettingsDialog QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 20tpx; border: none;
}
QDialog#demoSettingsDialog QComboBox::down-arrow {
    image: url("${arrow_white}"); width: 12tpx; height: 12tpx;
}

QDialog#demoSettingsDialog[settingsTheme="Aqua"] { background: #073c78; border-color: #aaf2ff; }

QDialog#demoSettingsDialog[settingsTheme="Light"] {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QLabel#demoSettingsHeading { color: #1e1e1e; }
QDialog#demoSettingsDialog[settingsTheme="Light"] QLabel#demoSettingsLabel { color: #536273; }
QDialog#demoSettingsDialog[settingsTheme="Light"] QPushButton#demoSettingsTheme {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QPushButton#demoSettingsTheme:checked {
    background: #dceeff; color: #004a80; border-color: #1671ba;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QLabel#demoSettingsFontSizeValue { color: #1e1e1e; }
QDialog#demoSettingsDialog[settingsTheme="Light"] QSlider#demoSettingsFontSlider::groove:horizontal {
    background: #eef2f6; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QSlider#demoSettingsFontSlider::sub-page:horizontal {
    background: #1671ba;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QSlider#demoSettingsFontSlider::handle:horizontal {
    background: #1671ba; border-color: #0070c0;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QPushButton#demoSettingsHelp {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QComboBox {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QSpinBox,
QDialog#demoSettingsDialog[settingsTheme="Light"] QDoubleSpinBox,
QDialog#demoSettingsDialog[settingsTheme="Light"] QLineEdit {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QLabel#demoSettingsField { color: #1e1e1e; }
QDialog#demoSettingsDialog[settingsTheme="Light"] QComboBox::down-arrow {
    image: url("${arrow_black}");
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QPushButton#demoSettingsTheme:hover,
QDialog#demoSettingsDialog[settingsTheme="Light"] QPushButton#demoSettingsHelp:hover,
QDialog#demoSettingsDialog[settingsTheme="Light"] QDialogButtonBox QPushButton:hover {
    background: #eef5fb; border-color: #0070c0;
}
QDialog#demoSettingsDialog[settingsTheme="Light"] QDialogButtonBox QPushButton {
    background: #ffffff; color: #1e1e1e; border-color: #8b99a8;
}
)";

// The language list's pop-up has a sheet of its own: the dark one serves Dark and Aqua alike.
const char *const DARK_POPUP_SHEET = R"(
QComboBoxPrivateContainer { background: #202126; border: none; }
QAbstractItemView {
    background: #202126; color: #ffffff; border: 1px solid #596273; outline: 0;
    selection-background-color: #355b84; selection-color: #ffffff;
}
QAbstractItemView::item { min-height: 24px; padding: 3px 8px; }
QAbstractItemView::item:selected { background: #355b84; color: #ffffff; }
QAbstractItemView::item:hover { background: #303b4a; }
)";

// Has the same selectors as the dark sheet. set_theme installs one of the two in place of the
// other, so a rule added to just one of them is gone after a switch.
const char *const LIGHT_POPUP_SHEET = R"(
QComboBoxPrivateContainer { background: #ffffff; border: none; }
QAbstractItemView {
    background: #ffffff; color: #1e1e1e; border: 1px solid #8b99a8; outline: 0;
    selection-background-color: #dceeff; selection-color: #004a80;
}
QAbstractItemView::item { min-height: 24px; padding: 3px 8px; }
QAbstractItemView::item:selected { background: #dceeff; color: #004a80; }
QAbstractItemView::item:hover { background: #edf5fb; color: #004a80; }
)";

// Ties a theme to the text on its button. The constructor makes one button per row and
// set_language walks the same rows to label them.
struct ThemeChoice
{
    // Also the key of theme_buttons_. set_theme looks its button up with at(), so every theme that
    // can be passed to it needs a row below.
    ThemeName theme;
    // Names the text for demo_format; it isn't shown itself.
    const char *key;
    const char *english;
};

// In the order the buttons stand.
constexpr ThemeChoice THEME_CHOICES[] = {
    { ThemeName::LIGHT, "theme_light", "Light" },
    { ThemeName::DARK, "theme_dark", "Dark" },
    { ThemeName::AQUA, "theme_aqua", "Aqua" },
};

// A theme button knows whether its check state moves by a click: a screen reader's Toggle sets
// it without one, and must choose the theme as a click does.
class ThemeButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // True only while the base class is changing the check state for a click, which is when the
    // toggled signal of that click arrives.
    bool clicking() const { return clicking_; }

protected:
    // QAbstractButton calls this for a click by pointer, key or click(), but not for setChecked().
    void nextCheckState() override
    {
        // The flag has to be up before the base call, because toggled is emitted from inside it
        // and the handler runs at once.
        clicking_ = true;
        QPushButton::nextCheckState();
        clicking_ = false;
    }

private:
    bool clicking_ = false;
};

// Makes the label without a text; set_language supplies that. The object name is what the sheet's
// small bold grey rule matches, and the parent owns the label.
QLabel *section_label(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("demoSettingsLabel"));
    return label;
}

// Qt evaluates property selectors when a widget is polished and doesn't look again when the
// property changes. Taking the style off and putting it on makes it match the rules anew.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Creates the controls first and fills in theme and texts last. No outside receiver can be
// connected yet, so the opening values reach nobody as choices.
DemoSettingsDialog::DemoSettingsDialog(
    ThemeName theme, const QString &language, int font_scale, QWidget *parent)
    : QDialog(parent)
    , language_(language)
{
    // Nearly every rule in the sheet starts from this name; without it the dialog would lose its
    // look.
    setObjectName(QStringLiteral("demoSettingsDialog"));
    setModal(false);
    setMinimumWidth(display_px(360));
    // Records the scale in sheet_scale_, so the set_font_scale call further down finds it
    // unchanged and only places the slider and its label.
    apply_sheet(font_scale);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(display_px(20), display_px(18), display_px(20), display_px(16));
    layout->setSpacing(display_px(12));

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("demoSettingsHeading"));
    layout->addWidget(heading_);

    // The order of these additions matters: set_language writes the texts by index, 0 for
    // appearance, 1 for font size and 2 for language.
    section_labels_ << section_label(this);
    layout->addWidget(section_labels_.back());
    // The theme buttons in a group of their own, named by the section label above it.
    auto *theme_box = new QWidget(this);
    theme_box->setObjectName(QStringLiteral("demoSettingsThemes"));
    mark_option_group(theme_box);
    section_labels_.back()->setBuddy(theme_box);
    auto *theme_row = new QHBoxLayout(theme_box);
    theme_row->setContentsMargins(0, 0, 0, 0);
    theme_row->setSpacing(8);
    theme_group_ = new QButtonGroup(this);
    // Checking one button unchecks the one before it, which emits toggled(false) there. That is
    // why the handler below acts only when "on" is true.
    theme_group_->setExclusive(true);
    for (const ThemeChoice &choice : THEME_CHOICES) {
        auto *button = new ThemeButton(theme_box);
        button->setObjectName(QStringLiteral("demoSettingsTheme"));
        mark_exclusive_option(button);
        button->setProperty("themeName", value_text(choice.theme));
        button->setCheckable(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
        // field could then press one of these.
        button->setAutoDefault(false);
        theme_group_->addButton(button);
        theme_buttons_[choice.theme] = button;
        const ThemeName chosen = choice.theme;
        // Also the button already checked: a click always tells the window.
        connect(
            button, &QPushButton::clicked, this, [this, chosen] { Q_EMIT theme_selected(chosen); });
        // Catches a check that came neither from a click nor from set_theme. A click on an
        // unchecked button emits toggled first, which is passed over here because clicking() is
        // true, and then clicked, which sends the theme: one signal in all.
        connect(button, &QPushButton::toggled, this, [this, button, chosen](bool on) {
            if (on && !button->clicking() && !showing_theme_)
                Q_EMIT theme_selected(chosen);
        });
        theme_row->addWidget(button);
    }
    theme_row->addStretch();
    layout->addWidget(theme_box);

    section_labels_ << section_label(this);
    layout->addWidget(section_labels_.back());
    auto *font_row = new QHBoxLayout;
    font_row->setSpacing(10);
    font_slider_ = new QSlider(Qt::Horizontal, this);
    font_slider_->setObjectName(QStringLiteral("demoSettingsFontSlider"));
    // The slider counts tens of percent, so every key press moves one 10 % step.
    font_slider_->setRange(FONT_SCALE_MIN / FONT_SCALE_STEP, FONT_SCALE_MAX / FONT_SCALE_STEP);
    font_slider_->setSingleStep(1);
    font_slider_->setPageStep(1);
    font_value_ = new QLabel(this);
    font_value_->setObjectName(QStringLiteral("demoSettingsFontSizeValue"));
    font_value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    font_row->addWidget(font_slider_, 1);
    font_row->addWidget(font_value_);
    layout->addLayout(font_row);
    // Called before the connection is made and with the range already set; a slider would
    // otherwise clamp the value to its default range.
    set_font_scale(font_scale);
    // Runs for drags, keys and clicks on the groove alike. Slider value 11 stands for 11 × 10 =
    // 110 %.
    connect(font_slider_, &QSlider::valueChanged, this, [this](int value) {
        if (moving_slider_)
            return;
        // The number beside the slider changes at once, whether or not a receiver of the signal
        // calls set_font_scale in answer.
        show_font_scale(value * FONT_SCALE_STEP);
        Q_EMIT font_scale_selected(value * FONT_SCALE_STEP);
    });

    section_labels_ << section_label(this);
    layout->addWidget(section_labels_.back());
    language_list_ = new QComboBox(this);
    // The styled delegate lets the pop-up's item rules (height, padding, hover) take effect.
    language_list_->setItemDelegate(new QStyledItemDelegate(language_list_));
    // The choices read the same in either interface language.
    language_list_->addItem(QStringLiteral("English"), SUPPORTED_DEMO_LANGUAGES.at(0));
    // The second argument is the language name that goes out with language_selected and that
    // findData searches for. The visible text is never sent.
    language_list_->addItem(QStringLiteral("日本語"), SUPPORTED_DEMO_LANGUAGES.at(1));
    // findData gives −1 for a language that isn't in the list, and the first entry is shown then.
    // This stands before the connection, so it sends nothing.
    language_list_->setCurrentIndex(std::max(0, language_list_->findData(language)));
    connect(language_list_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Q_EMIT language_selected(language_list_->itemData(index).toString());
    });
    layout->addWidget(language_list_);
    // A screen reader chooses an entry by selecting it in the list's view, which the combo box
    // alone would not take up. In the open pop-up the pointer and the arrow keys select too, but
    // they move the view's current entry with the selection, and a screen reader's Toggle
    // selects without moving it: only that commits there (a click or Enter commits as ever).
    connect(language_list_->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] {
            // The view's selection also changes while the pop-up is being used normally, so the
            // steps below sort out which change is a real choice. With the pop-up closed, any
            // single selected row counts.
            QAbstractItemView *view = language_list_->view();
            const QModelIndexList chosen = view->selectionModel()->selectedIndexes();
            // A selection being cleared arrives here too, with no row to choose.
            if (chosen.size() != 1)
                return;
            const int row = chosen.front().row();
            if (view->isVisible()) {
                // The current entry has moved along with the selection, so this is only the
                // pointer or an arrow key passing over the row.
                if (view->currentIndex().row() == row)
                    return;
                language_list_->hidePopup();
            }
            // From here the choice takes the usual way: the combo box emits currentIndexChanged
            // and the handler above sends the language.
            if (row != language_list_->currentIndex())
                language_list_->setCurrentIndex(row);
        });

    // The confidence intervals: each value goes out when it is complete, not on every key.
    statistics_heading_ = section_label(this);
    layout->addWidget(statistics_heading_);
    auto *statistics = new QFormLayout;
    statistics->setContentsMargins(0, 0, 0, 0);
    statistics->setHorizontalSpacing(display_px(10));
    statistics->setVerticalSpacing(display_px(6));
    // Collects each label in statistics_labels_, where set_language finds it by position.
    const auto field_label = [this] {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("demoSettingsField"));
        statistics_labels_ << label;
        return label;
    };
    replicates_ = new QSpinBox(this);
    replicates_->setRange(CI_REPLICATES_MIN, CI_REPLICATES_MAX);
    replicates_->setSingleStep(100);
    // With tracking on, typing 2500 would send 250 on the way, and each signal asks for a new
    // setting.
    replicates_->setKeyboardTracking(false);
    level_ = new QDoubleSpinBox(this);
    level_->setRange(CI_LEVEL_MIN, CI_LEVEL_MAX);
    // One decimal is also the precision of the stored value, not just of the display: a level set
    // by code is rounded to it.
    level_->setDecimals(1);
    level_->setSingleStep(0.5);
    // Display only; value() and the signal carry the bare number.
    level_->setSuffix(QStringLiteral(" %"));
    level_->setKeyboardTracking(false);
    // A line of text because the seed is an unsigned 64-bit number, while QSpinBox holds an int.
    seed_ = new QLineEdit(this);
    // Twenty digits are what the largest seed, 18446744073709551615, needs. The validator matches
    // the whole text, so an empty field isn't acceptable and doesn't emit editingFinished.
    seed_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{1,20}")), seed_));
    // The order here gives the labels their indices: 0 replicates, 1 level, 2 seed. The casts give
    // the braced list a single element type, without which it wouldn't compile.
    for (QWidget *field : { static_cast<QWidget *>(replicates_), static_cast<QWidget *>(level_),
             static_cast<QWidget *>(seed_) }) {
        QLabel *label = field_label();
        label->setBuddy(field);
        statistics->addRow(label, field);
    }
    layout->addLayout(statistics);
    connect(replicates_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!showing_intervals_)
            Q_EMIT ci_replicates_selected(value);
    });
    connect(level_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!showing_intervals_)
            Q_EMIT ci_level_selected(value);
    });
    // Comes with Enter or when the field loses the focus.
    connect(seed_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        // Read in base 10, so leading zeros do no harm: "007" is seed 7. Twenty nines exceed the
        // type, and "ok" is false then.
        const qulonglong seed = seed_->text().toULongLong(&ok);
        // Twenty digits may still pass 2^64 − 1: such a text is not taken.
        if (ok && !showing_intervals_)
            Q_EMIT ci_seed_selected(seed);
    });
    // Needs the ranges set above: a new QSpinBox goes only up to 99 and would clamp a larger
    // count.
    set_interval_settings(CI_REPLICATES_DEFAULT, CI_LEVEL_DEFAULT, CI_SEED_DEFAULT);

    help_button_ = new QPushButton(this);
    help_button_->setObjectName(QStringLiteral("demoSettingsHelp"));
    help_button_->setAutoDefault(false);
    connect(help_button_, &QPushButton::clicked, this, [] { open_help_address(HELP_BASE_URL); });
    layout->addWidget(help_button_, 0, Qt::AlignLeft);

    // Close has the reject role, so it arrives as rejected(). Choices are sent as they are made,
    // so closing takes nothing back.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_button_ = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // These two come last because they reach into all the controls: set_theme polishes every child
    // and styles the list's view, and set_language writes to labels and buttons up to Close.
    set_theme(theme);
    set_language(language);
}

// Shows the theme without sending theme_selected. The button is checked before the early return,
// so it agrees with the theme even when there is nothing to restyle.
void DemoSettingsDialog::set_theme(ThemeName theme)
{
    showing_theme_ = true;
    theme_buttons_.at(theme)->setChecked(true);
    showing_theme_ = false;
    // The window pushes every theme back here, also the one the dialog itself just sent.
    if (theme_applied_ && theme == theme_)
        return;
    theme_ = theme;
    // Makes the first call go through even if theme_ happens to hold the same value already.
    theme_applied_ = true;
    // The [settingsTheme="…"] selectors in the sheet test this property. Dark matches none of them
    // and keeps the plain rules.
    setProperty("settingsTheme", value_text(theme));

    const QString popup = display_sheet(
        QString::fromLatin1(theme == ThemeName::LIGHT ? LIGHT_POPUP_SHEET : DARK_POPUP_SHEET));
    QAbstractItemView *view = language_list_->view();
    view->setStyleSheet(popup);
    // The list's view sits in a container that is a window of its own, and the first rule of the
    // pop-up sheet is meant for it. The checks keep that sheet off the dialog and its window,
    // where it would replace their own.
    if (QWidget *popup_window = view->window(); popup_window != this && popup_window != window())
        popup_window->setStyleSheet(popup);

    repolish(this);
    // The rules for buttons, fields and labels depend on the dialog's property through its
    // descendants, so polishing the dialog alone would leave them in the old colours.
    for (QWidget *child : findChildren<QWidget *>())
        repolish(child);
    update();
}

// Rewrites every text in place. It doesn't move the language list; select_language_entry does
// that.
void DemoSettingsDialog::set_language(const QString &language)
{
    // Set first, because the lambda below reads the member and not the argument.
    language_ = language;
    auto text = [this](const char *key, const char *english) {
        return demo_format(QString::fromLatin1(key), language_, QString::fromUtf8(english), {});
    };
    const QString title = text("settings_title", "Settings");
    setWindowTitle(title);
    heading_->setText(title);
    section_labels_[0]->setText(text("appearance", "Appearance"));
    section_labels_[1]->setText(text("font_size", "Font size"));
    section_labels_[2]->setText(text("language", "Language"));
    statistics_heading_->setText(text("statistics", "Statistics"));
    statistics_labels_[0]->setText(text("ci_replicates", "Bootstrap replicates"));
    statistics_labels_[1]->setText(text("ci_level", "Interval level"));
    statistics_labels_[2]->setText(text("ci_seed", "Random seed"));
    help_button_->setText(text("help_website", "Open Norvessa Help"));
    for (const ThemeChoice &choice : THEME_CHOICES) {
        QPushButton *button = theme_buttons_.at(choice.theme);
        button->setText(text(choice.key, choice.english));
        // Must follow setText: the button's new text fills {theme}, which in English gives "Use
        // the Dark appearance".
        button->setAccessibleName(demo_format(QStringLiteral("theme_accessible"), language_,
            QStringLiteral("Use the {theme} appearance"),
            { { QStringLiteral("theme"), button->text() } }));
    }
    // Brought up to date on each opening and each switch, not on each move.
    font_slider_->setAccessibleName(demo_format(QStringLiteral("font_size_accessible"), language_,
        QStringLiteral("Use {size} text"),
        { { QStringLiteral("size"),
            QString::number(font_slider_->value() * FONT_SCALE_STEP) + u'%' } }));
    close_button_->setText(text("close", "Close"));
}

void DemoSettingsDialog::apply_sheet(int font_scale)
{
    sheet_scale_ = snap_demo_font_scale(font_scale);
    const double factor = sheet_scale_ / 100.0;
    setStyleSheet(display_sheet(whole_pixel_font_sizes(scale_stylesheet_fonts(
        scale_text_lengths(QString::fromLatin1(DIALOG_SHEET), factor), factor)))
                      .replace(QLatin1String("${arrow_white}"),
                          resource_path(QStringLiteral("icons/arrow_down_white.svg")))
                      .replace(QLatin1String("${arrow_black}"),
                          resource_path(QStringLiteral("icons/arrow_down_black.svg"))));
}

// Shows a text scale without sending font_scale_selected. The sheet is rebuilt only if the snapped
// value differs, so a repeated call is cheap.
void DemoSettingsDialog::set_font_scale(int percent)
{
    const int snapped = snap_demo_font_scale(percent);
    if (snapped != sheet_scale_) {
        apply_sheet(snapped);
        // An open dialog grows with its text (never past the screen) and keeps its size when
        // the text shrinks again, so the slider under the pointer does not jump about.
        if (isVisible())
            resize(size().expandedTo(sizeHint()).boundedTo(available_screen_size(this)));
    }
    moving_slider_ = true;
    // Turns percent back into slider steps, the reverse of the handler: 110 / 10 = 11. The flag
    // around it makes that handler return early.
    font_slider_->setValue(snapped / FONT_SCALE_STEP);
    moving_slider_ = false;
    // Needed here because the handler, held back by the flag, didn't write the number.
    show_font_scale(snapped);
}

// Unlike the other setters this does send its signal: a changed entry emits language_selected,
// while the entry already shown emits nothing. An unknown language leaves the list as it is.
void DemoSettingsDialog::select_language_entry(const QString &language)
{
    const int index = language_list_->findData(language);
    if (index >= 0)
        language_list_->setCurrentIndex(index);
}

// Fills the three fields under one flag, so none of them reports a choice. The spin boxes clamp to
// their ranges, and the value kept is the clamped one.
void DemoSettingsDialog::set_interval_settings(int replicates, double level, std::uint64_t seed)
{
    showing_intervals_ = true;
    replicates_->setValue(replicates);
    level_->setValue(level);
    seed_->setText(QString::number(qulonglong(seed)));
    showing_intervals_ = false;
}

// Writes only the label, so both the slider's handler and set_font_scale can call it without
// starting another round of signals.
void DemoSettingsDialog::show_font_scale(int percent)
{
    font_value_->setText(QString::number(percent) + u'%');
}

} // namespace norvessa
