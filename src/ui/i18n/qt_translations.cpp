#include "i18n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace norvessa {

namespace {

// Owned by the application object, so it goes with it; the pointer empties itself then.
QPointer<QTranslator> &installed_translator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

void install_qt_translations(const QString &language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<QTranslator> &current = installed_translator();
    const bool japanese = language == u"Japanese";
    // Every install or removal sends a language change to each widget; skip the ones that
    // would change nothing.
    if (japanese == !current.isNull())
        return;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    if (!japanese)
        return;
    auto *translator = new QTranslator(app);
    if (translator->load(
            QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator)) {
        current = translator;
    } else {
        delete translator;
    }
}

QString installed_qt_translations()
{
    return installed_translator() ? QStringLiteral("Japanese") : QStringLiteral("English");
}

} // namespace norvessa
