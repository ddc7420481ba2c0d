// At 200 % text and at a display ratio of 2 on the smallest window, in English and Japanese:
// every control holds its text (buttons, the rail's fixed-size buttons, check box indicators),
// the rail keeps its titles whole, the pages scroll rather than cut a button, and every dialog
// grows with the text as far as the screen allows.
#include "app/spectro_app.h"
#include "config/settings.h"
#include "dialogs/info_dialog.h"
#include "dialogs/overall_mean_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/spectra_dialog.h"
#include "io/input.h"
#include "layout_faults.h"
#include "page_views.h"
#include "qt_printers.h"
#include "widgets/word_wrap_label.h"
#include "window/demo_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QFrame>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

QString sized(const QWidget *widget)
{
    return layout_faults::describe(widget)
        + QStringLiteral(" %1×%2").arg(widget->width()).arg(widget->height());
}

// The shown controls under `root` that do not hold their text: a button given less than its
// size hint; a fixed-size button whose text takes more than four fifths of its width or more
// than its height; a check box whose indicator has not grown with its text (at least three
// quarters of the text's line, as at 100 %). With `indicators_only`, the last alone.
QStringList unfit(const QWidget *root, bool indicators_only = false)
{
    QStringList found;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button || button->text().isEmpty())
            continue;
        const QFontMetrics metrics = button->fontMetrics();
        if (indicators_only) {
        } else if (button->minimumWidth() == button->maximumWidth()) {
            if (metrics.horizontalAdvance(button->text()) * 5 > button->width() * 4
                || metrics.height() > button->height())
                found << sized(button) + QStringLiteral(" crams its text");
        } else if (button->sizeHint().width() > button->width()
            || button->sizeHint().height() > button->height()) {
            found << sized(button)
                    + QStringLiteral(" is smaller than its text (%1×%2)")
                          .arg(button->sizeHint().width())
                          .arg(button->sizeHint().height());
        }
        if (const auto *box = qobject_cast<const QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator
                = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            if (indicator.height() * 4 < metrics.height() * 3)
                found << sized(box)
                        + QStringLiteral(" has an indicator of %1 px").arg(indicator.height());
        }
    }
    return found;
}

// The inputs list's row check boxes that have not grown with the name beside them (at least
// three quarters of its line, as at 100 %).
QStringList small_row_boxes(const QWidget *root)
{
    QStringList found;
    for (const QWidget *box : root->findChildren<QWidget *>(QStringLiteral("demoRowCheckbox"))) {
        const auto *name
            = box->parentWidget()->findChild<QLabel *>(QStringLiteral("demoProcessedRowName"));
        if (box->isVisibleTo(root) && name
            && box->height() * 4 < name->fontMetrics().height() * 3)
            found << sized(box) + QStringLiteral(" beside ") + sized(name);
    }
    return found;
}

// The rail's texts need no more lines than they have, and nothing of it lies past its edge.
QStringList rail_faults(const DemoWindow &window)
{
    QStringList found;
    for (const DemoWindow::RailStep &step : window.rail_steps) {
        for (const QLabel *label : { step.title, step.detail }) {
            if (label->heightForWidth(label->width()) > label->height())
                found << sized(label) + QStringLiteral(" is cut");
        }
    }
    for (const QWidget *child : window.rail->findChildren<QWidget *>()) {
        const QRect in_rail(child->mapTo(window.rail, QPoint(0, 0)), child->size());
        if (child->isVisibleTo(window.rail) && !window.rail->rect().contains(in_rail))
            found << sized(child) + QStringLiteral(" reaches past the rail");
    }
    return found;
}

// Runs at a display ratio as the application object would start with it: the application font
// and sheet follow the ratio. The usual ratio comes back afterwards.
class DisplayRatio
{
public:
    explicit DisplayRatio(double ratio)
        : app_(static_cast<SpectroApp *>(qApp))
        , font_(QApplication::font())
    {
        QFont scaled = font_;
        scaled.setPointSizeF(font_.pointSizeF() * ratio);
        app_->set_display_ratio(ratio);
        QApplication::setFont(scaled);
        app_->apply_theme(Settings().theme());
    }
    ~DisplayRatio()
    {
        app_->set_display_ratio(1.0);
        QApplication::setFont(font_);
        app_->apply_theme(Settings().theme());
    }

private:
    SpectroApp *app_;
    QFont font_;
};

struct Setting
{
    double ratio;
    int percent;
    const char *language;
};

const Setting SETTINGS[] = {
    { 1.0, 100, "English" },
    { 1.0, 200, "English" },
    { 1.0, 200, "Japanese" },
    { 2.0, 100, "English" },
    { 2.0, 100, "Japanese" },
};

std::string where(const Setting &s, const char *page)
{
    return QStringLiteral("%1 at %2 % text, display ratio %3, %4")
        .arg(QLatin1String(page))
        .arg(s.percent)
        .arg(s.ratio)
        .arg(QLatin1String(s.language))
        .toStdString();
}

} // namespace

TEST(ScaleLayout, EveryControlHoldsItsTextOnEveryPageOfTheSmallestWindow)
{
    for (const Setting &s : SETTINGS) {
        const DisplayRatio ratio(s.ratio);
        DemoWindow window;
        window.set_font_scale(s.percent);
        window.apply_language(QLatin1String(s.language));
        window.resize(1060, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const std::vector<std::pair<const char *, std::function<void()>>> pages = {
            { "open", [] {} },
            { "selection",
                [&] {
                    window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
                    selection_view(window).select_all_button->click();
                } },
            { "processing",
                [&] {
                    selection_view(window).generate_button->click();
                    processing_view(window).select_all_processed_button->click();
                } },
            { "results", [&] { processing_view(window).process_generate_button->click(); } },
            { "error",
                [&] { window.open_input(QStringLiteral("/nonexistent/folder/samples.csv")); } },
        };
        for (const auto &[name, show] : pages) {
            show();
            QCoreApplication::processEvents();
            EXPECT_EQ(unfit(&window) + small_row_boxes(&window), QStringList()) << where(s, name);
            EXPECT_EQ(rail_faults(window), QStringList()) << where(s, name);
            EXPECT_EQ(layout_faults::overlapping(&window), QStringList()) << where(s, name);
            // A page too large for the window scrolls down; at the usual display ratio never
            // sideways, and where it does at twice the ratio, nothing reaches past the page.
            // The processing page's lists take the width the page has rather than widen it: in
            // English it fits (in Japanese its Generate button's one line is wider).
            const bool processing = name == std::string("processing");
            if (s.ratio == 1.0 || (processing && s.language == std::string("English")))
                EXPECT_FALSE(window.page_scroll->horizontalScrollBar()->isVisible())
                    << where(s, name);
            if (processing) {
                const int room = window.page_scroll->viewport()->width();
                const QWidget *stack = window.page_stack;
                for (const QWidget *list : { static_cast<QWidget *>(processing_view(window).processed_rows_list),
                         static_cast<QWidget *>(processing_view(window).prepared_rows_list) })
                    EXPECT_LE(list->minimumWidth() + stack->width() - list->width(), room)
                        << list->objectName().toStdString() << ", " << where(s, name);
            }
            EXPECT_EQ(window.size(), QSize(1060, 720)) << where(s, name);
            // Every card and panel of the page within the page (the error card, which asks for
            // 520 px, takes what a page narrowed by large text has).
            const QWidget *page = window.page_stack->currentWidget();
            for (const QFrame *frame : page->findChildren<QFrame *>()) {
                const QRect in_page(frame->mapTo(page, QPoint(0, 0)), frame->size());
                if (frame->isVisibleTo(page) && frame->objectName().startsWith(u"demo"))
                    EXPECT_TRUE(page->rect().contains(in_page))
                        << sized(frame).toStdString() << ", " << where(s, name);
            }
        }
    }
    Settings().set_demo_font_scale(100);
}

// At 200 % text the smallest window keeps most of its width for the page: the rail stops at
// 35 % of it, and its step texts and tagline wrap onto more lines, whole, and between words.
TEST(ScaleLayout, RailTakesItsShareAndWrapsItsTextsAtLargeText)
{
    for (const char *language : { "English", "Japanese" }) {
        SCOPED_TRACE(language);
        DemoWindow window;
        window.set_font_scale(200);
        window.apply_language(QLatin1String(language));
        window.resize(1060, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        EXPECT_LE(window.rail->width(), 371); // 1060 × 0.35
        EXPECT_EQ(rail_faults(window), QStringList());
        int wrapped = 0;
        for (const DemoWindow::RailStep &step : window.rail_steps) {
            for (const QLabel *label : { step.title, step.detail }) {
                const QStringList lines
                    = static_cast<const WordWrapLabel *>(label)->displayed_lines();
                EXPECT_EQ(lines.join(QString()), label->text()); // nothing of it left out
                wrapped += lines.size() > 1;
                if (QLatin1String(language) != QLatin1String("English"))
                    continue;
                // An English line never ends inside a word.
                for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                    EXPECT_FALSE(
                        lines[i].back().isLetter() && lines[i + 1].front().isLetter())
                        << lines.join(u'|').toStdString();
            }
        }
        EXPECT_GT(wrapped, 0); // the narrower rail is made up for in lines
        const auto *tagline = static_cast<const WordWrapLabel *>(window.tagline_label);
        EXPECT_GE(tagline->height(), tagline->heightForWidth(tagline->width()));
    }
    Settings().set_demo_font_scale(100);
}

TEST(ScaleLayout, EveryDialogGrowsWithTheTextUpToTheScreen)
{
    for (const char *language : { "English", "Japanese" }) {
        DemoWindow window;
        window.apply_language(QLatin1String(language));
        window.resize(1060, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        walk_to_results(window);
        ASSERT_EQ(window.current_page(), int(DemoWindow::RESULTS));

        // Each dialog as the user opens it, shown and laid out.
        const std::vector<std::pair<const char *, std::function<QDialog *()>>> dialogs = {
            { "settings",
                [&]() -> QDialog * {
                    window.settings_button->click();
                    return window.findChild<DemoSettingsDialog *>();
                } },
            { "help topic",
                [&]() -> QDialog * {
                    window.info_buttons.value(QStringLiteral("results"))->click();
                    return window.findChild<DemoInfoDialog *>();
                } },
            { "overall mean table",
                [&]() -> QDialog * {
                    results_view(window).show_table_button->click();
                    return window.overall_mean_dialog;
                } },
            { "spectra",
                [&]() -> QDialog * {
                    results_view(window).view_spectra_button->click();
                    return window.spectra_dialog;
                } },
            { "message box",
                [&]() -> QDialog * {
                    auto *box = new QMessageBox(QMessageBox::Warning, QString(),
                        QStringLiteral("Export failed: the drive is read-only"), QMessageBox::Ok,
                        &window);
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    box->open();
                    return box;
                } },
        };
        for (const auto &[name, open] : dialogs) {
            std::map<int, QSize> sizes;
            for (const int percent : { 100, 200 }) {
                const std::string at = QStringLiteral("%1 at %2 % in %3")
                                           .arg(QLatin1String(name))
                                           .arg(percent)
                                           .arg(QLatin1String(language))
                                           .toStdString();
                window.set_font_scale(percent);
                QDialog *dialog = open();
                ASSERT_NE(dialog, nullptr) << at;
                QCoreApplication::processEvents();
                ASSERT_TRUE(dialog->isVisible()) << at;
                sizes[percent] = dialog->size();
                // A combo box's pop-up list shows its entries at the box's own size.
                for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                    combo->view()->ensurePolished();
                    EXPECT_EQ(QFontInfo(combo->view()->font()).pixelSize(),
                        QFontInfo(combo->font()).pixelSize())
                        << at;
                }
                // The spectra dialog's row of controls is laid out by the dialog itself; here
                // its check boxes' indicators count.
                EXPECT_EQ(unfit(dialog, dialog == window.spectra_dialog), QStringList()) << at;
                // The spectra dialog opens 900 px wide, wider than the tests' 800 × 800 screen
                // (its chart needs that width at 200 % Japanese): its growth alone is bounded.
                const QSize screen = dialog->screen()->availableSize();
                if (dialog != window.spectra_dialog || percent > 100) {
                    EXPECT_LE(dialog->height(), screen.height()) << at;
                }
                if (dialog != window.spectra_dialog)
                    EXPECT_LE(dialog->width(), screen.width()) << at;
                // Help topics and message boxes go at closing; the others are kept and reopened.
                dialog->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
            const std::string what = std::string(name) + " in " + language;
            EXPECT_GE(sizes[200].width(), sizes[100].width()) << what;
            EXPECT_GE(sizes[200].height(), sizes[100].height()) << what;
            // Larger, unless it reaches the screen's height already at 100 % (the spectra
            // dialog on the tests' 800 × 800 screen).
            const QSize screen = window.screen()->availableSize();
            EXPECT_TRUE(sizes[200].width() * sizes[200].height()
                    > sizes[100].width() * sizes[100].height()
                || sizes[100].height() >= screen.height())
                << what;
        }
        window.set_font_scale(100);
    }
}
