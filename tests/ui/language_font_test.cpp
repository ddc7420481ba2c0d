// One font family for the Japanese interface: the elements the window's sheet sizes take the
// Japanese families too, so Latin letters and digits beside kana come from the family of the
// kana; dialogs the window parents follow, and English brings the application font back.
#include "config/settings.h"
#include "language_test_access.h"
#include "page_views.h"
#include "qt_printers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

QString family_of(QWidget *widget)
{
    widget->ensurePolished();
    return QFontInfo(widget->font()).family();
}

} // namespace

TEST(LanguageFont, SheetStyledElementsTakeTheJapaneseFamilyAndGiveItBack)
{
    ASSERT_TRUE(QFontDatabase::families().contains(u"Noto Sans CJK JP"))
        << "fonts-noto-cjk is missing (scripts/install-deps)";
    Settings().set_demo_language(QStringLiteral("English"));
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString english = QFontInfo(QApplication::font()).family();
    ASSERT_NE(english, u"Noto Sans CJK JP");
    LanguageTestAccess::open_settings(w);
    QWidget *dialog = LanguageTestAccess::settings_dialog(w);
    ASSERT_TRUE(dialog);

    // Sized by the sheet: the counter ("13 件中 0 件選択"), a heading, a button, a rail title; a
    // label of the hidden selection page, and one of the settings dialog.
    const auto styled = [&] {
        return std::vector<QWidget *> { open_view(w).empty_heading, open_view(w).open_button, w.rail_steps[0].title,
            w.tagline_label, selection_view(w).group_selection_counter, dialog->findChild<QLabel *>() };
    };
    for (QWidget *widget : styled())
        EXPECT_EQ(family_of(widget), english) << widget->objectName().toStdString();

    for (int round = 0; round < 2; ++round) {
        w.apply_language(QStringLiteral("Japanese"));
        w.set_page(DemoWindow::SELECT); // a page hidden at the switch takes it when shown
        for (QWidget *widget : styled())
            EXPECT_EQ(family_of(widget), u"Noto Sans CJK JP") << widget->objectName().toStdString();
        w.apply_language(QStringLiteral("English"));
        w.set_page(DemoWindow::EMPTY);
        for (QWidget *widget : styled())
            EXPECT_EQ(family_of(widget), english) << widget->objectName().toStdString();
    }
}

// Started in Japanese, the window is polished under the Japanese sheet from the first show.
TEST(LanguageFont, AWindowStartedInJapaneseShowsTheJapaneseFamily)
{
    Settings().set_demo_language(QStringLiteral("Japanese"));
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QWidget *widget :
        { static_cast<QWidget *>(open_view(w).empty_heading), static_cast<QWidget *>(open_view(w).open_button),
            static_cast<QWidget *>(w.rail_steps[1].detail) })
        EXPECT_EQ(family_of(widget), u"Noto Sans CJK JP") << widget->objectName().toStdString();
    Settings().set_demo_language(QStringLiteral("English"));
}

// A tool tip is a window of its own: in Japanese its Latin letters come from the kana's family
// too (not the application's), and English gives the application font back.
TEST(LanguageFont, ToolTipsTakeTheWindowsFamily)
{
    DemoWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString english = QFontInfo(QApplication::font()).family();
    for (const auto &[language, family] :
        { std::pair { "Japanese", QStringLiteral("Noto Sans CJK JP") },
            std::pair { "English", english } }) {
        SCOPED_TRACE(language);
        w.apply_language(QString::fromLatin1(language));
        QToolTip::showText(w.mapToGlobal(QPoint(40, 40)), QStringLiteral("この Aquagram の線"), &w);
        QWidget *tip = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = top;
        }
        ASSERT_TRUE(tip);
        EXPECT_EQ(QFontInfo(tip->font()).family(), family);
        QToolTip::hideText();
    }
}
