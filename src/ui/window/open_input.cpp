// Opening an input: a chosen or dropped file, or a bundled demonstration, read on a worker
// thread while the window stays responsive; the route starts again from the result.
#include "window/demo_window.h"

#include "analysis/repeat_groups.h"
#include "io/input.h"
#include "util/cancellation.h"
#include "util/error.h"
#include "window/pages/open_page.h"
#include "window/pages/selection_page.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace norvessa {

namespace {

// While a file is read on a worker thread the window keeps painting, resizing and running its
// timers, but the user's input to it waits: a click or key press on the route is dropped, and a
// close is carried out once the read has ended.
class InputHold : public QObject
{
public:
    // `cancel` stops the read; `cancel_button` (once there) takes its clicks and keys.
    // The button is followed where the window keeps it (it is made with the sign, mid-read).
    InputHold(QWidget *window, bool &close_requested, std::function<void()> cancel,
        QPushButton *const &cancel_button)
        : window_(window)
        , close_requested_(close_requested)
        , cancel_(std::move(cancel))
        , cancel_button_(cancel_button)
    {
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != window_ && !window_->isAncestorOf(widget)))
            return false;
        const bool on_cancel = cancel_button_ != nullptr
            && (widget == cancel_button_ || cancel_button_->isAncestorOf(widget));
        switch (event->type()) {
        case QEvent::Close:
            if (widget != window_)
                return false;
            // A close stops the read as Cancel does, and is carried out once it has ended.
            close_requested_ = true;
            cancel_();
            event->ignore();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                cancel_();
                return true;
            }
            return !on_cancel;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyRelease:
            return !on_cancel;
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *window_;
    bool &close_requested_;
    std::function<void()> cancel_;
    QPushButton *const &cancel_button_;
};

} // namespace

void DemoWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (mime && mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    event->ignore();
}

void DemoWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime || !mime->hasUrls()) {
        event->ignore();
        return;
    }
    // Every local file of the drop, in its order: one opens as itself, several .sam files or a
    // folder as a series, and the reader judges the extensions.
    QStringList paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    open_inputs(paths);
}

void DemoWindow::open_bundled_demo(const QString &demo_key)
{
    QString path;
    try {
        path = bundled_demo_path(demo_key);
    } catch (const std::exception &error) {
        // A workbook that cannot be located leaves the route as it was: nothing is cleared
        // and the buttons keep their state.
        show_read_failure(demo_key, error_message(error));
        set_page(ERROR);
        return;
    }
    open_input(path);
}

std::optional<int> DemoWindow::bundled_demo_group_count(const QString &demo_key)
{
    // Only the card text depends on it; any failure leaves the count open.
    try {
        const SpectralData data = load_demo_input(bundled_demo_path(demo_key));
        return static_cast<int>(summarize_demo_repeats(data.sample_names).group_count());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString DemoWindow::series_name_text(const QString &source_name, qsizetype file_count) const
{
    // A folder's name stands as it is; the count form is the window's own text.
    if (source_name.endsWith(u'/'))
        return source_name;
    return tf(QStringLiteral("series_files"), QStringLiteral("{count} MicroNIR files"),
        { { QStringLiteral("count"), QString::number(file_count) } });
}

QString DemoWindow::series_display_name(const QString &source_name, qsizetype file_count) const
{
    const QString name = series_name_text(source_name, file_count);
    if (!source_name.endsWith(u'/'))
        return name;
    return name + QStringLiteral("  \u00b7  ")
        + series_name_text(QString(), file_count);
}

QString DemoWindow::source_name_text() const
{
    if (data_ && data_->t_meta.series)
        return series_name_text(
            data_->t_meta.source_name.value_or(QString()), data_->t_meta.series->file_count);
    return source_path_ ? QFileInfo(*source_path_).fileName() : QString();
}

QString DemoWindow::source_display_name() const
{
    if (data_ && data_->t_meta.series)
        return series_display_name(
            data_->t_meta.source_name.value_or(QString()), data_->t_meta.series->file_count);
    return source_name_text();
}

void DemoWindow::open_input(const QString &path)
{
    open_paths({ path }, false);
}

void DemoWindow::open_inputs(const QStringList &paths)
{
    open_paths(paths, true);
}

void DemoWindow::open_paths(const QStringList &paths, bool as_series)
{
    // A drop or a screen reader's press while a file is read waits for nothing: it is dropped.
    if (reading_ || paths.isEmpty())
        return;
    std::optional<SpectralData> opened;
    std::exception_ptr failure;
    try {
        opened = read_input(paths, as_series);
    } catch (const ReadCancelled &) {
        // A cancelled read leaves the route as it was before the open.
        close_if_asked_during_read();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Opening any input, successfully or not, resets the whole route. A series keeps its first
    // path (the folder, or the first file given), so exports are proposed beside it.
    source_path_ = paths.front();
    analysis_.reset();
    selected_group_names_.clear();
    prepared_rows_.clear();
    processed_rows_.clear();
    checked_processed_names_.clear();
    data_.reset();
    try {
        if (failure)
            std::rethrow_exception(failure);
        data_ = std::move(opened);
        repeat_summary_ = summarize_demo_repeats(data_->sample_names);
        populate_loaded_view();
        loaded_page->show_groups(*repeat_summary_);
        set_page(SELECT);
        // The failure shown before was about a file no longer open: a switch clears it.
        forget_composed(status_label);
        forget_composed(error_file_label);
    } catch (const std::exception &error) {
        // Said while the input is still held: running out of memory names it.
        const QString message = error_message(error);
        data_.reset();
        repeat_summary_.reset();
        // Several .sam files are headed by their count, as a series would have been named.
        const bool series
            = paths.size() > 1 && std::none_of(paths.begin(), paths.end(), is_table_path);
        show_read_failure(series ? series_name_text(QString(), paths.size())
                                 : QFileInfo(paths.front()).fileName(),
            message);
        set_page(ERROR);
    }
    clear_result_display();
    refresh_state();
    close_if_asked_during_read();
}

void DemoWindow::close_if_asked_during_read()
{
    // A close asked for during the read, carried out from the event loop: the read may have run
    // before the application's loop started (a file named at start).
    if (close_after_read_) {
        close_after_read_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

SpectralData DemoWindow::read_input(const QStringList &paths, bool as_series)
{
    // The reader touches no widget, so it runs on a thread of its own while this one keeps the
    // window alive; the outcome, data or error, is handed back exactly as a direct call gives it.
    struct Outcome
    {
        std::optional<SpectralData> data;
        std::exception_ptr error;
        // A series' count so far, read by the sign's timer.
        std::atomic<qsizetype> done { 0 };
        std::atomic<qsizetype> total { 0 };
        // Set by Cancel, Escape or a close; the reader stops at its next piece of the file.
        std::atomic<bool> cancel { false };
        bool cancelled = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> worker(QThread::create([outcome, paths, as_series] {
        const CancellationScope scope(outcome->cancel);
        try {
            if (!as_series) {
                outcome->data = load_demo_input(paths.front());
                return;
            }
            SamSeriesOptions options;
            options.progress = [&outcome = *outcome](qsizetype done, qsizetype total) {
                outcome.total.store(total, std::memory_order_relaxed);
                outcome.done.store(done, std::memory_order_relaxed);
            };
            outcome->data = load_demo_inputs(paths, options);
        } catch (const ReadCancelled &) {
            outcome->cancelled = true;
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // A quick read shows nothing; a slow one a busy pointer and a quiet sign, which for a
    // series counts its files.
    QTimer slow;
    slow.setSingleShot(true);
    slow.setInterval(200);
    QTimer progress;
    progress.setInterval(50);
    const auto show_progress = [this, outcome] {
        const qsizetype total = outcome->total.load(std::memory_order_relaxed);
        if (total > 0)
            show_reading_progress(outcome->done.load(std::memory_order_relaxed), total);
    };
    const auto cancel = [outcome] { outcome->cancel.store(true, std::memory_order_relaxed); };
    connect(&slow, &QTimer::timeout, this, [this, paths, &progress, show_progress, cancel] {
        page_stack->setUpdatesEnabled(true);
        show_reading_sign(paths, cancel);
        show_progress();
        progress.start();
    });
    connect(&progress, &QTimer::timeout, this, show_progress);
    {
        const InputHold hold(this, close_after_read_, cancel, reading_cancel_);
        reading_ = true;
        // A screen reader's action sends no input event, so the held input does not stop it:
        // the pages are disabled for the read, which every control's action obeys. A quick
        // read is not painted disabled; a slow one shows its pages dimmed under the sign.
        page_stack->setUpdatesEnabled(false);
        page_stack->setEnabled(false);
        worker->start();
        slow.start();
        loop.exec();
        // The loop also ends when the application quits; the read is let finish either way.
        worker->wait();
        slow.stop();
        progress.stop();
        hide_reading_sign();
        page_stack->setEnabled(true);
        page_stack->setUpdatesEnabled(true);
        reading_ = false;
    }
    if (outcome->cancelled)
        throw ReadCancelled {};
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->data);
}

void DemoWindow::show_reading_sign(const QStringList &paths, const std::function<void()> &cancel)
{
    if (!reading_sign_) {
        // Drawn as the page's small callout card, so it reads on every theme's surface.
        reading_sign_ = new QFrame(this);
        reading_sign_->setObjectName(QStringLiteral("demoCalloutCard"));
        auto *row = new QHBoxLayout(reading_sign_);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(10);
        reading_bar_ = new QProgressBar(reading_sign_);
        reading_bar_->setTextVisible(false);
        reading_bar_->setFixedSize(72, 8);
        reading_label_ = new QLabel(reading_sign_);
        reading_label_->setObjectName(QStringLiteral("demoMuted"));
        reading_cancel_ = new QPushButton(reading_sign_);
        reading_cancel_->setObjectName(QStringLiteral("demoSecondaryButton"));
        row->addWidget(reading_bar_);
        row->addWidget(reading_label_);
        row->addWidget(reading_cancel_);
    }
    reading_cancel_->setText(t(QStringLiteral("cancel_reading"), QStringLiteral("Cancel")));
    reading_cancel_->disconnect();
    reading_cancel_->setVisible(bool(cancel));
    if (cancel)
        connect(reading_cancel_, &QPushButton::clicked, this, cancel);
    reading_bar_->setRange(0, 0); // busy, with no end to show until a series counts its files
    reading_label_->setText(tf(QStringLiteral("reading_file"), QStringLiteral("Reading {file}…"),
        { { QStringLiteral("file"), QFileInfo(paths.front()).fileName() } }));
    place_reading_sign();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void DemoWindow::show_reading_progress(qsizetype done, qsizetype total)
{
    if (!reading_sign_ || reading_sign_->isHidden())
        return;
    // The bar counts in thousandths, so any number of files fits its int range.
    reading_bar_->setRange(0, 1000);
    reading_bar_->setValue(int(done * 1000 / std::max<qsizetype>(total, 1)));
    reading_label_->setText(tf(QStringLiteral("reading_files"),
        QStringLiteral("Reading {done} of {total} files…"),
        { { QStringLiteral("done"), QString::number(done) },
            { QStringLiteral("total"), QString::number(total) } }));
    place_reading_sign();
}

void DemoWindow::place_reading_sign()
{
    reading_sign_->adjustSize();
    // Over the bottom right corner of the page, outside every layout, so no page moves.
    const QRect area
        = page_scroll ? QRect(page_scroll->mapTo(this, QPoint(0, 0)), page_scroll->size()) : rect();
    reading_sign_->move(
        area.right() - reading_sign_->width() - 8, area.bottom() - reading_sign_->height() - 8);
    reading_sign_->show();
    reading_sign_->raise();
}

void DemoWindow::hide_reading_sign()
{
    if (!reading_sign_ || reading_sign_->isHidden())
        return;
    reading_sign_->hide();
    QApplication::restoreOverrideCursor();
}

} // namespace norvessa
