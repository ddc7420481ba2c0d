// Language switching of the window: the stored choice, the window font and the fixed texts.
#include "window/demo_window.h"

#include "analysis/route.h"

#include "config/settings.h"
#include "dialogs/settings_dialog.h"
#include "i18n/message_catalogue.h"
#include "i18n/qt_translations.h"
#include "util/error.h"
#include "widgets/rail_step_frame.h"
#include "window/pages/processing_page.h"
#include "window/pages/results_page.h"
#include "window/window_stylesheet.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolTip>

namespace norvessa {

void DemoWindow::apply_language(const QString &language)
{
    language_ = language == u"Japanese" ? QStringLiteral("Japanese") : QStringLiteral("English");
    // Stored on every switch, also at start-up and when nothing changes.
    Settings().set_demo_language(language_);
    const bool changed = property("demoLanguage").toString() != language_;
    setProperty("demoLanguage", language_);

    // A fresh font each time: the default (application) font for English. Set on the window
    // only; the dialogs it parents take the Japanese families from its sheet.
    if (language_ == u"Japanese") {
        QFont font;
        font.setFamilies(japanese_ui_fonts());
        font.setStyleHint(QFont::SansSerif);
        setFont(font);
    } else {
        setFont(QFont());
    }
    // Tool tips are windows of their own and take the application's font, whose Latin face
    // would stand beside the kana's fallback face: they take the window's families instead.
    QToolTip::setFont(font());
    // The property is a hook of the window's sheet (the tagline's size, every element's font
    // families), so the elements are polished again once it changes, under the new font.
    if (changed)
        restyle_for_language();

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
    page_scroll->setAccessibleName(
        t(QStringLiteral("page_area_accessible"), QStringLiteral("Workflow page")));
    for (Page *page : pages_)
        page->retranslate();
    retranslate_result_dialogs();
    set_error_page_texts();
    retranslate_info_buttons();
    recompose_after_switch();
}

// As a theme change does: the window, the rail and the dialogs now, and the shown page; the
// pages hidden in the stack when they are next shown.
void DemoWindow::restyle_for_language()
{
    // The window itself takes its families from its own font; its elements read its property
    // afresh when they are polished again.
    QWidget *current = page_stack ? page_stack->currentWidget() : nullptr;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        restyle(child, page_stack);
    if (current)
        restyle(current);
    for (int i = 0; page_stack && i < page_stack->count(); ++i) {
        QWidget *page = page_stack->widget(i);
        if (page != current && !stale_pages_.contains(page))
            stale_pages_.append(page);
    }
}

QString DemoWindow::error_message(const std::exception &error) const
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    if (data_ && is_out_of_memory(error))
        return out_of_memory_error(*data_).message();
    return QString::fromUtf8(error.what());
}

QString DemoWindow::failure_detail(const QString &message) const
{
    return failure_detail(message, QStringLiteral("input_error_detail"),
        QStringLiteral("Check the input data format or values."));
}

QString DemoWindow::failure_detail(
    const QString &message, const QString &fixed_key, const QString &fixed_english) const
{
    if (language_ != u"Japanese")
        return message;
    const QString fixed = t(fixed_key, fixed_english);
    const QString japanese = japanese_message(message);
    const QString cause = japanese.isEmpty() ? message : japanese;
    return cause.isEmpty() || cause == fixed ? fixed : fixed + u'\n' + cause;
}

void DemoWindow::show_composed(QLabel *label, std::function<QString()> compose)
{
    label->setText(compose());
    composed_labels_[label] = std::move(compose);
}

void DemoWindow::forget_composed(QLabel *label)
{
    composed_labels_.erase(label);
}

void DemoWindow::show_read_failure(const QString &file_label, const QString &message)
{
    show_composed(error_file_label, [this, file_label] {
        return file_label.isEmpty()
            ? t(QStringLiteral("selected_file"), QStringLiteral("Selected file"))
            : file_label;
    });
    show_composed(status_label, [this, message] {
        return tf(QStringLiteral("read_failed"),
            QStringLiteral("Norvessa could not read this file: {detail}"),
            { { QStringLiteral("detail"), failure_detail(message) } });
    });
}

// Texts composed from the window's state follow the switch where that state is still there; a
// failure whose inputs are gone (a file no longer open) is cleared rather than left in the old
// language.
void DemoWindow::recompose_after_switch()
{
    for (QLabel *label : { status_label, error_file_label }) {
        const auto found = composed_labels_.find(label);
        if (label)
            label->setText(found != composed_labels_.end() ? found->second() : QString());
    }
    compose_export_failure();

    for (const RailStep &step : rail_steps) {
        step.frame->setAccessibleDescription(step.frame->isEnabled()
                ? t(QStringLiteral("rail_available"),
                    QStringLiteral("Select to return to this workflow step."))
                : t(QStringLiteral("rail_unavailable"),
                    QStringLiteral("Complete the earlier workflow steps first.")));
    }
    if (repeat_summary_)
        compose_loaded_texts();
    if (analysis_)
        results_page->show_provenance(provenance_text(*analysis_));

    // The inputs list is rebuilt with its section headers and row texts, keeping checks and
    // collapsed sections; hidden, it waits until its page is shown, as after a theme change.
    if (!processed_rows_.empty()) {
        const bool shown = page_stack && page_stack->currentWidget() == process_page;
        process_page->rebuild_rows(shown);
        if (!shown && !stale_pages_.contains(process_page))
            stale_pages_.append(process_page);
    }
}

} // namespace norvessa
