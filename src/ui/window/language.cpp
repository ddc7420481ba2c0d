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
    edition_label->setText(t(QStringLiteral("demo_edition"), QStringLiteral("PREVIEW EDITION")));
    tagline_label->setText(
        t(QStringLiteral("tagline"), QStringLiteral("Reading the language of water\nin spectra.")));

    static const std::array<std::array<const char *, 4>, 4> step_texts = { {
        { "rail_open", "Open MicroNIR file", "rail_open_detail", ".sam, CSV, or XLSX" },
        { "rail_select", "Select sample groups", "rail_select_detail",
            "Choose the groups to prepare" },
        { "rail_process", "Process rows", "rail_process_detail", "Average, Add, or Subtract" },
        { "rail_result", "Classic-12 WAMACS", "rail_result_detail", "Aquagram® and results" },
    } };
    for (size_t i = 0; i < rail_steps.size() && i < step_texts.size(); ++i) {
        const auto &texts = step_texts[i];
        rail_steps[i].title->setText(t(QString::fromLatin1(texts[0]), QString::fromUtf8(texts[1])));
        rail_steps[i].detail->setText(
            t(QString::fromLatin1(texts[2]), QString::fromUtf8(texts[3])));
    }

    settings_button->setToolTip(t(QStringLiteral("settings"), QStringLiteral("Settings")));
    settings_button->setAccessibleName(
        t(QStringLiteral("settings"), QStringLiteral("Open Preview settings")));
    english_button->setChecked(language_ == u"English");
    japanese_button->setChecked(language_ == u"Japanese");
    const QString to_english
        = t(QStringLiteral("switch_to_english"), QStringLiteral("Switch language to English"));
    const QString to_japanese
        = t(QStringLiteral("switch_to_japanese"), QStringLiteral("Switch language to Japanese"));
    english_button->setToolTip(to_english);
    english_button->setAccessibleName(to_english);
    japanese_button->setToolTip(to_japanese);
    japanese_button->setAccessibleName(to_japanese);

    error_eyebrow->setText(
        t(QStringLiteral("error_eyebrow"), QStringLiteral("FILE NEEDS ATTENTION")));
    error_hint->setText(t(QStringLiteral("error_hint"),
        QStringLiteral("The Preview expects the first column to contain sample "
                       "names, followed by contiguous numeric wavelength "
                       "headers in increasing order. Columns after the "
                       "wavelength range may contain named variables.")));
    error_back_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    error_guidance_button->setText(
        t(QStringLiteral("input_guidance"), QStringLiteral("View input guidance")));
}

} // namespace norvessa
