// The group selection page: groups, sorting and views, the SNV range and Continue.
#include "window/pages/selection_page.h"

#include "app/display_ratio.h"
#include "widgets/flow_layout.h"
#include "widgets/group_list_model.h"
#include "widgets/group_name_order.h"
#include "widgets/group_selection_list.h"
#include "widgets/segmented_control.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace norvessa {

namespace {

// Builds the page where an input's groups are sorted, shown as cards or a list, checked, and sent
// on with an SNV range. The model inside the selection list holds the groups and their checks, and
// the page reads names and counts from it instead of keeping a second copy. User actions either
// change the order, view or checks here or leave as signals for the owner. The owner hands data in
// through show_groups and show_input, and calls refresh_actions to bring the counter and Continue
// up to date. Label and button texts come from retranslate or the owner, not from the constructor.
constexpr QSize CARDS_GRID(178, 58);
constexpr QSize LIST_GRID(220, 34);
// A card entry fills its whole grid cell, while a list entry of 210 by 30 leaves 10 by 4 of its
// 220 by 34 cell free as a gap. An entry must not outgrow its grid cell, so change the two sizes
// of a view together.
constexpr QSize CARDS_ENTRY(178, 58);
constexpr QSize LIST_ENTRY(210, 30);

// The entries' grid and size at a text scale: as given up to 100 %, then growing with the text
// (whole pixels, truncated, as the rail does), so that a larger text still fits its entry; and
// at the display ratio, as every fixed size of the window.
QSize scaled_entry(QSize size, int font_scale)
{
    // A scale below 100 is raised to 100, so small text never shrinks the entries. At 125 a card
    // of 178 by 58 becomes 222 by 72 (222.5 and 72.5 truncated) before display_px is applied; at
    // 80 it stays 178 by 58.
    const int percent = std::max(100, font_scale);
    return QSize(
        display_px(size.width() * percent / 100), display_px(size.height() * percent / 100));
}

} // namespace

SelectionPage::SelectionPage(PageHost &host, QWidget *parent)
    : Page(host, parent)
{
    QWidget *page = this;
    const HeadingRow top = lay_out_with_heading(QStringLiteral("input"));
    QVBoxLayout *layout = top.column;
    ui_.loaded_heading = top.heading;
    // The info button is not kept in ui_; it is held here only to be the first stop of the tab
    // order below.
    QToolButton *info = top.info;

    ui_.loaded_source_label = page_label(QStringLiteral("demoSubheading"), page);
    ui_.loaded_source_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui_.loaded_source_label);
    ui_.select_intro_label = page_label(QStringLiteral("demoMuted"), page, true);
    layout->addWidget(ui_.select_intro_label);
    // Hidden until show_input brings a note, so that an absent note takes no room in the column.
    ui_.ignored_files_label = page_label(QStringLiteral("demoMuted"), page, true);
    ui_.ignored_files_label->hide();
    layout->addWidget(ui_.ignored_files_label);

    layout->addSpacing(8);
    // The spacing before and after this label belongs to the column, so it remains while the label
    // is hidden.
    ui_.repeat_warning_label = page_label(QStringLiteral("demoWarning"), page, true);
    ui_.repeat_warning_label->hide();
    layout->addWidget(ui_.repeat_warning_label);
    layout->addSpacing(18);

    // The rows below wrap their groups onto a second line when large text leaves no room for
    // them side by side.
    auto *controls = new FlowLayout;
    controls->setSpacing(12);
    layout->addLayout(controls);
    ui_.sort_label = page_label(QStringLiteral("demoMuted"), page);
    ui_.sort_control
        = new SegmentedControl({ { QStringLiteral("name"), QStringLiteral("Name") },
                                   { QStringLiteral("original"), QStringLiteral("Original") } },
            page);
    ui_.group_selection_counter = page_label(QStringLiteral("demoCounter"), page);
    ui_.view_control
        = new SegmentedControl({ { QStringLiteral("cards"), QStringLiteral("Cards") },
                                   { QStringLiteral("list"), QStringLiteral("List") } },
            page);
    // A screen reader names each choice's group by the label before it.
    ui_.sort_label->setBuddy(ui_.sort_control);
    controls->add_group({ ui_.sort_label, ui_.sort_control }, 12);
    controls->add_stretch();
    controls->add_group({ ui_.group_selection_counter, divider(), ui_.view_control }, 12);

    layout->addSpacing(12);
    ui_.group_selection_list = new GroupSelectionList(page);
    // The list is the one item of the column with a stretch factor, so it takes the spare height
    // of a tall window; the minimum keeps some entries in sight in a short one.
    ui_.group_selection_list->setMinimumHeight(160);
    layout->addWidget(ui_.group_selection_list, 1);

    layout->addSpacing(14);
    auto *snv_row = new FlowLayout;
    snv_row->setSpacing(10);
    layout->addLayout(snv_row);
    ui_.preprocessing_label = page_label(QStringLiteral("demoMuted"), page);
    // The first string of each pair is the value that continue_requested carries, the second is
    // only its text. Retranslating the texts therefore leaves the chosen range as it was.
    ui_.snv_range_control = new SegmentedControl(
        { { QStringLiteral("full"), QStringLiteral("Full range") },
            { QStringLiteral("first_overtone"), QStringLiteral("1st overtone 1300–1600") },
            { QStringLiteral("combination"), QStringLiteral("Combination 1100–1300") } },
        page);
    ui_.preprocessing_label->setBuddy(ui_.snv_range_control);
    snv_row->addWidget(ui_.preprocessing_label);
    snv_row->addWidget(ui_.snv_range_control);

    ui_.standardization_label = page_label(QStringLiteral("demoMuted"), page, true);
    layout->addWidget(ui_.standardization_label);
    layout->addSpacing(8);
    auto *callout = new QFrame(page);
    callout->setObjectName(QStringLiteral("demoCalloutCard"));
    auto *callout_layout = new QHBoxLayout(callout);
    callout_layout->setContentsMargins(14, 11, 14, 11);
    callout_layout->setSpacing(10);
    auto *flask = new QLabel(callout);
    // Here host is the constructor's parameter, which hides the host() accessor that the other
    // methods use.
    host.register_themed_icon(flask, QStringLiteral("flask"), 16);
    ui_.snv_callout_label = page_label(QStringLiteral("demoMuted"), callout, true);
    callout_layout->addWidget(flask);
    callout_layout->addWidget(ui_.snv_callout_label, 1);
    layout->addWidget(callout);

    // Stands directly above the buttons, and shows only between show_preparation_failure and
    // clear_preparation_failure.
    ui_.preparation_failure_label = page_label(QStringLiteral("demoWarning"), page, true);
    ui_.preparation_failure_label->hide();
    layout->addWidget(ui_.preparation_failure_label);

    layout->addSpacing(18);
    auto *actions = new FlowLayout;
    actions->setSpacing(12);
    layout->addLayout(actions);
    ui_.change_file_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    ui_.generate_button = page_button(QStringLiteral("demoPrimaryButton"), page);
    ui_.select_all_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    ui_.clear_selection_button = page_button(QStringLiteral("demoSecondaryButton"), page);
    actions->add_group({ ui_.change_file_button, ui_.generate_button }, 12);
    actions->add_stretch();
    actions->add_group({ ui_.select_all_button, ui_.clear_selection_button }, 12);

    // The starting choices are set before the connections below exist, so none of this page's
    // handlers run for them. That is why the view mode is applied by a direct call, which also
    // gives the list its first entry sizes.
    ui_.sort_control->set_current(QStringLiteral("original"), false);
    apply_view_mode(ui_.view_control->current());
    ui_.snv_range_control->set_current(QStringLiteral("first_overtone"), false);

    GroupSelectionList *list = ui_.group_selection_list;
    connect(ui_.sort_control, &SegmentedControl::changed, this, [this] { apply_sort(); });
    connect(ui_.view_control, &SegmentedControl::changed, this,
        [this](const QString &mode) { apply_view_mode(mode); });
    connect(ui_.change_file_button, &QPushButton::clicked, this, &SelectionPage::back_requested);
    // The checks and the range are read at the moment of the click, so the signal carries what the
    // page shows then and not a state stored earlier.
    connect(ui_.generate_button, &QPushButton::clicked, this,
        [this] { Q_EMIT continue_requested(checked_groups(), ui_.snv_range_control->current()); });
    connect(ui_.select_all_button, &QPushButton::clicked, this, [this] { set_all_checks(true); });
    connect(
        ui_.clear_selection_button, &QPushButton::clicked, this, [this] { set_all_checks(false); });
    // The list's signal is passed on as the page's own; set_all_checks relies on this link when it
    // silences the list.
    connect(
        list, &GroupSelectionList::checks_changed, this, &SelectionPage::groups_checked_changed);
    // Qt sends pressed when the button goes down and clicked when it is released on the same
    // entry. Both go to one pending_toggle_, which can so judge the click by what the press found.
    connect(list, &QAbstractItemView::pressed, this,
        [this](const QModelIndex &entry) { pending_toggle_.press(entry); });
    connect(list, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &entry) { pending_toggle_.click(entry); });

    // Tab walks the page as it reads, top to bottom and left to right.
    std::vector<QWidget *> order { info };
    for (SegmentedControl *control : { ui_.sort_control, ui_.view_control }) {
        for (const QString &value : control->values())
            order.push_back(control->button(value));
    }
    order.push_back(list);
    for (const QString &value : ui_.snv_range_control->values())
        order.push_back(ui_.snv_range_control->button(value));
    for (QWidget *button : { ui_.change_file_button, ui_.generate_button, ui_.select_all_button,
             ui_.clear_selection_button })
        order.push_back(button);
    // Each call links one widget to the one before it, so the loop starts at the second. A widget
    // added to the page needs its place in this vector, or Tab will not reach it in reading order.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void SelectionPage::apply_view_mode(const QString &mode)
{
    // Any value other than "cards" means the list. The sizes are applied along with the mode
    // because each view has its own grid and entry size.
    const bool cards = mode == u"cards";
    ui_.group_selection_list->set_cards(cards);
    apply_entry_sizes(cards);
}

void SelectionPage::restyle(ThemeName, int font_scale)
{
    // The theme plays no part in the sizes, so a change of theme alone ends here. The scale starts
    // at 100, for which the constructor has already set the sizes.
    if (font_scale == font_scale_)
        return;
    // Stored before the view mode is applied again, since apply_entry_sizes reads the scale from
    // this member.
    font_scale_ = font_scale;
    apply_view_mode(ui_.view_control->current());
}

void SelectionPage::apply_entry_sizes(bool cards)
{
    ui_.group_selection_list->set_entry_sizes(
        scaled_entry(cards ? CARDS_GRID : LIST_GRID, font_scale_),
        scaled_entry(cards ? CARDS_ENTRY : LIST_ENTRY, font_scale_));
}

void SelectionPage::show_groups(const DemoRepeatSummary &summary)
{
    GroupSelectionList *list = ui_.group_selection_list;
    // The model must hold the new groups before apply_sort, which works out the order from their
    // names and the counter from their checks.
    list->groups()->show_summary(summary);
    apply_sort();
    // A new input's groups start at the top, as at a fresh start; the list keeps its scroll
    // offset through a clear otherwise.
    list->verticalScrollBar()->setValue(0);
    list->horizontalScrollBar()->setValue(0);
}

void SelectionPage::apply_sort()
{
    GroupListModel *groups = ui_.group_selection_list->groups();
    // Sorting by name hands over an order computed from the model's present names, so it has to be
    // computed again for each new set of groups. The original order is asked for with an empty
    // vector, with no permutation to compute.
    groups->set_order(ui_.sort_control->current() == u"name" ? name_order(groups->names())
                                                             : std::vector<std::uint32_t>());
    // Reordering moves entries under the pointer, so a press noted before it must not be completed
    // by a click after it.
    pending_toggle_.reset();
    update_counter();
}

void SelectionPage::update_counter()
{
    const GroupListModel *groups = ui_.group_selection_list->groups();
    // The counts go in by placeholder, so a translation may put them in either order. With 3 of 12
    // groups checked the English text reads "3 of 12 selected".
    ui_.group_selection_counter->setText(
        tf(QStringLiteral("selected_of_total"), QStringLiteral("{selected} of {total} selected"),
            { { QStringLiteral("selected"), QString::number(groups->checked_count()) },
                { QStringLiteral("total"), QString::number(groups->rowCount()) } }));
}

QStringList SelectionPage::checked_groups() const
{
    return ui_.group_selection_list->groups()->checked_names();
}

void SelectionPage::set_all_checks(bool checked)
{
    GroupListModel *groups = ui_.group_selection_list->groups();
    // One refresh for the whole action, whether or not a mark changed.
    const QSignalBlocker blocker(ui_.group_selection_list);
    // The last row is rowCount() - 1: 12 groups give 0 to 11, and an empty list gives 0 to -1,
    // which names no row. The blocker silences the list alone, so the page's own signal on the
    // next line still goes out, exactly once.
    groups->set_range_checked(0, groups->rowCount() - 1, checked);
    Q_EMIT groups_checked_changed();
}

void SelectionPage::refresh_actions(bool input_ready)
{
    // The page does not call this method itself. After groups_checked_changed the owner has to
    // call it, or the counter and the Continue button keep their old state.
    update_counter();
    ui_.generate_button->setEnabled(
        input_ready && ui_.group_selection_list->groups()->checked_count() > 0);
}

void SelectionPage::show_input(const QString &source, const QString &introduction,
    const QString &warnings, const QString &note)
{
    // These texts arrive already composed and retranslate does not touch them, so the owner must
    // hand them in again when the language changes.
    ui_.loaded_source_label->setText(source);
    ui_.select_intro_label->setText(introduction);
    ui_.ignored_files_label->setText(note);
    ui_.ignored_files_label->setVisible(!note.isEmpty());
    ui_.repeat_warning_label->setText(warnings);
    ui_.repeat_warning_label->setVisible(!warnings.isEmpty());
}

void SelectionPage::show_preparation_failure(const QString &message)
{
    // The bare message is kept beside the label's text so that retranslate can compose the detail
    // again in the new language.
    preparation_failure_ = message;
    ui_.preparation_failure_label->setText(host().failure_detail(message));
    ui_.preparation_failure_label->show();
}

void SelectionPage::clear_preparation_failure()
{
    ui_.preparation_failure_label->hide();
    preparation_failure_.reset();
}

void SelectionPage::retranslate()
{
    // Set first, because the list takes its accessible name from this label's text just below.
    ui_.loaded_heading->setText(t(QStringLiteral("select_groups_heading"),
        QStringLiteral("Select sample groups to process")));
    // The heading above it.
    ui_.group_selection_list->setAccessibleName(ui_.loaded_heading->text());
    ui_.select_all_button->setText(t(QStringLiteral("select_all"), QStringLiteral("Select all")));
    ui_.clear_selection_button->setText(
        t(QStringLiteral("clear_selection"), QStringLiteral("Clear selection")));
    ui_.sort_label->setText(t(QStringLiteral("sort_label"), QStringLiteral("Sort")));
    ui_.sort_control->set_option_text(
        QStringLiteral("name"), t(QStringLiteral("sort_name"), QStringLiteral("Name")));
    ui_.sort_control->set_option_text(
        QStringLiteral("original"), t(QStringLiteral("sort_original"), QStringLiteral("Original")));
    // The view control has no label as its buddy, unlike the sort and range controls, so its
    // accessible name is set directly.
    ui_.view_control->setAccessibleName(t(QStringLiteral("view_label"), QStringLiteral("View")));
    ui_.view_control->set_option_text(
        QStringLiteral("cards"), t(QStringLiteral("view_cards"), QStringLiteral("Cards")));
    ui_.view_control->set_option_text(
        QStringLiteral("list"), t(QStringLiteral("view_list"), QStringLiteral("List")));
    ui_.snv_range_control->set_option_text(
        QStringLiteral("full"), t(QStringLiteral("snv_full_range"), QStringLiteral("Full range")));
    ui_.snv_range_control->set_option_text(QStringLiteral("first_overtone"),
        t(QStringLiteral("snv_first_overtone"), QStringLiteral("1st overtone 1300–1600")));
    ui_.snv_range_control->set_option_text(QStringLiteral("combination"),
        t(QStringLiteral("snv_combination"), QStringLiteral("Combination 1100–1300")));
    ui_.preprocessing_label->setText(t(QStringLiteral("snv_range"), QStringLiteral("SNV range")));
    ui_.standardization_label->setText(t(QStringLiteral("standardization_note"),
        QStringLiteral("Then standardize each wavelength across every scan in the file: "
                       "(value − mean) / SD")));
    ui_.snv_callout_label->setText(t(QStringLiteral("snv_callout"),
        QStringLiteral("SNV is applied to each selected scan, then every scan in the file is "
                       "standardized before repeat averaging.")));
    // The counter's sentence is in the old language until it is composed again, although its
    // numbers have not changed.
    update_counter();
    ui_.generate_button->setText(
        t(QStringLiteral("continue_processing"), QStringLiteral("Continue to row processing")));
    ui_.change_file_button->setText(t(QStringLiteral("back"), QStringLiteral("Back")));
    // A failure shown from the last Continue follows the switch; none leaves the label empty.
    ui_.preparation_failure_label->setText(
        preparation_failure_ ? host().failure_detail(*preparation_failure_) : QString());
}

} // namespace norvessa
