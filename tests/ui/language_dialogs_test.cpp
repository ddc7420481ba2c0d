// Qt's own dialogs speak the interface language: Qt's Japanese catalogue is installed with the
// Japanese interface and removed with the English one, and an open dialog relabels itself.
#include "config/settings.h"
#include "i18n/qt_translations.h"
#include "qt_printers.h"
#include "results_page_access.h"
#include "window/demo_window.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvessa;

namespace {

bool has_japanese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x3040 && c.unicode() <= 0x30ff)
            || (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff);
    });
}

struct FileDialogTexts
{
    QString look_in, file_name, file_type, accept, reject;
};

// The labels and buttons a user reads in the program's (non-native) file dialog.
FileDialogTexts texts_of(QFileDialog &dialog)
{
    QCoreApplication::sendPostedEvents(); // language changes arrive as posted events
    const auto label = [&](const char *name) {
        auto *found = dialog.findChild<QLabel *>(QString::fromLatin1(name));
        return found ? found->text() : QString();
    };
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const auto button = [&](QDialogButtonBox::StandardButton which) {
        QPushButton *found = box ? box->button(which) : nullptr;
        return found ? found->text() : QString();
    };
    return { label("lookInLabel"), label("fileNameLabel"), label("fileTypeLabel"),
        button(QDialogButtonBox::Open), button(QDialogButtonBox::Cancel) };
}

} // namespace

TEST(LanguageDialogs, QtsOwnDialogsFollowTheInterfaceLanguage)
{
    Settings().set_demo_language(QStringLiteral("English"));
    DemoWindow w;
    ASSERT_EQ(installed_qt_translations(), u"English");

    w.apply_language(QStringLiteral("Japanese"));
    ASSERT_EQ(installed_qt_translations(), u"Japanese")
        << "Qt's Japanese catalogue is missing (qt6-translations-l10n, scripts/install-deps)";
    QFileDialog dialog(&w, QStringLiteral("x"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const FileDialogTexts japanese = texts_of(dialog);
    for (const QString &text : { japanese.look_in, japanese.file_name, japanese.file_type,
             japanese.accept, japanese.reject })
        EXPECT_TRUE(has_japanese(text)) << text.toStdString();

    // The open dialog relabels itself at the switch back; a new one is English from the start.
    w.apply_language(QStringLiteral("English"));
    EXPECT_EQ(installed_qt_translations(), u"English");
    for (QFileDialog *shown : { &dialog, new QFileDialog(&w) }) {
        shown->setOption(QFileDialog::DontUseNativeDialog);
        const FileDialogTexts english = texts_of(*shown);
        EXPECT_EQ(english.look_in, u"Look in:");
        EXPECT_EQ(english.file_type, u"Files of type:");
        EXPECT_EQ(english.reject, u"Cancel");
        EXPECT_FALSE(has_japanese(english.file_name + english.accept))
            << english.file_name.toStdString() << " " << english.accept.toStdString();
    }

    // Switching to the language already shown keeps the one catalogue in place.
    w.apply_language(QStringLiteral("Japanese"));
    w.apply_language(QStringLiteral("Japanese"));
    EXPECT_TRUE(has_japanese(QCoreApplication::translate("QFileDialog", "Look in:")));
    w.apply_language(QStringLiteral("English"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:");
}

// An export failure still on show is told again in the new language, its cause included.
TEST(LanguageDialogs, AnOpenExportFailureFollowsTheSwitch)
{
    Settings().set_demo_language(QStringLiteral("English"));
    auto w = results_test::window_with_demo_rows();
    ResultsPageTestAccess::generate(*w);
    ASSERT_FALSE(ResultsPageTestAccess::export_to_path(
        *w, QStringLiteral("csv"), QStringLiteral("/nonexistent/folder/x.csv")));
    auto *box = w->findChild<QMessageBox *>(QStringLiteral("demoExportFailedMessage"));
    ASSERT_TRUE(box);
    const QString english = box->text();
    EXPECT_TRUE(english.startsWith(u"Export failed: Could not write ")) << english.toStdString();

    w->apply_language(QStringLiteral("Japanese"));
    const QStringList lines = box->text().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << box->text().toStdString();
    EXPECT_EQ(lines[0],
        u"出力に失敗しました: 出力先とファイルへのアクセス権を確認してください。");
    EXPECT_TRUE(
        lines[1].startsWith(QDir::toNativeSeparators(QStringLiteral("/nonexistent/folder/x.csv"))
            + QStringLiteral(" に書き込めませんでした: ")))
        << lines[1].toStdString();
    EXPECT_EQ(box->windowTitle(), u"Norvessa プレビュー版");

    w->apply_language(QStringLiteral("English"));
    EXPECT_EQ(box->text(), english);
    EXPECT_EQ(box->windowTitle(), u"Norvessa Preview");
    box->close();
}
