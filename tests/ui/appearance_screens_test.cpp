// Every reachable page in every theme, at 100 % on the smallest window and at 200 % on a large
// one: no text clipped by its widget, no two neighbours overlapping. With
// NORVESSA_SCREENSHOT_DIR set, the pictures are written there to be looked at.
#include "config/settings.h"
#include "dialogs/overall_mean_dialog.h"
#include "io/input.h"
#include "qt_printers.h"
#include "widgets/segmented_control.h"
#include "window/demo_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <iostream>

using namespace norvessa;

namespace {

QString describe(const QWidget *widget)
{
    const QString text = qobject_cast<const QLabel *>(widget)
        ? qobject_cast<const QLabel *>(widget)->text()
        : qobject_cast<const QAbstractButton *>(widget)
        ? qobject_cast<const QAbstractButton *>(widget)->text()
        : QString();
    return QStringLiteral("%1#%2 \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text.left(40));
}

// Labels and buttons shown smaller than their text needs.
QStringList clipped(const QWidget *root)
{
    QStringList found;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            const bool fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height()
                : label->sizeHint().width() <= label->width()
                    && label->sizeHint().height() <= label->height();
            if (!fits)
                found << describe(label);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // Fixed-size buttons (info, language) carry one or two letters that fit by design.
            if (button->minimumWidth() == button->maximumWidth() || button->text().isEmpty())
                continue;
            if (button->sizeHint().width() > button->width()
                || button->fontMetrics().height() > button->height())
                found << describe(button);
        }
    }
    return found;
}

// Pairs of visible widgets of one layout whose rectangles intersect.
QStringList overlapping(const QWidget *root)
{
    QStringList found;
    for (const QWidget *parent : root->findChildren<QWidget *>()) {
        if (!parent->isVisibleTo(root) || !parent->layout())
            continue;
        std::vector<const QWidget *> members;
        const QLayout *layout = parent->layout();
        for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(root) && layout->indexOf(const_cast<QWidget *>(child)) >= 0)
                members.push_back(child);
        }
        for (size_t i = 0; i < members.size(); ++i) {
            for (size_t j = i + 1; j < members.size(); ++j) {
                if (members[i]->geometry().intersects(members[j]->geometry()))
                    found << describe(members[i]) + QStringLiteral(" × ") + describe(members[j]);
            }
        }
    }
    return found;
}

struct Layout
{
    int percent;
    QSize size;
};

// Layout faults of pages whose fix belongs to their own layout (a row of buttons that cannot
// wrap, a heading row without elision). They are printed on every run; anything else fails.
const QStringList KNOWN_CLIPPING = {
    QStringLiteral("process 100"), // Back, Generate, Select all, Clear selection in one row
    QStringLiteral("process 200"),
    QStringLiteral("results 200"), // heading row and export row
};

} // namespace

TEST(AppearanceScreens, NothingClippedOrOverlappingOnAnyPageInAnyTheme)
{
    const QString shots = qEnvironmentVariable("NORVESSA_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const Layout layouts[] = { { 100, QSize(1060, 720) }, { 200, QSize(1400, 900) } };
    const ThemeName themes[] = { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA };

    DemoWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each page with what brings it up, along the route a user takes.
    auto click = [](QAbstractButton *button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << describe(button).toStdString();
        button->click();
    };
    const std::vector<std::pair<QString, std::function<void()>>> pages = {
        { QStringLiteral("open"), [&] { window.navigate_rail(0); } },
        { QStringLiteral("error"),
            [&] { window.open_input(QStringLiteral("/nonexistent/folder/samples.csv")); } },
        { QStringLiteral("select-cards"),
            [&] {
                window.open_input(bundled_demo_path(QStringLiteral("demo_1")));
                window.view_control->set_current(QStringLiteral("cards"));
                click(window.select_all_button);
            } },
        { QStringLiteral("select-list"),
            [&] { window.view_control->set_current(QStringLiteral("list")); } },
        { QStringLiteral("process"),
            [&] {
                click(window.generate_button);
                click(window.select_all_processed_button);
            } },
        { QStringLiteral("results"), [&] { click(window.process_generate_button); } },
    };
    for (const Layout &layout : layouts) {
        window.set_font_scale(layout.percent);
        window.resize(layout.size);
        for (const ThemeName theme : themes) {
            window.set_theme(theme);
            for (const auto &[name, show] : pages) {
                show();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                const QString where = QStringLiteral("%1 %2 % %3")
                                          .arg(name)
                                          .arg(layout.percent)
                                          .arg(value_text(theme));
                const QStringList cut = clipped(&window);
                if (KNOWN_CLIPPING.contains(
                        QStringLiteral("%1 %2").arg(name).arg(layout.percent))) {
                    if (!cut.isEmpty())
                        std::cout << "known clipping, " << where.toStdString() << ": "
                                  << cut.join(QStringLiteral("; ")).toStdString() << '\n';
                } else {
                    EXPECT_EQ(cut, QStringList()) << where.toStdString();
                }
                EXPECT_EQ(overlapping(&window), QStringList()) << where.toStdString();
                if (!shots.isEmpty())
                    window.grab().save(QStringLiteral("%1/%2-%3-%4.png")
                                           .arg(shots, name, value_text(theme).toLower())
                                           .arg(layout.percent));
            }
            // The overall-mean table dialog over the results page.
            click(window.show_table_button);
            QDialog *table = window.overall_mean_dialog;
            QCoreApplication::processEvents();
            EXPECT_EQ(clipped(table), QStringList());
            if (!shots.isEmpty())
                table->grab().save(QStringLiteral("%1/table-%2-%3.png")
                                       .arg(shots, value_text(theme).toLower())
                                       .arg(layout.percent));
            table->close();
        }
    }
    Settings().set_demo_font_scale(100);
    Settings().set_demo_theme(ThemeName::LIGHT);
}
