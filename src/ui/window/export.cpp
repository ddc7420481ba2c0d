// Export of the current result: XLSX and CSV tables through the core writers, PNG and JPG
// pictures of the chart as it shows on screen with the whole legend below it. Every file is
// written atomically.
#include "window/demo_window.h"

#include "io/atomic_write.h"
#include "report/result_tables.h"
#include "resources.h"
#include "util/error.h"
#include "widgets/word_wrap_label.h"
#include "window/pages/results_page.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace norvessa {

QString DemoWindow::export_filter(const QString &extension) const
{
    for (const ResultsPage::ExportFilter &filter : ResultsPage::EXPORT_FILTERS) {
        if (extension == QLatin1String(filter.extension))
            return t(QStringLiteral("file_filter_") + extension, QString::fromUtf8(filter.english));
    }
    return QString();
}

QString DemoWindow::export_path_with_extension(const QString &chosen, const QString &extension)
{
    const QString suffix = u'.' + extension;
    if (chosen.endsWith(suffix, Qt::CaseInsensitive))
        return chosen;
    const qsizetype name_start = chosen.lastIndexOf(u'/') + 1;
    // Dots that begin the name are part of it (".results" has no extension), as are those of
    // the folders before it.
    qsizetype stem_start = name_start;
    while (stem_start < chosen.size() && chosen.at(stem_start) == u'.')
        ++stem_start;
    const qsizetype dot = chosen.lastIndexOf(u'.');
    const QString stem = dot >= stem_start ? chosen.left(dot) : chosen;
    return stem + suffix;
}

QString DemoWindow::ask_export_path(
    const QString &title, const QString &proposed, const QString &filter)
{
    QFileDialog dialog(this, title, export_folder(), filter);
    dialog.setObjectName(QStringLiteral("demoExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void DemoWindow::export_result(const QString &extension)
{
    if (!analysis_)
        return;
    const QString path
        = choose_export_path(extension, QStringLiteral("Norvessa_Preview.") + extension);
    if (!path.isEmpty() && export_to_path(extension, path))
        show_export_saved(path);
}

QString DemoWindow::choose_export_path(const QString &extension, QString proposed)
{
    const QString title = tf(QStringLiteral("file_dialog_export"),
        QStringLiteral("Export {format}"), { { QStringLiteral("format"), extension.toUpper() } });
    const QString filter = export_filter(extension);
    for (;;) {
        const QString chosen = ask_export_path(title, proposed, filter);
        if (chosen.isEmpty())
            return QString();
        const QString path = export_path_with_extension(chosen, extension);
        // The dialog asked about the name the user typed, not about the one the extension
        // turned it into: an existing file of that name goes back to the dialog, which asks
        // before it is replaced.
        if (path != chosen && QFileInfo::exists(path)) {
            proposed = path;
            continue;
        }
        return path;
    }
}

QString DemoWindow::export_folder() const
{
    if (!last_export_folder_.isEmpty())
        return last_export_folder_;
    // At first beside the input, unless that folder cannot take a file or is the program's own
    // (a bundled demo); then the user's documents folder, or the home folder without one.
    if (source_path_) {
        const QFileInfo folder(QFileInfo(*source_path_).absolutePath());
        const QString demo_folder
            = QFileInfo(resource_path(QStringLiteral("demo-data"))).canonicalFilePath();
        if (folder.isDir() && folder.isWritable() && folder.canonicalFilePath() != demo_folder)
            return folder.absoluteFilePath();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void DemoWindow::show_export_saved(const QString &path)
{
    last_export_folder_ = QFileInfo(path).absolutePath();
    results_page->show_export_saved(QFileInfo(path).fileName());
}

bool DemoWindow::export_to_path(const QString &extension, const QString &path)
{
    if (!analysis_)
        return false;
    try {
        intervals_for_export();
        if (extension == u"xlsx")
            export_xlsx(path);
        else if (extension == u"csv")
            export_csv(path);
        else if (extension == u"png" || extension == u"jpg")
            export_chart_image(path, extension);
        else
            return false;
        return true;
    } catch (const std::exception &error) {
        report_export_failure(error);
        return false;
    }
}

void DemoWindow::export_xlsx(const QString &path) const
{
    write_result_xlsx(*analysis_, path, intervals_.get());
}

void DemoWindow::export_csv(const QString &path) const
{
    write_result_csv(*analysis_, path, intervals_.get());
}

void DemoWindow::export_chart_image(const QString &path, const QString &extension) const
{
    const QByteArray format
        = extension == u"jpg" ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG");
    save_picture(results_page->chart_picture(), path, format);
}

void DemoWindow::save_picture(const QImage &picture, const QString &path, const QByteArray &format)
{
    const Error not_saved(
        QStringLiteral("Could not save chart as %1.").arg(QString::fromLatin1(format)));
    if (picture.isNull())
        throw not_saved;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw write_failure(path, file.errorString());
    if (!picture.save(&file, format.constData())) {
        file.cancelWriting();
        throw not_saved;
    }
    if (!file.commit())
        throw write_failure(path, file.errorString());
}

void DemoWindow::report_export_failure(const std::exception &error)
{
    // The Japanese interface asks to check the destination, and says why beneath.
    export_failure_message_ = error_message(error);
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("demoExportFailedMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    export_failure_box_ = box;
    compose_export_failure();
    box->open();
}

void DemoWindow::compose_export_failure()
{
    if (!export_failure_box_)
        return;
    export_failure_box_->setWindowTitle(
        t(QStringLiteral("window_title"), QStringLiteral("Norvessa Preview")));
    show_message_text(export_failure_box_,
        tf(QStringLiteral("export_failed"), QStringLiteral("Export failed: {detail}"),
            { { QStringLiteral("detail"),
                failure_detail(export_failure_message_, QStringLiteral("export_error_detail"),
                    export_failure_message_) } }));
}

} // namespace norvessa
