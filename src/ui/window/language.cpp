// Language switching of the window: the stored choice, the window font and the fixed texts.
#include "window/demo_window.h"

#include "config/settings.h"
#include "widgets/rail_step_frame.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace norvessa {

namespace {

const QStringList JAPANESE_UI_FONTS = { QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
    QStringLiteral("BIZ UDPGothic") };

} // namespace

void DemoWindow::apply_language(const QString &language)
{
    language_ = language == u"Japanese" ? QStringLiteral("Japanese") : QStringLiteral("English");
    // Stored on every switch, also at start-up and when nothing changes.
    Settings().set_demo_language(language_);
    setProperty("demoLanguage", language_);

    if (language_ == u"Japanese") {
        QFont font;
        font.setFamilies(JAPANESE_UI_FONTS);
        font.setStyleHint(QFont::SansSerif);
        setFont(font);
    } else {
        setFont(QFont());
    }
    retranslate_shell();
}

void DemoWindow::retranslate_shell()
{
    setWindowTitle(t(QStringLiteral("window_title"), QStringLiteral("Norvessa Preview")));
    set_rail_texts();
    retranslate_open_page();
    retranslate_selection_page();
    retranslate_results_page();
    retranslate_processing_page();
    set_error_page_texts();
    retranslate_info_buttons();
}

} // namespace norvessa
