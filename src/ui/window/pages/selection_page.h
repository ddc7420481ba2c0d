#pragma once

#include "widgets/check_gestures.h"
#include "widgets/group_list_model.h"
#include "window/pages/page.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace norvessa {

class DemoRepeatSummary;
class GroupSelectionList;
class SegmentedControl;

// The group selection page: the opened input's groups, sorted and viewed as asked, the SNV range
// and Continue.
class SelectionPage : public Page
{
    Q_OBJECT

public:
    // The entries' repeat count, beside their name in Qt::UserRole.
    static constexpr int COUNT_ROLE = GroupListModel::COUNT_ROLE;

    // The page's widgets, by what they are; tests and benchmarks reach them here.
    struct Widgets
    {
        QLabel *loaded_heading = nullptr;
        QLabel *loaded_source_label = nullptr;
        QLabel *select_intro_label = nullptr;
        QLabel *ignored_files_label = nullptr; // a folder's files left out of its series
        QLabel *repeat_warning_label = nullptr;
        QLabel *sort_label = nullptr;
        SegmentedControl *sort_control = nullptr;
        QLabel *group_selection_counter = nullptr;
        SegmentedControl *view_control = nullptr;
        GroupSelectionList *group_selection_list = nullptr;
        QLabel *preprocessing_label = nullptr;
        SegmentedControl *snv_range_control = nullptr;
        QLabel *standardization_label = nullptr;
        QLabel *snv_callout_label = nullptr;
        QLabel *preparation_failure_label = nullptr;
        QPushButton *change_file_button = nullptr; // "Back"
        QPushButton *generate_button = nullptr; // "Continue to row processing"
        QPushButton *select_all_button = nullptr;
        QPushButton *clear_selection_button = nullptr;
    };

    explicit SelectionPage(PageHost &host, QWidget *parent = nullptr);

    void retranslate() override;
    // The entries' grid grows with the text.
    void restyle(ThemeName theme, int font_scale) override;

    // The groups of the opened input; a group keeps its check where one of its name had it.
    void show_groups(const DemoRepeatSummary &summary);
    // The input's name, the introduction, the repeat warnings (composed in the window's
    // language) and a note on the files a folder left out (none when empty), composed by the
    // window.
    void show_input(const QString &source, const QString &introduction, const QString &warnings,
        const QString &note = QString());
    // A Continue that failed: the message stays, in the current language, until cleared.
    void show_preparation_failure(const QString &message);
    void clear_preparation_failure();
    // The counter, and Continue enabled when the input can be prepared and a group is checked.
    void refresh_actions(bool input_ready);

    // The checked groups, in the list's order.
    QStringList checked_groups() const;
    const Widgets &test_view() const { return ui_; }

Q_SIGNALS:
    // The user checked or cleared groups (once for a whole gesture or button).
    void groups_checked_changed();
    void continue_requested(const QStringList &groups, const QString &snv_range);
    void back_requested();

private:
    // Orders the list as the sort control says; the check marks stay with their groups.
    void apply_sort();
    void update_counter();
    void apply_view_mode(const QString &mode);
    void apply_entry_sizes(bool cards);
    void set_all_checks(bool checked);

    Widgets ui_;
    std::optional<QString> preparation_failure_;
    ClickToggle pending_toggle_;
    int font_scale_ = 100;
};

} // namespace norvessa
