#pragma once

#include "config/theme_names.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace norvessa {

// Identity of the program. QA_MODE is decided once, when the program is loaded, from
// NORVESSA_QA_MODE; QA runs use their own application name and with it their own store.
extern const bool QA_MODE;
extern const QString APP_NAME;
inline const QString ORG_NAME = QStringLiteral("Norvessa");
inline const QString APP_VERSION = QStringLiteral("1.02p");

inline constexpr int DEMO_FONT_SCALE_MIN = 90;
inline constexpr int DEMO_FONT_SCALE_MAX = 200;
inline constexpr int DEMO_FONT_SCALE_STEP = 10;

// Rounds a text scale (percent) onto the 10 % grid, ties to even, clamped to 90..200.
int snap_demo_font_scale(double percent);

// Typed access to the persistent preferences. Getters never fail: an absent or unusable
// stored value reads as the key's default. Cheap to create; each one opens its own handle.
class Settings
{
public:
    Settings();
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    ThemeName theme() const;
    void set_theme(ThemeName value);
    ThemeName demo_theme() const;
    void set_demo_theme(ThemeName value);
    QString demo_language() const;
    void set_demo_language(const QString &value);
    int demo_font_scale() const;
    void set_demo_font_scale(int value);

    // The confidence intervals: replicates 100–100,000 (1,000), level 80–99.9 % (95), seed (1).
    // A stored value out of range reads as the default; setters clamp into range.
    int ci_replicates() const;
    void set_ci_replicates(int value);
    double ci_level() const;
    void set_ci_level(double value);
    std::uint64_t ci_seed() const;
    void set_ci_seed(std::uint64_t value);

    IndicatorName indicator() const;
    void set_indicator(IndicatorName value);
    int display_scale() const;
    void set_display_scale(int value);
    int text_size() const;
    void set_text_size(int value);
    QString font_family() const;
    void set_font_family(const QString &value);

    // Kept for the full product; nothing in the Preview reads or writes these.
    QString aquagram_background() const;
    void set_aquagram_background(const QString &value);
    bool guide_enabled() const;
    void set_guide_enabled(bool value);
    QString aspect_ratio() const;
    void set_aspect_ratio(const QString &value);
    bool indicators_enabled() const;
    void set_indicators_enabled(bool value);
    QString language() const;
    void set_language(const QString &value);
    CursorStyle cursor_style() const;
    void set_cursor_style(CursorStyle value);
    QString default_browse_path() const;
    void set_default_browse_path(const QString &value);
    QString default_save_path() const;
    void set_default_save_path(const QString &value);
    QString default_dataset_path() const;
    void set_default_dataset_path(const QString &value);
    QString default_template_path() const;
    void set_default_template_path(const QString &value);
    std::optional<QByteArray> window_geometry() const;
    void set_window_geometry(const QByteArray &value);
    std::optional<std::vector<int>> splitter_sizes() const;
    void set_splitter_sizes(const std::vector<int> &value);
    int splitter_scale() const;
    void set_splitter_scale(int value);

private:
    std::unique_ptr<QSettings> store_;
};

// Writable folders of the full product; each call creates the folder (and parents).
QString app_data_dir();
QString projects_dir();
QString templates_dir();

} // namespace norvessa
