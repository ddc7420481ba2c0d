#pragma once

#include "config/settings.h"
#include "config/theme_names.h"

#include <QDialog>
#include <map>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QSlider;

namespace norvessa {

// The user's choices of this edition: theme, text size, language, and the online help. Not
// modal and without OK or Cancel: every change goes out at once as a signal, and the window
// applies and stores it. The dialog never touches the settings store itself.
class DemoSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FONT_SCALE_MIN = DEMO_FONT_SCALE_MIN;
    static constexpr int FONT_SCALE_MAX = DEMO_FONT_SCALE_MAX;
    static constexpr int FONT_SCALE_STEP = DEMO_FONT_SCALE_STEP;

    DemoSettingsDialog(
        ThemeName theme, const QString &language, int font_scale, QWidget *parent = nullptr);

    // Recolours the dialog and checks the theme's button.
    void set_theme(ThemeName theme);
    // Relabels every control in the language.
    void set_language(const QString &language);
    // Snaps the percent and moves the slider there without emitting font_scale_selected.
    void set_font_scale(int percent);
    // Moves the language list to the language's entry; a move emits language_selected.
    void select_language_entry(const QString &language);
    // Shows the interval settings without emitting their signals.
    void set_interval_settings(int replicates, double level, std::uint64_t seed);

    QString language() const { return language_; }
    ThemeName theme() const { return theme_; }

    QPushButton *theme_button(ThemeName theme) const { return theme_buttons_.at(theme); }
    QSlider *font_slider() const { return font_slider_; }
    QLabel *font_value_label() const { return font_value_; }
    QComboBox *language_list() const { return language_list_; }
    QPushButton *help_button() const { return help_button_; }
    QPushButton *close_button() const { return close_button_; }
    QLabel *statistics_heading() const { return statistics_heading_; }
    QList<QLabel *> statistics_labels() const { return statistics_labels_; }
    QSpinBox *replicates_box() const { return replicates_; }
    QDoubleSpinBox *level_box() const { return level_; }
    QLineEdit *seed_field() const { return seed_; }
    QLabel *heading() const { return heading_; }
    QList<QLabel *> section_labels() const { return section_labels_; }

Q_SIGNALS:
    void theme_selected(norvessa::ThemeName theme);
    void language_selected(const QString &language);
    void font_scale_selected(int percent);
    void ci_replicates_selected(int replicates);
    void ci_level_selected(double level);
    void ci_seed_selected(quint64 seed);

private:
    // The dialog's sheet with its texts and text lengths at the window's text scale.
    void apply_sheet(int font_scale);
    void show_font_scale(int percent);

    QString language_;
    int sheet_scale_ = 0;
    ThemeName theme_ = ThemeName::DARK;
    bool theme_applied_ = false;
    bool moving_slider_ = false;
    bool showing_theme_ = false; // set_theme checks a button: no theme_selected then
    QLabel *heading_ = nullptr;
    QList<QLabel *> section_labels_; // appearance, text size, language
    QLabel *statistics_heading_ = nullptr;
    QList<QLabel *> statistics_labels_; // replicates, level, seed
    std::map<ThemeName, QPushButton *> theme_buttons_;
    QButtonGroup *theme_group_ = nullptr;
    QSlider *font_slider_ = nullptr;
    QLabel *font_value_ = nullptr;
    QComboBox *language_list_ = nullptr;
    QPushButton *help_button_ = nullptr;
    QPushButton *close_button_ = nullptr;
    QSpinBox *replicates_ = nullptr;
    QDoubleSpinBox *level_ = nullptr;
    QLineEdit *seed_ = nullptr;
    bool showing_intervals_ = false;
};

} // namespace norvessa
