#pragma once

// Catches the addresses the program hands to the desktop's browser, so tests never start one.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace norvessa::test {

class UrlCapture : public QObject
{
    Q_OBJECT
public:
    UrlCapture()
    {
        for (const char *scheme : { "https", "http" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "capture");
    }
    ~UrlCapture() override
    {
        for (const char *scheme : { "https", "http" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QStringList take()
    {
        QStringList taken = opened;
        opened.clear();
        return taken;
    }

public Q_SLOTS:
    void capture(const QUrl &url) { opened << url.toString(); }

private:
    QStringList opened;
};

} // namespace norvessa::test
