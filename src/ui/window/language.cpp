// Language switching of the window: the stored choice, the window font and the fixed texts.
#include "window/demo_window.h"

#include "config/settings.h"
#include "dialogs/settings_dialog.h"
#include "i18n/qt_translations.h"

#include <QFont>
#include <QLabel>
#include <QStyle>

namespace norvessa {

namespace {

// The Windows families first, in order of preference; Linux desktops rarely carry any of them,
// so Noto Sans CJK JP stands behind them (Debian's fonts-noto-cjk).
const QStringList JAPANESE_UI_FONTS = { QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
    QStringLiteral("BIZ UDPGothic"), QStringLiteral("Noto Sans CJK JP") };

} // namespace

void DemoWindow::apply_language(const QString &language)
{
    language_ = language == u"Japanese" ? QStringLiteral("Japanese") : QStringLiteral("English");
    // Stored on every switch, also at start-up and when nothing changes.
    Settings().set_demo_language(language_);
    setProperty("demoLanguage", language_);
    // The property is a hook of the window's sheet (the tagline's size hangs on it).
    for (QWidget *widget :
        { static_cast<QWidget *>(this), static_cast<QWidget *>(tagline_label) }) {
        if (widget) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }

    // A fresh font each time: the default (application) font for English. The window only;
    // dialogs keep their own.
    if (language_ == u"Japanese") {
        QFont font;
        font.setFamilies(JAPANESE_UI_FONTS);
        font.setStyleHint(QFont::SansSerif);
        setFont(font);
    } else {
        setFont(QFont());
    }

    // Qt's own dialogs and buttons follow; an open one relabels itself.
    install_qt_translations(language_);
    retranslate_shell();

    // Moving the dialog's list fires its language_selected, which runs this switch once more
    // with the same language; that second run finds the list in place and stops there.
    if (settings_dialog_) {
        settings_dialog_->set_language(language_);
        settings_dialog_->select_language_entry(language_);
    }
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
