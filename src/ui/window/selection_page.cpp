// The group selection page: groups, sorting and views, the SNV range and Continue.
#include "window/demo_window.h"

#include "analysis/preprocessing.h"
#include "report/repeat_warnings.h"
#include "util/parallel_tasks.h"
#include "widgets/flow_layout.h"
#include "widgets/group_selection_list.h"
#include "widgets/segmented_control.h"
#include "widgets/wrapping_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace norvessa {

namespace {

// Rows per task when the prepared rows are copied: each holds a vector of its own.
constexpr size_t ROWS_PER_COPY = 256;

// Copies the rows in blocks spread over tasks. The vector gets its full size first and each task
// writes its own index range, so no lock is needed. The tasks use local variables by reference, so
// run_in_parallel must not return before they are done.
std::vector<PreviewProcessedRow> copied_on_threads(const std::vector<PreviewProcessedRow> &rows)
{
    std::vector<PreviewProcessedRow> copy(rows.size());
    // The division rounds up so that a partial block gets a task too: 600 rows give (600 + 255) /
    // 256 = 3 tasks, covering 0 to 255, 256 to 511 and 512 to 599. No rows give no task.
    run_in_parallel(int((rows.size() + ROWS_PER_COPY - 1) / ROWS_PER_COPY), [&](int task) {
        // The last block usually ends before a full 256 rows, so its end is cut to the row count.
        const size_t end = std::min(rows.size(), size_t(task + 1) * ROWS_PER_COPY);
        for (size_t i = size_t(task) * ROWS_PER_COPY; i < end; ++i)
            copy[i] = rows[i];
    });
    return copy;
}

// The grid is the cell an entry stands in, the entry size is the entry itself. Cards fill their
// cell; a list entry is 10 pixels narrower and 4 lower than its cell, which leaves a gap around
// it.
constexpr QSize CARDS_GRID(178, 58);
constexpr QSize LIST_GRID(220, 34);
constexpr QSize CARDS_ENTRY(178, 58);
constexpr QSize LIST_ENTRY(210, 30);

// The entries' grid and size at a text scale: as given up to 100 %, then growing with the text
// (whole pixels, truncated, as the rail does), so that a larger text still fits its entry.
QSize scaled_entry(QSize size, int font_scale)
{
    // Scales below 100 keep the base size. At 125 a card of 178 by 58 becomes 222 by 72, from
    // 222.5 and 72.5.
    const int percent = std::max(100, font_scale);
    // Multiplies before dividing: percent / 100 on its own would be a whole number and turn 125
    // into a factor of 1.
    return QSize(size.width() * percent / 100, size.height() * percent / 100);
}

// A card has the name and the count on two lines, a list entry has both on one, as in "Milk
// (n=3)". The text is for display only; code that needs the name or count reads the item's data
// roles.
QString entry_text(const QString &name, int count, bool cards)
{
    return name + (cards ? QStringLiteral("\n") : QStringLiteral("  ")) + QStringLiteral("(n=")
        + QString::number(count) + u')';
}

QLabel *page_label(const QString &object_name, QWidget *parent, bool word_wrap = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setWordWrap(word_wrap);
    return label;
}

QPushButton *page_button(const QString &object_name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(object_name);
    return button;
}

// The characters whose full case folding is more than one character (Unicode 14
// CaseFolding.txt, status F), by code point; listed with Python's str.casefold over every code
// point. QString::toCaseFolded applies the simple folding
// only, which keeps "ß" apart from "ss".
struct FullFolding
{
    // Entries must stay in ascending order of this code, since folded_key finds them by binary
    // search.
    char32_t code;
    // Ends with a zero character, which is how the append in folded_key knows where the folding
    // stops.
    const char32_t *folded;
};
// clang-format off
constexpr FullFolding FULL_FOLDINGS[] = {
    { 0x00DF, U"\u0073\u0073" }, { 0x0130, U"\u0069\u0307" }, { 0x0149, U"\u02BC\u006E" },
    { 0x01F0, U"\u006A\u030C" }, { 0x0390, U"\u03B9\u0308\u0301" },
    { 0x03B0, U"\u03C5\u0308\u0301" }, { 0x0587, U"\u0565\u0582" }, { 0x1E96, U"\u0068\u0331" },
    { 0x1E97, U"\u0074\u0308" }, { 0x1E98, U"\u0077\u030A" }, { 0x1E99, U"\u0079\u030A" },
    { 0x1E9A, U"\u0061\u02BE" }, { 0x1E9E, U"\u0073\u0073" }, { 0x1F50, U"\u03C5\u0313" },
    { 0x1F52, U"\u03C5\u0313\u0300" }, { 0x1F54, U"\u03C5\u0313\u0301" },
    { 0x1F56, U"\u03C5\u0313\u0342" }, { 0x1F80, U"\u1F00\u03B9" }, { 0x1F81, U"\u1F01\u03B9" },
    { 0x1F82, U"\u1F02\u03B9" }, { 0x1F83, U"\u1F03\u03B9" }, { 0x1F84, U"\u1F04\u03B9" },
    { 0x1F85, U"\u1F05\u03B9" }, { 0x1F86, U"\u1F06\u03B9" }, { 0x1F87, U"\u1F07\u03B9" },
    { 0x1F88, U"\u1F00\u03B9" }, { 0x1F89, U"\u1F01\u03B9" }, { 0x1F8A, U"\u1F02\u03B9" },
    { 0x1F8B, U"\u1F03\u03B9" }, { 0x1F8C, U"\u1F04\u03B9" }, { 0x1F8D, U"\u1F05\u03B9" },
    { 0x1F8E, U"\u1F06\u03B9" }, { 0x1F8F, U"\u1F07\u03B9" }, { 0x1F90, U"\u1F20\u03B9" },
    { 0x1F91, U"\u1F21\u03B9" }, { 0x1F92, U"\u1F22\u03B9" }, { 0x1F93, U"\u1F23\u03B9" },
    { 0x1F94, U"\u1F24\u03B9" }, { 0x1F95, U"\u1F25\u03B9" }, { 0x1F96, U"\u1F26\u03B9" },
    { 0x1F97, U"\u1F27\u03B9" }, { 0x1F98, U"\u1F20\u03B9" }, { 0x1F99, U"\u1F21\u03B9" },
    { 0x1F9A, U"\u1F22\u03B9" }, { 0x1F9B, U"\u1F23\u03B9" }, { 0x1F9C, U"\u1F24\u03B9" },
    { 0x1F9D, U"\u1F25\u03B9" }, { 0x1F9E, U"\u1F26\u03B9" }, { 0x1F9F, U"\u1F27\u03B9" },
    { 0x1FA0, U"\u1F60\u03B9" }, { 0x1FA1, U"\u1F61\u03B9" }, { 0x1FA2, U"\u1F62\u03B9" },
    { 0x1FA3, U"\u1F63\u03B9" }, { 0x1FA4, U"\u1F64\u03B9" }, { 0x1FA5, U"\u1F65\u03B9" },
    { 0x1FA6, U"\u1F66\u03B9" }, { 0x1FA7, U"\u1F67\u03B9" }, { 0x1FA8, U"\u1F60\u03B9" },
    { 0x1FA9, U"\u1F61\u03B9" }, { 0x1FAA, U"\u1F62\u03B9" }, { 0x1FAB, U"\u1F63\u03B9" },
    { 0x1FAC, U"\u1F64\u03B9" }, { 0x1FAD, U"\u1F65\u03B9" }, { 0x1FAE, U"\u1F66\u03B9" },
    { 0x1FAF, U"\u1F67\u03B9" }, { 0x1FB2, U"\u1F70\u03B9" }, { 0x1FB3, U"\u03B1\u03B9" },
    { 0x1FB4, U"\u03AC\u03B9" }, { 0x1FB6, U"\u03B1\u0342" }, { 0x1FB7, U"\u03B1\u0342\u03B9" },
    { 0x1FBC, U"\u03B1\u03B9" }, { 0x1FC2, U"\u1F74\u03B9" }, { 0x1FC3, U"\u03B7\u03B9" },
    { 0x1FC4, U"\u03AE\u03B9" }, { 0x1FC6, U"\u03B7\u0342" }, { 0x1FC7, U"\u03B7\u0342\u03B9" },
    { 0x1FCC, U"\u03B7\u03B9" }, { 0x1FD2, U"\u03B9\u0308\u0300" },
    { 0x1FD3, U"\u03B9\u0308\u0301" }, { 0x1FD6, U"\u03B9\u0342" },
    { 0x1FD7, U"\u03B9\u0308\u0342" }, { 0x1FE2, U"\u03C5\u0308\u0300" },
    { 0x1FE3, U"\u03C5\u0308\u0301" }, { 0x1FE4, U"\u03C1\u0313" }, { 0x1FE6, U"\u03C5\u0342" },
    { 0x1FE7, U"\u03C5\u0308\u0342" }, { 0x1FF2, U"\u1F7C\u03B9" }, { 0x1FF3, U"\u03C9\u03B9" },
    { 0x1FF4, U"\u03CE\u03B9" }, { 0x1FF6, U"\u03C9\u0342" }, { 0x1FF7, U"\u03C9\u0342\u03B9" },
    { 0x1FFC, U"\u03C9\u03B9" }, { 0xFB00, U"\u0066\u0066" }, { 0xFB01, U"\u0066\u0069" },
    { 0xFB02, U"\u0066\u006C" }, { 0xFB03, U"\u0066\u0066\u0069" },
    { 0xFB04, U"\u0066\u0066\u006C" }, { 0xFB05, U"\u0073\u0074" }, { 0xFB06, U"\u0073\u0074" },
    { 0xFB13, U"\u0574\u0576" }, { 0xFB14, U"\u0574\u0565" }, { 0xFB15, U"\u0574\u056B" },
    { 0xFB16, U"\u057E\u0576" }, { 0xFB17, U"\u0574\u056D" },
};
// clang-format on

// The sort key of a group name: its full Unicode case folding as code points, so that names
// compare as their folded texts do, character by character.
std::u32string folded_key(const QString &name)
{
    std::u32string key;
    // Only a starting size: a full folding can be longer than its character, in which case the key
    // grows as usual.
    key.reserve(name.size());
    // Going through UCS-4 joins surrogate pairs, so characters outside the basic plane are folded
    // and compared as whole code points.
    for (const char32_t code : name.toUcs4()) {
        // The search gives the first entry whose code is not smaller, which for most characters is
        // merely a neighbour; hence the test for equality below. With the table, "Straße" and
        // "STRASSE" both get the key "strasse", which simple folding would not achieve.
        const auto found = std::lower_bound(std::begin(FULL_FOLDINGS), std::end(FULL_FOLDINGS),
            code, [](const FullFolding &entry, char32_t c) { return entry.code < c; });
        if (found != std::end(FULL_FOLDINGS) && found->code == code)
            key += found->folded;
        else
            key += QChar::toCaseFolded(code);
    }
    return key;
}

} // namespace

// Builds the page, sets the default choices, then connects the signals and fixes the tab order.
// The labels and buttons mostly get their texts from retranslate_selection_page, which is not
// called here.
QWidget *DemoWindow::build_loaded_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = page_layout();
    page->setLayout(layout);

    auto *heading_row = new QHBoxLayout;
    heading_row->setSpacing(10);
    layout->addLayout(heading_row);
    // The heading wraps rather than being cut when large text leaves the page narrow.
    loaded_heading = new WrappingLabel(page);
    loaded_heading->setObjectName(QStringLiteral("demoHeading"));
    heading_row->addWidget(loaded_heading);
    QToolButton *info = info_button(QStringLiteral("input"));
    heading_row->addWidget(info);
    heading_row->addStretch();

    loaded_source_label = page_label(QStringLiteral("demoSubheading"), page);
    loaded_source_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(loaded_source_label);
    select_intro_label = page_label(QStringLiteral("demoMuted"), page, true);
    layout->addWidget(select_intro_label);

    layout->addSpacing(8);
    repeat_warning_label = page_label(QStringLiteral("demoWarning"), page, true);
    // Stays hidden until compose_loaded_texts finds a warning to show.
    repeat_warning_label->hide();
    layout->addWidget(repeat_warning_label);
    layout->addSpacing(18);

    // The rows below wrap their groups onto a second line when large text leaves no room for
    // them side by side.
    auto *controls = new FlowLayout;
    controls->setSpacing(12);
    layout->addLayout(controls);
    sort_label = page_label(QStringLiteral("demoMuted"), page);
    // The first string of each option is a fixed key that code compares with, the second its
    // visible text. Translation changes the text alone; a renamed key must also be changed in
    // populate_group_selection, in the default set below and in retranslate_selection_page.
    sort_control
        = new SegmentedControl({ { QStringLiteral("name"), QStringLiteral("Name") },
                                   { QStringLiteral("original"), QStringLiteral("Original") } },
            page);
    group_selection_counter = page_label(QStringLiteral("demoCounter"), page);
    view_control = new SegmentedControl({ { QStringLiteral("cards"), QStringLiteral("Cards") },
                                            { QStringLiteral("list"), QStringLiteral("List") } },
        page);
    controls->add_group({ sort_label, sort_control }, 12);
    controls->add_stretch();
    controls->add_group({ group_selection_counter, divider(), view_control }, 12);

    layout->addSpacing(12);
    // The list is given the same role under which populate_group_selection stores each group's
    // repeat count.
    group_selection_list = new GroupSelectionList(COUNT_ROLE, page);
    group_selection_list->setMinimumHeight(160);
    layout->addWidget(group_selection_list, 1);

    layout->addSpacing(14);
    auto *snv_row = new FlowLayout;
    snv_row->setSpacing(10);
    layout->addLayout(snv_row);
    preprocessing_label = page_label(QStringLiteral("demoMuted"), page);
    // The keys of these options are passed on to prepare_preview_groups as the chosen range, so
    // they have to match what it accepts.
    snv_range_control = new SegmentedControl(
        { { QStringLiteral("full"), QStringLiteral("Full range") },
            { QStringLiteral("first_overtone"), QStringLiteral("1st overtone 1300–1600") },
            { QStringLiteral("combination"), QStringLiteral("Combination 1100–1300") } },
        page);
    snv_row->addWidget(preprocessing_label);
    snv_row->addWidget(snv_range_control);

    standardization_label = page_label(QStringLiteral("demoMuted"), page, true);
    layout->addWidget(standardization_label);
    layout->addSpacing(8);
    auto *callout = new QFrame(page);
    callout->setObjectName(QStringLiteral("demoCalloutCard"));
    auto *callout_layout = new QHBoxLayout(callout);
    callout_layout->setContentsMargins(14, 11, 14, 11);
    callout_layout->setSpacing(10);
    auto *flask = new QLabel(callout);
    register_themed_icon(flask, QStringLiteral("flask"), 16);
    snv_callout_label = page_label(QStringLiteral("demoMuted"), callout, true);
    callout_layout->addWidget(flask);
    callout_layout->addWidget(snv_callout_label, 1);
    layout->addWidget(callout);

    preparation_failure_label = page_label(QStringLiteral("demoWarning"), page, true);
    preparation_failure_label->hide();
    layout->addWidget(preparation_failure_label);

    layout->addSpacing(18);
    auto *actions = new FlowLayout;
    actions->setSpacing(12);
    layout->addLayout(actions);
    change_file_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    generate_button = page_button(QStringLiteral("demoPrimaryButton"), page);
    select_all_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    clear_selection_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    actions->add_group({ change_file_button, generate_button }, 12);
    actions->add_stretch();
    actions->add_group({ select_all_button, clear_selection_button }, 12);

    // The defaults are set before any signal is connected, so choosing them cannot set off
    // populate_group_selection.
    sort_control->set_current(QStringLiteral("original"), false);
    apply_group_view_mode(view_control->current());
    snv_range_control->set_current(QStringLiteral("first_overtone"), false);

    connect(sort_control, &SegmentedControl::changed, this, [this] { populate_group_selection(); });
    connect(view_control, &SegmentedControl::changed, this,
        [this](const QString &mode) { apply_group_view_mode(mode); });
    connect(change_file_button, &QPushButton::clicked, this, [this] { navigate_rail(0); });
    connect(generate_button, &QPushButton::clicked, this, [this] { continue_to_processing(); });
    connect(select_all_button, &QPushButton::clicked, this, [this] { select_all_groups(); });
    connect(
        clear_selection_button, &QPushButton::clicked, this, [this] { clear_group_selection(); });
    // itemChanged fires for a changed text as well as for a changed check mark, and each one
    // refreshes the window. Code that changes many entries therefore blocks the list's signals or
    // makes one combined change.
    connect(group_selection_list, &QListWidget::itemChanged, this, [this] { refresh_state(); });
    connect(
        group_selection_list, &GroupSelectionList::checks_added, this, [this] { refresh_state(); });
    // A mouse toggle has two halves: the press stores a pending toggle for the entry, and the
    // click that Qt reports on release applies it. Both connections are needed.
    connect(group_selection_list, &QListWidget::itemPressed, this,
        [this](QListWidgetItem *item) { remember_group_toggle(item); });
    connect(group_selection_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { click_toggle_group_item(item); });

    // Tab walks the page as it reads, top to bottom and left to right.
    std::vector<QWidget *> order { info };
    // Each segment is a button of its own, so the buttons join the chain one by one in the order
    // of the control's values.
    for (SegmentedControl *control : { sort_control, view_control }) {
        for (const QString &value : control->values())
            order.push_back(control->button(value));
    }
    order.push_back(group_selection_list);
    for (const QString &value : snv_range_control->values())
        order.push_back(snv_range_control->button(value));
    for (QWidget *button :
        { change_file_button, generate_button, select_all_button, clear_selection_button })
        order.push_back(button);
    // setTabOrder only links two widgets, so the chain is made pair by pair, each widget placed
    // after the one before it. Starting at 1 gives every pair a predecessor.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

// Switches the list between wrapped cards and wrapped columns. Layout settings come first, then
// the style, and last the sizes and texts, which differ between the two views.
void DemoWindow::apply_group_view_mode(const QString &mode)
{
    const bool cards = mode == u"cards";
    GroupSelectionList *list = group_selection_list;
    list->setViewMode(cards ? QListView::IconMode : QListView::ListMode);
    list->setFlow(cards ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    // Icon mode by default lets the user drag entries about; Static keeps them in their places in
    // both views.
    list->setMovement(QListView::Static);
    list->setSpacing(cards ? 10 : 2);
    list->setWordWrap(cards);
    list->set_cards(cards);
    list->setProperty("cardsMode", cards ? "true" : "false");
    // Qt does not evaluate style sheet rules again when a dynamic property changes. Removing and
    // applying the style makes rules that depend on cardsMode take effect.
    list->style()->unpolish(list);
    list->style()->polish(list);
    apply_group_item_size_hints(cards);
}

// Applies the current view again so that the entry sizes follow a new font_scale_. Before the page
// is built there is no list and nothing to do.
void DemoWindow::rescale_group_entries()
{
    if (group_selection_list)
        apply_group_view_mode(view_control->current());
}

void DemoWindow::apply_group_item_size_hints(bool cards)
{
    GroupSelectionList *list = group_selection_list;
    // The grid and the entries' sizes, then their texts; the list lays itself out anew.
    list->set_entry_sizes(scaled_entry(cards ? CARDS_GRID : LIST_GRID, font_scale_),
        scaled_entry(cards ? CARDS_ENTRY : LIST_ENTRY, font_scale_));
    // A text is no check change: without the blocker every entry would report itself changed
    // and refresh the whole window once per entry.
    const QSignalBlocker blocker(list);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const QVariant name = item->data(Qt::UserRole);
        const QVariant count = item->data(COUNT_ROLE);
        // An entry lacking the name or the count keeps its text, as there is nothing to compose a
        // new one from.
        if (!name.isValid() || !count.isValid())
            continue;
        item->setText(entry_text(name.toString(), count.toInt(), cards));
    }
}

// Rebuilds the list from the repeat summary in the chosen order. Check marks survive by group
// name, so a change of sorting does not lose the selection; names no longer in the summary drop
// out. Without a summary the list ends up empty.
void DemoWindow::populate_group_selection()
{
    GroupSelectionList *list = group_selection_list;
    // Collected before clear() below, which deletes the items that hold the check states.
    QSet<QString> checked;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->checkState() == Qt::Checked)
            checked.insert(item->data(Qt::UserRole).toString());
    }

    // Every entry gets its final text and size before it is added: anything that reads the
    // layout (mirroring the check marks into the selection does) lays the list out at once,
    // and Qt does not lay it out again for sizes changed afterwards.
    const bool cards = view_control->current() == u"cards";
    // Invalid as long as the list has been given no sizes. In that case the entries are added
    // without a size hint, and the sizes are applied after the loop.
    const QSize entry_size = list->entry_size();
    {
        // Keeps the list from reporting each change while it is being rebuilt. The surrounding
        // braces end the blocking before the marks are mirrored and the counter is updated.
        const QSignalBlocker blocker(list);
        list->clear();
        if (repeat_summary_) {
            const std::vector<DemoSampleGroup> &groups = repeat_summary_->groups;
            // Positions are sorted instead of the groups, so the summary itself keeps its order.
            // Left as filled by iota, they already give the "original" sorting.
            std::vector<size_t> order(groups.size());
            std::iota(order.begin(), order.end(), size_t(0));
            if (sort_control->current() == u"name") {
                // The keys are worked out once per group, not on each comparison, where the
                // folding would be repeated many times over.
                std::vector<std::u32string> keys;
                keys.reserve(groups.size());
                for (const DemoSampleGroup &group : groups)
                    keys.push_back(folded_key(group.name));
                // Names that differ only in case, such as "milk" and "Milk", have equal keys. The
                // stable sort leaves them in the order of the file's groups, so the result is the
                // same each time.
                std::stable_sort(order.begin(), order.end(),
                    [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
            }
            for (const size_t index : order) {
                const DemoSampleGroup &group = groups[index];
                // Created without a parent: addItem below hands the item over to the list, which
                // deletes it on clear().
                auto *item
                    = new QListWidgetItem(entry_text(group.name, group.repeat_count(), cards));
                // The plain name is kept apart from the shown text, which also contains the count.
                // selected_group_items and the carrying over of check marks depend on it.
                item->setData(Qt::UserRole, group.name);
                item->setData(COUNT_ROLE, group.repeat_count());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Unchecked is set explicitly too, because Qt draws no check box for an item that
                // has no check state.
                item->setCheckState(checked.contains(group.name) ? Qt::Checked : Qt::Unchecked);
                if (entry_size.isValid())
                    item->setSizeHint(entry_size);
                list->addItem(item);
            }
        }
    }
    if (!entry_size.isValid())
        apply_group_item_size_hints(cards);
    // Needs the complete list with its final check marks, so it follows the loop and the sizing.
    list->mirror_checks_into_selection();
    update_group_selection_counter();
}

// Counts the check marks, not the highlighted entries. With two of five groups checked the label
// reads "2 of 5 selected"; an empty list gives "0 of 0 selected".
void DemoWindow::update_group_selection_counter()
{
    int selected = 0;
    const int total = group_selection_list->count();
    for (int row = 0; row < total; ++row) {
        if (group_selection_list->item(row)->checkState() == Qt::Checked)
            ++selected;
    }
    group_selection_counter->setText(
        tf(QStringLiteral("selected_of_total"), QStringLiteral("{selected} of {total} selected"),
            { { QStringLiteral("selected"), QString::number(selected) },
                { QStringLiteral("total"), QString::number(total) } }));
}

// Returns the checked names in the order the list shows them, so the chosen sorting is also the
// order in which continue_to_processing passes the groups on.
QStringList DemoWindow::selected_group_items() const
{
    QStringList names;
    for (int row = 0; row < group_selection_list->count(); ++row) {
        const QListWidgetItem *item = group_selection_list->item(row);
        if (item->checkState() == Qt::Checked)
            names << item->data(Qt::UserRole).toString();
    }
    return names;
}

void DemoWindow::remember_group_toggle(QListWidgetItem *item)
{
    pending_group_toggle_ = remember_pending_toggle(item);
}

void DemoWindow::click_toggle_group_item(QListWidgetItem *item)
{
    apply_pending_toggle(pending_group_toggle_, item);
}

void DemoWindow::select_all_groups()
{
    QList<QListWidgetItem *> items;
    for (int row = 0; row < group_selection_list->count(); ++row)
        items << group_selection_list->item(row);
    // One refresh for the whole action: the buttons and the counter end as a refresh per
    // entry would leave them.
    group_selection_list->set_check_states(items, Qt::Checked);
    refresh_state();
}

// Takes away the check marks and leaves the groups listed. As in select_all_groups, the entries
// change in one call and the window is refreshed once.
void DemoWindow::clear_group_selection()
{
    QList<QListWidgetItem *> items;
    for (int row = 0; row < group_selection_list->count(); ++row)
        items << group_selection_list->item(row);
    group_selection_list->set_check_states(items, Qt::Unchecked);
    refresh_state();
}

void DemoWindow::refresh_selection_buttons()
{
    bool any_checked = false;
    // Stops at the first checked entry, since one is enough to continue.
    for (int row = 0; row < group_selection_list->count() && !any_checked; ++row)
        any_checked = group_selection_list->item(row)->checkState() == Qt::Checked;
    // Matches the data and recipe test in continue_to_processing and adds the condition that at
    // least one group is checked.
    generate_button->setEnabled(data_.has_value() && recipe_.has_value() && any_checked);
}

// Prepares the checked groups and moves on to the processing page. The result goes into a local
// vector first, and members are changed only once the preparation has succeeded, so a failure
// cannot leave a mix of old and new rows.
void DemoWindow::continue_to_processing()
{
    if (!data_ || !recipe_)
        return;
    const QStringList names = selected_group_items();
    std::vector<PreviewProcessedRow> rows;
    try {
        // When a repeat summary is at hand it is passed along with the data; otherwise the
        // overload that needs only data and recipe is used.
        rows = repeat_summary_
            ? prepare_preview_groups(
                *data_, *repeat_summary_, *recipe_, names, snv_range_control->current())
            : prepare_preview_groups(*data_, *recipe_, names, snv_range_control->current());
    } catch (const std::exception &error) {
        // The page and every piece of state stay as they were; only the message shows.
        show_composed(preparation_failure_label,
            [this, message = error_message(error)] { return failure_detail(message); });
        // The label starts hidden and is hidden again by a later success, so setting the text
        // alone would not be enough.
        preparation_failure_label->show();
        return;
    }
    // Removes the message of an earlier failed attempt, both from view and as a composed text.
    preparation_failure_label->hide();
    forget_composed(preparation_failure_label);
    selected_group_names_ = names;
    prepared_snv_range_ = snv_range_control->current();
    // The copy has to come before the move on the next line, after which rows no longer holds
    // usable content. Both members start out equal; the legend and the provenance line later
    // compare against prepared_rows_ to tell derived rows from prepared ones.
    prepared_rows_ = copied_on_threads(rows);
    processed_rows_ = std::move(rows);
    // These names were checked among the previous rows. They are dropped before the processing
    // lists are filled, so that no old choice carries over to the new rows.
    checked_processed_names_.clear();
    populate_processing_lists();
    set_page(PROCESS);
    refresh_state();
}

// Brings the page up to date with the current summary and also removes a preparation failure left
// from before. compose_loaded_texts alone leaves that message in place.
void DemoWindow::populate_loaded_view()
{
    if (!repeat_summary_)
        return;
    loaded_source_label->setText(source_display_name());
    compose_loaded_texts();
    preparation_failure_label->hide();
    forget_composed(preparation_failure_label);
}

// The introduction and the repeat warnings, from the kept summary: at an open and a switch.
void DemoWindow::compose_loaded_texts()
{
    if (!repeat_summary_)
        return;
    const QString dataset = source_display_name();
    loaded_source_label->setText(dataset);
    // Exactly one group takes the singular sentence, any other number, zero included, the plural.
    const bool one_group = repeat_summary_->groups.size() == 1;
    select_intro_label->setText(tf(one_group ? QStringLiteral("select_groups_intro_one")
                                             : QStringLiteral("select_groups_intro"),
        one_group ? QStringLiteral("{groups} group found in {dataset}. Not every group needs to "
                                   "be used — select the ones to carry forward.")
                  : QStringLiteral("{groups} groups found in {dataset}. Not every group needs to "
                                   "be used — select the ones to carry forward."),
        { { QStringLiteral("groups"), QString::number(repeat_summary_->groups.size()) },
            { QStringLiteral("dataset"), dataset } }));
    const QStringList warnings = repeat_warnings(*repeat_summary_);
    // All warnings share one label, separated by spaces. Visibility is set both ways, so a warning
    // shown for one file disappears when the next has none.
    repeat_warning_label->setText(warnings.join(u' '));
    repeat_warning_label->setVisible(!warnings.isEmpty());
}

// The members of a fresh RepeatWarningTexts serve as the fallback texts: each is passed to the
// lookup and then replaced by what comes back.
QStringList DemoWindow::repeat_warnings(const DemoRepeatSummary &summary) const
{
    RepeatWarningTexts texts;
    texts.count_warning = t(QStringLiteral("repeat_count_warning"), texts.count_warning);
    texts.duplicate = t(QStringLiteral("duplicate_repeats"), texts.duplicate);
    texts.missing = t(QStringLiteral("missing_repeats"), texts.missing);
    texts.label_warning = t(QStringLiteral("repeat_label_warning"), texts.label_warning);
    // The namespace is spelled out because the bare name would find this member function, which
    // takes a single argument and hides the free one.
    return norvessa::repeat_warnings(summary, texts);
}

// Uses the widgets without testing them, so build_loaded_page must have run. Options are addressed
// by their fixed keys and only their texts change, which leaves the current choices alone.
void DemoWindow::retranslate_selection_page()
{
    loaded_heading->setText(t(QStringLiteral("select_groups_heading"),
        QStringLiteral("Select sample groups to process")));
    group_selection_list->setAccessibleName(loaded_heading->text()); // the heading above it
    select_all_button->setText(t(QStringLiteral("select_all"), QStringLiteral("Select all")));
    clear_selection_button->setText(
        t(QStringLiteral("clear_selection"), QStringLiteral("Clear selection")));
    sort_label->setText(t(QStringLiteral("sort_label"), QStringLiteral("Sort")));
    sort_control->set_option_text(
        QStringLiteral("name"), t(QStringLiteral("sort_name"), QStringLiteral("Name")));
    sort_control->set_option_text(
        QStringLiteral("original"), t(QStringLiteral("sort_original"), QStringLiteral("Original")));
    view_control->set_option_text(
        QStringLiteral("cards"), t(QStringLiteral("view_cards"), QStringLiteral("Cards")));
    view_control->set_option_text(
        QStringLiteral("list"), t(QStringLiteral("view_list"), QStringLiteral("List")));
    snv_range_control->set_option_text(
        QStringLiteral("full"), t(QStringLiteral("snv_full_range"), QStringLiteral("Full range")));
    snv_range_control->set_option_text(QStringLiteral("first_overtone"),
        t(QStringLiteral("snv_first_overtone"), QStringLiteral("1st overtone 1300–1600")));
    snv_range_control->set_option_text(QStringLiteral("combination"),
        t(QStringLiteral("snv_combination"), QStringLiteral("Combination 1100–1300")));
    preprocessing_label->setText(t(QStringLiteral("snv_range"), QStringLiteral("SNV range")));
    standardization_label->setText(t(QStringLiteral("standardization_note"),
        QStringLiteral("Then standardize each wavelength across every scan in the file: "
                       "(value − mean) / SD")));
    snv_callout_label->setText(t(QStringLiteral("snv_callout"),
        QStringLiteral("SNV is applied to each selected scan, then every scan in the file is "
                       "standardized before repeat averaging.")));
    // The counter is a translated sentence with numbers in it, so it is composed afresh from the
    // check marks instead of being set from a fixed text.
    update_group_selection_counter();
    generate_button->setText(
        t(QStringLiteral("continue_processing"), QStringLiteral("Continue to row processing")));
    change_file_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
}

} // namespace norvessa
