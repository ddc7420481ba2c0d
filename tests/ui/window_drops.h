#pragma once

// Drags and drops of local files onto the window, delivered as Qt delivers them.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace norvessa::test {

// The URLs, or (none given) a drag of plain text.
inline std::unique_ptr<QMimeData> urls_mime(const QList<QUrl> &urls)
{
    auto mime = std::make_unique<QMimeData>();
    if (!urls.isEmpty())
        mime->setUrls(urls);
    else
        mime->setText(QStringLiteral("just text"));
    return mime;
}

inline bool drag_accepted(QWidget &w, const QList<QUrl> &urls)
{
    auto mime = urls_mime(urls);
    QDragEnterEvent event(
        QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
    return event.isAccepted();
}

// A drag that enters the window and is dropped there; Qt delivers the drop only to the widget
// that accepted the drag.
inline bool drop(QWidget &w, const QList<QUrl> &urls)
{
    auto mime = urls_mime(urls);
    QDragEnterEvent enter(
        QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
    return event.isAccepted();
}

} // namespace norvessa::test
