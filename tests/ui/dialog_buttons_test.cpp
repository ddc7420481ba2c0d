// The toolkit's own dialogs as the program opens them (the export failure's message box, the
// rename dialog, the open and save dialogs): under the application sheet their buttons read by
// their words alone, as the settings dialog's do, in every theme.
#include "app/spectro_app.h"
#include "config/theme.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace norvessa {
namespace {

// The X11 desktops' generic theme asks for stock icons on dialog buttons; the offscreen platform
// the tests run on does not, so the test's dialogs take this style as an X11 session gives it.
class IconsOnDialogButtons : public QProxyStyle
{
public:
    IconsOnDialogButtons()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(DialogButtons, TheToolkitsDialogsShowNoStockIconsOnTheirButtons)
{
    auto *app = static_cast<SpectroApp *>(qApp);
    const QString before = app->styleSheet();
    const std::pair<const char *, std::function<std::unique_ptr<QDialog>(QWidget *)>> dialogs[] = {
        { "message box",
            [](QWidget *parent) {
                return std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Norvessa"),
                    QStringLiteral("Export failed"), QMessageBox::Ok, parent);
            } },
        { "input dialog", [](QWidget *parent) { return std::make_unique<QInputDialog>(parent); } },
        { "save dialog",
            [](QWidget *parent) {
                auto dialog = std::make_unique<QFileDialog>(parent);
                dialog->setOption(QFileDialog::DontUseNativeDialog);
                dialog->setAcceptMode(QFileDialog::AcceptSave);
                return dialog;
            } },
    };
    for (const ThemeName theme : { ThemeName::LIGHT, ThemeName::DARK, ThemeName::AQUA }) {
        app->setStyleSheet(build_qss(theme, IndicatorName::MARINE));
        for (const auto &[what, make] : dialogs) {
            SCOPED_TRACE(value_text(theme).toStdString() + " " + what);
            // The window the program opens them over, with the style an X11 session gives.
            IconsOnDialogButtons desktop;
            QWidget window;
            window.setStyle(&desktop);
            const std::unique_ptr<QDialog> dialog = make(&window);
            // Shown, as the program opens them: some build their buttons only then.
            dialog->show();
            const auto boxes = dialog->findChildren<QDialogButtonBox *>();
            ASSERT_FALSE(boxes.isEmpty());
            int buttons = 0;
            for (QDialogButtonBox *box : boxes) {
                for (QAbstractButton *button : box->buttons()) {
                    ++buttons;
                    EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
                }
            }
            EXPECT_GE(buttons, 1);
        }
    }
    app->setStyleSheet(before);
}

} // namespace
} // namespace norvessa
