#pragma once

// Answers the window's save dialogs from inside their own event loops, and reads what was saved.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace norvessa::test {

// Types `path` into the next save dialog and accepts it; `title` (when given) gets its title.
inline void answer_next_save_dialog(const QString &path, QString *title = nullptr)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [path, title, poll] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, *poll);
            return;
        }
        if (title)
            *title = dialog->windowTitle();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        *poll = nullptr; // ends the cycle of the shared function holding itself
    };
    QTimer::singleShot(10, *poll);
}

inline QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace norvessa::test
