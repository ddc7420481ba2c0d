#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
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

// A sample group: the rows of one input that share a group name, in input order.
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

// The repeat-count evidence of one input.
struct DemoRepeatSummary
{
    std::vector<DemoSampleGroup> groups;
    std::optional<int> expected_repeat_count;
    std::vector<DemoSampleGroup> inconsistent_groups;

    int scan_count() const;
    bool has_inconsistent_repeats() const { return !inconsistent_groups.empty(); }
    std::vector<DemoSampleGroup> repeat_label_issue_groups() const;
    bool has_repeat_label_issues() const;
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
