// The empty page and opening input: the own-file card, the two demonstration cards, drops.
#include "window/demo_window.h"

#include "analysis/repeat_groups.h"
#include "io/input.h"
#include "util/error.h"
#include "widgets/wrapping_label.h"
#include "window/pages/selection_page.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace norvessa {

namespace {

struct BundledDemoText
{
    const char *key;
    const char *icon;
    const char *title;
    const char *description;
    const char *button;
};

constexpr std::array<BundledDemoText, 2> BUNDLED_DEMO_TEXTS = { {
    { "demo_1", "mountains", "Demo 1 — Natural Systems",
        "{count} sample groups of rock and mineral scans.", "Open Demo 1" },
    { "demo_2", "drop", "Demo 2 — Water", "{count} sample groups of water source scans.",
        "Open Demo 2" },
} };

QLabel *card_label(const QString &object_name, QWidget *card)
{
    auto *label = new QLabel(card);
    label->setObjectName(object_name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// A card frame and its layout; the content goes between two stretches, centred.
QFrame *open_card(bool dashed)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("demoOpenCard"));
    card->setProperty("dashed", dashed ? "true" : "false");
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(30, 34, 30, 30);
    layout->setSpacing(14);
    return card;
}

void lay_out_card(QFrame *card, const std::vector<QWidget *> &content)
{
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->addStretch();
    for (QWidget *widget : content) {
        // Word-wrapped labels take the card's width and centre their lines; the icon and the
        // button keep their own size.
        if (qobject_cast<QLabel *>(widget) && static_cast<QLabel *>(widget)->wordWrap())
            layout->addWidget(widget);
        else
            layout->addWidget(widget, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

// Puts the cards of the page side by side while each can have a comfortable width, and one
// below the other when large text leaves the page too narrow (the page then scrolls).
class CardsDirection : public QObject
{
public:
    CardsDirection(QWidget *page, QBoxLayout *cards, std::vector<QWidget *> members)
        : QObject(page)
        , cards_(cards)
        , members_(std::move(members))
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new width, and new texts or fonts (the page is asked to lay itself out anew).
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            follow(static_cast<QWidget *>(watched)->width());
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(int width)
    {
        int wanted = cards_->spacing() * (int(members_.size()) - 1);
        for (const QWidget *card : members_) {
            // Room for a few words of the card's title per line (six line heights, which holds
            // for Latin and Japanese alike), and never less than its longest word or button.
            const auto *title = card->findChild<QLabel *>(QStringLiteral("demoWorkflowTitle"));
            const int comfortable
                = (title ? title->fontMetrics() : card->fontMetrics()).height() * 6
                + card->contentsMargins().left() + card->contentsMargins().right();
            wanted += std::max(card->minimumSizeHint().width(), comfortable);
        }
        const auto direction = width >= wanted ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (cards_->direction() != direction)
            cards_->setDirection(direction);
    }

    QBoxLayout *cards_;
    std::vector<QWidget *> members_;
};

// While a file is read on a worker thread the window keeps painting, resizing and running its
// timers, but the user's input to it waits: a click or key press on the route is dropped, and a
// close is carried out once the read has ended.
class InputHold : public QObject
{
public:
    InputHold(QWidget *window, bool &close_requested)
        : window_(window)
        , close_requested_(close_requested)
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
        switch (event->type()) {
        case QEvent::Close:
            if (widget != window_)
                return false;
            close_requested_ = true;
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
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
};

} // namespace

QWidget *DemoWindow::build_empty_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = Page::page_layout();
    page->setLayout(layout);

    auto *heading_row = new QHBoxLayout;
    heading_row->setSpacing(10);
    layout->addLayout(heading_row);
    empty_heading = new WrappingLabel(page);
    empty_heading->setObjectName(QStringLiteral("demoHeading"));
    heading_row->addWidget(empty_heading);
    heading_row->addWidget(info_button(QStringLiteral("introduction")));
    heading_row->addStretch();

    empty_description = new QLabel(page);
    empty_description->setObjectName(QStringLiteral("demoSubheading"));
    empty_description->setWordWrap(true);
    layout->addWidget(empty_description);

    layout->addStretch(1);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(20);
    layout->addLayout(cards, 3);
    std::vector<QWidget *> members { build_open_own_file_card() };
    for (const BundledDemoText &demo : BUNDLED_DEMO_TEXTS)
        members.push_back(
            build_bundled_demo_card(QString::fromLatin1(demo.key), QString::fromLatin1(demo.icon)));
    for (QWidget *card : members)
        cards->addWidget(card, 1);
    layout->addStretch(1);
    new CardsDirection(page, cards, members);

    // Tab walks the page as it reads: the info button, then each card's button.
    QWidget *previous = info_buttons.value(QStringLiteral("introduction"));
    for (QWidget *next : { static_cast<QWidget *>(open_button),
             static_cast<QWidget *>(demo_cards.at(QStringLiteral("demo_1")).button),
             static_cast<QWidget *>(demo_cards.at(QStringLiteral("demo_2")).button) }) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    return page;
}

QFrame *DemoWindow::build_open_own_file_card()
{
    QFrame *card = open_card(true);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("demoCardIcon"));
    register_themed_icon(icon, QStringLiteral("upload_file"), 38);
    open_card_title = card_label(QStringLiteral("demoWorkflowTitle"), card);
    open_card_description = card_label(QStringLiteral("demoMuted"), card);
    open_button = new QPushButton(card);
    open_button->setObjectName(QStringLiteral("demoPrimaryButton"));
    connect(open_button, &QPushButton::clicked, this, [this] { choose_input(); });
    open_card_formats = card_label(QStringLiteral("demoMuted"), card);
    lay_out_card(
        card, { icon, open_card_title, open_card_description, open_button, open_card_formats });
    return card;
}

QFrame *DemoWindow::build_bundled_demo_card(const QString &demo_key, const QString &icon_name)
{
    QFrame *card = open_card(false);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("demoCardIcon"));
    register_themed_icon(icon, icon_name, 36);
    DemoCard widgets;
    widgets.title = card_label(QStringLiteral("demoWorkflowTitle"), card);
    widgets.description = card_label(QStringLiteral("demoMuted"), card);
    widgets.button = new QPushButton(card);
    widgets.button->setObjectName(QStringLiteral("demoSecondaryButton"));
    connect(widgets.button, &QPushButton::clicked, this,
        [this, demo_key] { open_bundled_demo(demo_key); });
    lay_out_card(card, { icon, widgets.title, widgets.description, widgets.button });
    demo_cards[demo_key] = widgets;
    return card;
}

void DemoWindow::retranslate_open_page()
{
    empty_heading->setText(t(QStringLiteral("empty_heading"), QStringLiteral("Open a file")));
    empty_description->setText(t(QStringLiteral("empty_description"),
        QStringLiteral("Open your own MicroNIR file, or start from one of two bundled demos.")));
    open_card_title->setText(
        t(QStringLiteral("open_card_title"), QStringLiteral("Open your own file")));
    open_card_description->setText(t(QStringLiteral("open_card_description"),
        QStringLiteral("Drag a MicroNIR file here, or choose one from your computer.")));
    open_button->setText(t(QStringLiteral("choose_file"), QStringLiteral("Choose file")));
    open_button->setAccessibleName(t(QStringLiteral("open_file_accessible"),
        QStringLiteral("Open a prepared MicroNIR data file")));
    open_card_formats->setText(t(QStringLiteral("open_card_formats"),
        QStringLiteral(".sam  ·  vendor CSV  ·  vendor XLSX")));

    for (const BundledDemoText &demo : BUNDLED_DEMO_TEXTS) {
        const QString key = QString::fromLatin1(demo.key);
        const DemoCard &card = demo_cards.at(key);
        const QString title = t(key + QStringLiteral("_title"), QString::fromUtf8(demo.title));
        card.title->setText(title);
        const auto found = bundled_demo_group_counts_.find(key);
        const std::optional<int> count
            = found == bundled_demo_group_counts_.end() ? std::nullopt : found->second;
        card.description->setText(count
                ? tf(key + QStringLiteral("_description"), QString::fromUtf8(demo.description),
                    { { QStringLiteral("count"), QString::number(*count) } })
                : t(key + QStringLiteral("_description_unknown"),
                    QStringLiteral("Bundled sample data.")));
        card.button->setText(t(QStringLiteral("open_") + key, QString::fromLatin1(demo.button)));
        card.button->setAccessibleName(tf(QStringLiteral("open_demo_accessible"),
            QStringLiteral("Open bundled {title}"), { { QStringLiteral("title"), title } }));
    }
}

void DemoWindow::choose_input()
{
    const QString path = QFileDialog::getOpenFileName(this,
        t(QStringLiteral("file_dialog_open"), QStringLiteral("Open MicroNIR data")), QString(),
        t(QStringLiteral("file_filter_input"),
            QStringLiteral("MicroNIR data (*.sam *.csv *.xlsx)")));
    if (!path.isEmpty())
        open_input(path);
}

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
    // The first local file is opened; further files of the same drop are left alone, and the
    // reader judges the extension.
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            open_input(url.toLocalFile());
            return;
        }
    }
    event->ignore();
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
        return static_cast<int>(summarize_demo_repeats(data.sample_names).groups.size());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString DemoWindow::source_display_name() const
{
    return source_path_ ? QFileInfo(*source_path_).fileName() : QString();
}

void DemoWindow::open_input(const QString &path)
{
    // A drop or a screen reader's press while a file is read waits for nothing: it is dropped.
    if (reading_)
        return;
    // Opening any input, successfully or not, resets the whole route.
    source_path_ = path;
    analysis_.reset();
    selected_group_names_.clear();
    prepared_rows_.clear();
    processed_rows_.clear();
    checked_processed_names_.clear();
    try {
        data_ = read_input(path);
        repeat_summary_ = summarize_demo_repeats(data_->sample_names);
        populate_loaded_view();
        loaded_page->show_groups(*repeat_summary_);
        set_page(SELECT);
        // The failure shown before was about a file no longer open: a switch clears it.
        forget_composed(status_label);
        forget_composed(error_file_label);
    } catch (const std::exception &error) {
        data_.reset();
        repeat_summary_.reset();
        show_read_failure(QFileInfo(path).fileName(), error_message(error));
        set_page(ERROR);
    }
    clear_result_display();
    refresh_state();
    // A close asked for during the read, carried out from the event loop: the read may have run
    // before the application's loop started (a file named at start).
    if (close_after_read_) {
        close_after_read_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

SpectralData DemoWindow::read_input(const QString &path)
{
    // The reader touches no widget, so it runs on a thread of its own while this one keeps the
    // window alive; the outcome, data or error, is handed back exactly as a direct call gives it.
    struct Outcome
    {
        std::optional<SpectralData> data;
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> worker(QThread::create([outcome, path] {
        try {
            outcome->data = load_demo_input(path);
        } catch (...) {
            outcome->error = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // A quick read shows nothing; a slow one a busy pointer and a quiet sign.
    QTimer slow;
    slow.setSingleShot(true);
    slow.setInterval(200);
    connect(&slow, &QTimer::timeout, this, [this, path] { show_reading_sign(path); });
    {
        const InputHold hold(this, close_after_read_);
        reading_ = true;
        worker->start();
        slow.start();
        loop.exec();
        // The loop also ends when the application quits; the read is let finish either way.
        worker->wait();
        slow.stop();
        hide_reading_sign();
        reading_ = false;
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->data);
}

void DemoWindow::show_reading_sign(const QString &path)
{
    if (!reading_sign) {
        // Drawn as the page's small callout card, so it reads on every theme's surface.
        reading_sign = new QFrame(this);
        reading_sign->setObjectName(QStringLiteral("demoCalloutCard"));
        auto *row = new QHBoxLayout(reading_sign);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(10);
        auto *bar = new QProgressBar(reading_sign);
        bar->setRange(0, 0); // busy, with no end to show
        bar->setTextVisible(false);
        bar->setFixedSize(72, 8);
        reading_label = new QLabel(reading_sign);
        reading_label->setObjectName(QStringLiteral("demoMuted"));
        row->addWidget(bar);
        row->addWidget(reading_label);
    }
    reading_label->setText(tf(QStringLiteral("reading_file"), QStringLiteral("Reading {file}…"),
        { { QStringLiteral("file"), QFileInfo(path).fileName() } }));
    reading_sign->adjustSize();
    // Over the bottom right corner of the page, outside every layout, so no page moves.
    const QRect area
        = page_scroll ? QRect(page_scroll->mapTo(this, QPoint(0, 0)), page_scroll->size()) : rect();
    reading_sign->move(
        area.right() - reading_sign->width() - 8, area.bottom() - reading_sign->height() - 8);
    reading_sign->show();
    reading_sign->raise();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void DemoWindow::hide_reading_sign()
{
    if (!reading_sign || reading_sign->isHidden())
        return;
    reading_sign->hide();
    QApplication::restoreOverrideCursor();
}

} // namespace norvessa
