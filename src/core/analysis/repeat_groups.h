#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace norvessa {

// An inclusive run of repeat numbers, first <= last. Gaps between labels are kept as runs so
// that labels far apart (Lot_1 beside Lot_20240315) stay cheap to hold and to show.
struct RepeatRange
{
    quint64 first = 0;
    quint64 last = 0;
    quint64 size() const { return last - first + 1; }
    bool operator==(const RepeatRange &) const = default;
};

// One group copied out of a summary, for a caller that looks at a few: its name, its rows of
// the input in input order, their (trimmed) sample names and repeat numbers.
struct DemoSampleGroup
{
    QString name;
    QStringList sample_names;
    std::vector<qsizetype> row_indices;
    // No value where the name carries no repeat number, or where its digit run does not fit
    // in 64 bits (such a row still belongs to the group its name names).
    std::vector<std::optional<quint64>> repeat_numbers;

    int repeat_count() const { return static_cast<int>(sample_names.size()); }
    // The explicit repeat numbers that occur more than once, each once, ascending.
    QList<quint64> duplicate_repeat_numbers() const;
    // The numbers between the lowest and the highest explicit label that no row carries,
    // as ascending, disjoint runs; empty with fewer than two distinct labels.
    std::vector<RepeatRange> missing_repeat_numbers() const;
    // How many numbers the runs of missing_repeat_numbers() hold together (saturating).
    quint64 missing_repeat_count() const;
    bool has_repeat_label_issue() const;
};

// The repeat-count evidence of one input: its groups in the order their names first occur.
// A file can hold a million one-scan groups, so nothing is kept per group but its name (shared
// with the input's own string where the two are the same), where its rows start, and a slot of
// the name index; the rows of all groups lie in one array. Sample names and repeat numbers are
// read again from the input's names when a caller asks for a group's.
class DemoRepeatSummary
{
public:
    qsizetype group_count() const { return group_names_.size(); }
    bool empty() const { return group_names_.isEmpty(); }
    // Every group's name, in group order.
    const QStringList &group_names() const { return group_names_; }
    const QString &group_name(qsizetype group) const { return group_names_.at(group); }
    int repeat_count(qsizetype group) const
    {
        return int(offsets_[size_t(group) + 1] - offsets_[size_t(group)]);
    }
    // The group's rows of the input, ascending.
    std::span<const qsizetype> group_rows(qsizetype group) const
    {
        return { rows_.data() + offsets_[size_t(group)], size_t(repeat_count(group)) };
    }
    // The group of that name, or -1.
    qsizetype find_group(const QString &name) const;
    DemoSampleGroup group(qsizetype group) const;

    QList<quint64> duplicate_repeat_numbers(qsizetype group) const;
    std::vector<RepeatRange> missing_repeat_numbers(qsizetype group) const;
    bool has_repeat_label_issue(qsizetype group) const;

    int scan_count() const { return int(rows_.size()); }
    // The repeat count most groups share (the largest on a tie); none without groups.
    std::optional<int> expected_repeat_count() const { return expected_repeat_count_; }
    // The groups whose repeat count is not the expected one, ascending.
    const std::vector<qsizetype> &inconsistent_groups() const { return inconsistent_groups_; }
    bool is_inconsistent(qsizetype group) const
    {
        return expected_repeat_count_ && repeat_count(group) != *expected_repeat_count_;
    }
    bool has_inconsistent_repeats() const { return !inconsistent_groups_.empty(); }
    // The groups with duplicate or missing repeat numbers, ascending.
    const std::vector<qsizetype> &repeat_label_issue_groups() const { return label_issue_groups_; }
    bool has_repeat_label_issues() const { return !label_issue_groups_.empty(); }

private:
    friend DemoRepeatSummary summarize_demo_repeats(const QStringList &names);
    void index_group(quint32 group);
    std::vector<quint64> sorted_labels(qsizetype group) const;

    QStringList input_names_; // the input's list, shared, not copied
    QStringList group_names_;
    std::vector<qsizetype> offsets_ { 0 }; // group g's rows: rows_[offsets_[g], offsets_[g + 1])
    std::vector<qsizetype> rows_;
    std::vector<quint32> slots_; // open addressing over group_names_: group + 1, or 0
    std::optional<int> expected_repeat_count_;
    std::vector<qsizetype> inconsistent_groups_;
    std::vector<qsizetype> label_issue_groups_;
};

struct RepeatSuffix
{
    QString group_part; // untrimmed text before the separator
    std::optional<quint64> number; // no value when the digit run overflows 64 bits
};

// The repeat-suffix rule: a non-empty group part, "_" or "-", then Unicode decimal digits to
// the end of the name; no suffix when the name holds a line feed.
std::optional<RepeatSuffix> split_repeat_suffix(const QString &name);

DemoRepeatSummary summarize_demo_repeats(const QStringList &names);

// Repeat numbers for a warning text, joined by ", ". Runs of three or more numbers are written
// "3–5" once the list would be long, and at most `max_items` items are written, then "…".
QString format_repeat_numbers(const std::vector<RepeatRange> &runs, int max_items = 12,
    const QString &separator = QStringLiteral(", "));
QString format_repeat_numbers(const QList<quint64> &numbers, int max_items = 12,
    const QString &separator = QStringLiteral(", "));

} // namespace norvessa
