// The open page: the own-file card and the two demonstration cards.
#include "window/pages/open_page.h"

#include "widgets/word_wrap_label.h"

#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace norvessa {

namespace {

// Builds the page once and leaves every decision about the input to whoever listens to it. The
// constructor creates the cards from a fixed table and sets their tab order. The visible texts are
// set only in retranslate(), which therefore has to run after construction and again for each
// change of language. An event filter on the page turns the row of cards into a column when the
// width no longer suffices. Button presses leave as signals, a demo key or a list of chosen paths,
// and no file is read here.
struct BundledDemoText
{
    // Identifies the demo everywhere: in the card map, in the group counts, in the demo_requested
    // signal and as part of the text keys. The constructor also spells out both keys for the tab
    // order, and at() throws if one of them is missing from the table.
    const char *key;
    const char *icon;
    // Decoded as UTF-8 because the titles hold a long dash; the button text below is read as
    // Latin-1 and has to stay within that set.
    const char *title;
    const char *description;
    const char *button;
};

// The row order is the order of the cards on the page. A further row gets its card and texts from
// the loops, but the tab order in the constructor names its buttons one by one and must be
// extended by hand.
constexpr std::array<BundledDemoText, 2> BUNDLED_DEMO_TEXTS = { {
    { "demo_1", "mountains", "Demo 1 — Natural Systems",
        "{count} sample groups of rock and mineral scans.", "Open Demo 1" },
    { "demo_2", "drop", "Demo 2 — Water", "{count} sample groups of water source scans.",
        "Open Demo 2" },
} };

// The object name is more than a styling hook: CardsDirection finds a card's title by the name
// demoWorkflowTitle to measure its font.
WordWrapLabel *card_label(const QString &object_name, QWidget *card)
{
    auto *label = word_wrap_label(object_name, card);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// A card frame and its layout; the content goes between two stretches, centred.
QFrame *open_card(bool dashed)
{
    // Created without a parent; adding the card to the page's layout in the constructor gives it
    // one, and with it an owner.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("demoOpenCard"));
    card->setProperty("dashed", dashed ? "true" : "false");
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(30, 34, 30, 30);
    layout->setSpacing(14);
    return card;
}

// Expects a card from open_card(), since the cast relies on the vertical layout installed there.
// The content appears from top to bottom in the order given.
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
    // The page is the parent, so the filter lives as long as the page and needs no other owner.
    // The list of cards is a copy: a card added to the layout later would not be measured.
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
        // The base class returns false, so the page still handles the event itself; the filter
        // only observes.
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(int width)
    {
        // Starts with the gaps between the cards, then adds each card's need. With three cards, a
        // spacing of 20 and 150 needed per card, the sum is 2 * 20 + 3 * 150 = 490: a page 490
        // wide keeps the row, one 489 wide stacks the cards.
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
        // The wanted width does not depend on the present direction. A change of direction causes
        // another layout request, which comes back through the filter and finds nothing left to
        // change.
        const auto direction = width >= wanted ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (cards_->direction() != direction)
            cards_->setDirection(direction);
    }

    QBoxLayout *cards_;
    std::vector<QWidget *> members_;
};

} // namespace

// Keys in card order, the same strings that demo_requested carries and the group counts are looked
// up by.
QStringList OpenPage::demo_keys()
{
    QStringList keys;
    for (const BundledDemoText &demo : BUNDLED_DEMO_TEXTS)
        keys << QString::fromLatin1(demo.key);
    return keys;
}

// The counts are taken over once and only read afterwards, when retranslate() words the demo
// descriptions.
OpenPage::OpenPage(
    PageHost &host, std::map<QString, std::optional<int>> demo_group_counts, QWidget *parent)
    : Page(host, parent)
    , demo_group_counts_(std::move(demo_group_counts))
{
    QWidget *page = this;
    const HeadingRow top = lay_out_with_heading(QStringLiteral("introduction"));
    QVBoxLayout *layout = top.column;
    ui_.empty_heading = top.heading;
    QToolButton *info = top.info;

    ui_.empty_description = word_wrap_label(QStringLiteral("demoSubheading"), page);
    layout->addWidget(ui_.empty_description);

    layout->addStretch(1);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(20);
    // The stretches share the spare height 1:3:1 around the cards, so the row takes about three
    // fifths of it and stays centred between the two gaps.
    layout->addLayout(cards, 3);
    std::vector<QWidget *> members { build_own_file_card() };
    for (const BundledDemoText &demo : BUNDLED_DEMO_TEXTS)
        members.push_back(
            build_demo_card(QString::fromLatin1(demo.key), QString::fromLatin1(demo.icon)));
    for (QWidget *card : members)
        cards->addWidget(card, 1);
    layout->addStretch(1);
    new CardsDirection(page, cards, members);

    // Tab walks the page as it reads: the info button, then each card's button.
    QWidget *previous = info;
    // Runs after the cards have joined the page, because Qt links the tab order only between
    // widgets of the same window. Each step links one pair, and the chain depends on the previous
    // widget moving along.
    for (QWidget *next : { static_cast<QWidget *>(ui_.open_button),
             static_cast<QWidget *>(ui_.demo_cards.at(QStringLiteral("demo_1")).button),
             static_cast<QWidget *>(ui_.demo_cards.at(QStringLiteral("demo_2")).button) }) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

QFrame *OpenPage::build_own_file_card()
{
    QFrame *card = open_card(true);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("demoCardIcon"));
    host().register_themed_icon(icon, QStringLiteral("upload_file"), 38);
    ui_.open_card_title = card_label(QStringLiteral("demoWorkflowTitle"), card);
    ui_.open_card_description = card_label(QStringLiteral("demoMuted"), card);
    ui_.open_button = new QPushButton(card);
    ui_.open_button->setObjectName(QStringLiteral("demoPrimaryButton"));
    // The click goes through choose_file(), so the signal is sent only once there is a selection.
    connect(ui_.open_button, &QPushButton::clicked, this, [this] { choose_file(); });
    WordWrapLabel *formats = card_label(QStringLiteral("demoMuted"), card);
    formats->set_item_separator(QChar(0x00b7)); // the list of formats wraps between names only
    ui_.open_card_formats = formats;
    ui_.open_card_series = card_label(QStringLiteral("demoMuted"), card);
    lay_out_card(card,
        { icon, ui_.open_card_title, ui_.open_card_description, ui_.open_button,
            ui_.open_card_formats, ui_.open_card_series });
    return card;
}

QFrame *OpenPage::build_demo_card(const QString &demo_key, const QString &icon_name)
{
    QFrame *card = open_card(false);
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("demoCardIcon"));
    host().register_themed_icon(icon, icon_name, 36);
    DemoCard widgets;
    widgets.title = card_label(QStringLiteral("demoWorkflowTitle"), card);
    widgets.description = card_label(QStringLiteral("demoMuted"), card);
    widgets.button = new QPushButton(card);
    widgets.button->setObjectName(QStringLiteral("demoSecondaryButton"));
    // The key is captured by value: the parameter refers to a temporary string of the
    // constructor's loop, which is gone long before a click.
    connect(widgets.button, &QPushButton::clicked, this,
        [this, demo_key] { Q_EMIT demo_requested(demo_key); });
    lay_out_card(card, { icon, widgets.title, widgets.description, widgets.button });
    // Stores only pointers, while the card owns the widgets. The entry must exist before the
    // constructor sets the tab order and before retranslate(), as both use at().
    ui_.demo_cards[demo_key] = widgets;
    return card;
}

// A key without an entry and an entry without a value both give an empty result, so callers need
// not tell them apart. A count of zero is a value and is returned as such.
std::optional<int> OpenPage::demo_group_count(const QString &demo_key) const
{
    const auto found = demo_group_counts_.find(demo_key);
    return found == demo_group_counts_.end() ? std::nullopt : found->second;
}

// Sets texts on existing widgets and creates none, so it can be repeated. New texts can change the
// cards' minimum widths; the layout request that follows lets CardsDirection measure them again.
void OpenPage::retranslate()
{
    ui_.empty_heading->setText(t(QStringLiteral("empty_heading"), QStringLiteral("Open a file")));
    ui_.empty_description->setText(t(QStringLiteral("empty_description"),
        QStringLiteral("Open your own MicroNIR file, or start from one of two bundled demos.")));
    ui_.open_card_title->setText(
        t(QStringLiteral("open_card_title"), QStringLiteral("Open your own file")));
    ui_.open_card_description->setText(t(QStringLiteral("open_card_description"),
        QStringLiteral("Drag a MicroNIR file here, or choose one from your computer.")));
    ui_.open_button->setText(t(QStringLiteral("choose_file"), QStringLiteral("Choose file")));
    ui_.open_button->setAccessibleName(t(QStringLiteral("open_file_accessible"),
        QStringLiteral("Open a prepared MicroNIR data file")));
    ui_.open_card_formats->setText(t(QStringLiteral("open_card_formats"),
        QStringLiteral(".sam  ·  vendor CSV  ·  vendor XLSX")));
    ui_.open_card_series->setText(t(QStringLiteral("open_card_series"),
        QStringLiteral("Several .sam files or a folder open as one series.")));

    for (const BundledDemoText &demo : BUNDLED_DEMO_TEXTS) {
        // The text keys are derived from it: demo_1 gives demo_1_title, demo_1_description or
        // demo_1_description_unknown, and open_demo_1.
        const QString key = QString::fromLatin1(demo.key);
        const DemoCard &card = ui_.demo_cards.at(key);
        const QString title = t(key + QStringLiteral("_title"), QString::fromUtf8(demo.title));
        card.title->setText(title);
        const std::optional<int> count = demo_group_count(key);
        // Tests whether a count is present, not whether it is above zero. With a count of 5 the
        // built-in text for demo_1 reads "5 sample groups of rock and mineral scans."; without
        // one, a sentence that mentions no number is used.
        card.description->setText(count
                ? tf(key + QStringLiteral("_description"), QString::fromUtf8(demo.description),
                    { { QStringLiteral("count"), QString::number(*count) } })
                : t(key + QStringLiteral("_description_unknown"),
                    QStringLiteral("Bundled sample data.")));
        card.button->setText(t(QStringLiteral("open_") + key, QString::fromLatin1(demo.button)));
        // Uses the title already translated above, so a screen reader names the demo in the same
        // words as the card shows.
        card.button->setAccessibleName(tf(QStringLiteral("open_demo_accessible"),
            QStringLiteral("Open bundled {title}"), { { QStringLiteral("title"), title } }));
    }
}

void OpenPage::choose_file()
{
    // Owned by the window, as every dialog of the program is.
    const QStringList paths = QFileDialog::getOpenFileNames(window(),
        t(QStringLiteral("file_dialog_open"), QStringLiteral("Open MicroNIR data")), QString(),
        t(QStringLiteral("file_filter_input"),
            QStringLiteral("MicroNIR data (*.sam *.csv *.xlsx)")));
    // Cancelling the dialog gives an empty list and sends nothing, so listeners receive at least
    // one path. Several files go out together in one signal.
    if (!paths.isEmpty())
        Q_EMIT files_chosen(paths);
}

} // namespace norvessa
