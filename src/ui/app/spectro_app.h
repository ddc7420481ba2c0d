#pragma once

#include "config/settings.h"

#include <QApplication>
#include <memory>

namespace norvessa {

class DemoWindow;
class NoDoubleHoverStyle;

// The application object: identity, Fusion-based style, display ratio, application font and
// the keyboard rule that Return or Enter clicks the focused push button.
class SpectroApp : public QApplication
{
    Q_OBJECT
public:
    SpectroApp(int &argc, char **argv);
    ~SpectroApp() override;

    // Stores the theme, installs the application-wide stylesheet, emits theme_changed.
    void apply_theme(ThemeName theme);

    double display_ratio() const { return display_ratio_; }
    // The ratio for what is built and themed from now on (the stored one is read at start; the
    // application font keeps the size it was given then).
    void set_display_ratio(double ratio) { display_ratio_ = ratio; }
    // The installed proxy style; once a sheet is set, QApplication::style() is Qt's sheet style
    // wrapped around it.
    NoDoubleHoverStyle *proxy_style() const { return style_; }
    Settings &settings() { return settings_; }

    // Keeps the main window alive until the event loop has ended.
    void set_main_window(std::unique_ptr<DemoWindow> window);
    DemoWindow *main_window() const { return main_window_.get(); }

    // text_size × ratio rounded half to even (12.5 gives 12, 11.5 gives 12).
    static int application_point_size(int text_size, double display_ratio);

    // The sheet with every pixel length rescaled to a display ratio (never below 75 % or 1 px).
    static QString scale_qss_pixels(const QString &sheet, double factor);

Q_SIGNALS:
    void theme_changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NoDoubleHoverStyle *style_ = nullptr; // owned by QApplication once installed
    Settings settings_;
    double display_ratio_ = 1.0;
    std::unique_ptr<DemoWindow> main_window_;
};

} // namespace norvessa
