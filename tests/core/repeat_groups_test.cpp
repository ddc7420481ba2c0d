/*
 * Checks how sample names such as Stone1-5 are split into a group and a repeat number, gathered
 * into groups, and searched for uneven counts, duplicate labels and gaps. A summary is built from
 * a list of names and then asked by group index, both through a copied-out group and directly;
 * where both routes are tested they must agree. Missing numbers travel as inclusive runs from the
 * summary to the formatter. The last test follows the whole path from names to the warning
 * sentences, in English and with other texts and separators.
 */
#include "analysis/repeat_groups.h"
#include "report/repeat_warnings.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace norvessa {
namespace {

using Numbers = std::vector<std::optional<quint64>>;

// Turns group indices into names in the order given, so that expected results can be written as
// readable names.
QStringList group_names(const DemoRepeatSummary &summary, const std::vector<qsizetype> &groups)
{
    QStringList names;
    for (qsizetype group : groups)
        names.append(summary.group_name(group));
    return names;
}

TEST(RepeatGroups, SplitsNamesByTheRepeatSuffixRule)
{
    struct Case
    {
        QString name;
        QString group; // group part when split, the whole name otherwise
        std::optional<quint64> number; // no value: no suffix (or too long a digit run)
        bool split;
    };
    // The last hyphen or underscore splits, if decimal digits follow it to the end and something
    // stands before it: A_1_2 gives A_1 and 2. An en dash, a dot or a space does not split. What
    // limits the number is its value, not its length: 27 digits with leading zeros still read as
    // 1, while one more than the largest 64-bit number splits the name but yields no number.
    const Case cases[] = {
        { "Stone1-5", "Stone1", 5, true },
        { "A-007", "A", 7, true },
        { "A_1_2", "A_1", 2, true },
        { "Stone1", "Stone1", {}, false },
        { "Stone1.2", "Stone1.2", {}, false },
        { "Stone1 2", "Stone1 2", {}, false },
        { QString::fromUtf8("Stone1\u20132"), QString::fromUtf8("Stone1\u20132"), {}, false },
        { "-1", "-1", {}, false },
        { "_", "_", {}, false },
        { "A-", "A-", {}, false },
        { "Line\nbreak-1", "Line\nbreak-1", {}, false },
        { "Stone 1 _2", "Stone 1 ", 2, true },
        // Full-width digits, Arabic-Indic digits and a digit outside the BMP (U+1D7D9 = 1).
        { QString::fromUtf8("A-\uFF11\uFF12"), "A", 12, true },
        { QString::fromUtf8("B_\u0663"), "B", 3, true },
        { QString::fromUtf8("C-\U0001D7D9\U0001D7D8"), "C", 10, true },
        // Superscript two is a digit but not a decimal digit.
        { QString::fromUtf8("D-\u00B2"), QString::fromUtf8("D-\u00B2"), {}, false },
        { "Max-18446744073709551615", "Max", 18446744073709551615ull, true },
        { "Lot-000000000000000000000000001", "Lot", 1, true },
        { "Big-18446744073709551616", "Big", {}, true },
    };
    for (const Case &c : cases) {
        const auto suffix = split_repeat_suffix(c.name);
        ASSERT_EQ(suffix.has_value(), c.split) << c.name.toStdString();
        if (suffix) {
            EXPECT_EQ(suffix->group_part, c.group);
            // For Big this compares two empty optionals: the suffix was found, but its number does
            // not fit.
            EXPECT_EQ(suffix->number, c.number) << c.name.toStdString();
        }
    }
}

TEST(RepeatGroups, GroupsInFirstAppearanceOrderWithExpectedCount)
{
    struct Case
    {
        QStringList names;
        QStringList groups;
        // No value when there are no scans. In each other case it equals the size of the largest
        // group, so with A at two scans and B at three, 3 is expected and A is inconsistent.
        std::optional<int> expected;
        QStringList inconsistent;
    };
    const Case cases[] = {
        { {}, {}, {}, {} },
        { { "X-1", "X-2", "X-3" }, { "X" }, 3, {} },
        { { "Stone1-1", "Stone1-2", "Stone1-3", "Stone2-1", "Stone2-2", "Stone2-3", "Leaf-1",
              "Leaf-2" },
            { "Stone1", "Stone2", "Leaf" }, 3, { "Leaf" } },
        { { "A-1", "A-2", "B-1", "B-2", "B-3" }, { "A", "B" }, 3, { "A" } },
        { { "B-1", "A-1", "B-2" }, { "B", "A" }, 2, { "A" } },
        { { "Sample1", "Sample" }, { "Sample1", "Sample" }, 1, {} },
    };
    for (const Case &c : cases) {
        const DemoRepeatSummary summary = summarize_demo_repeats(c.names);
        EXPECT_EQ(summary.group_names(), c.groups);
        EXPECT_EQ(summary.expected_repeat_count(), c.expected);
        EXPECT_EQ(group_names(summary, summary.inconsistent_groups()), c.inconsistent);
        EXPECT_EQ(summary.has_inconsistent_repeats(), !c.inconsistent.isEmpty());
        EXPECT_EQ(summary.scan_count(), c.names.size());
        // A group's index is its position in group_names, and find_group must lead from the name
        // back to that index.
        for (qsizetype g = 0; g < summary.group_count(); ++g) {
            EXPECT_EQ(summary.find_group(c.groups[g]), g);
            EXPECT_EQ(summary.is_inconsistent(g), c.inconsistent.contains(c.groups[g]));
        }
        EXPECT_EQ(summary.find_group("Nowhere"), -1);
    }
}

TEST(RepeatGroups, KeepsRowsTrimmedNamesAndNumbersPerGroup)
{
    // Spaces are trimmed from whole names and from the group part, so "Stone 1 _2" and "  Stone
    // 1_3" with its tab share the group "Stone 1". The inner space is kept, which makes Stone1
    // another group.
    const DemoRepeatSummary summary = summarize_demo_repeats({ "Stone 1 _2", "  Stone 1_3\t",
        "Stone1", "Stone1-2", "Water", "Water", "B-1", "A-1", "B-2", QString::fromUtf8("\u3000") });
    ASSERT_EQ(summary.group_names(),
        QStringList({ "Stone 1", "Stone1", "Water", "B", "A", "Sample" }));
    const DemoSampleGroup stone = summary.group(0);
    EXPECT_EQ(stone.sample_names, QStringList({ "Stone 1 _2", "Stone 1_3" }));
    EXPECT_EQ(stone.row_indices, std::vector<qsizetype>({ 0, 1 }));
    EXPECT_EQ(stone.repeat_numbers, Numbers({ 2, 3 }));
    // A bare name joins the group of the same name with a suffix; its scan has no number.
    EXPECT_EQ(summary.group(1).repeat_numbers, Numbers({ std::nullopt, 2 }));
    const DemoSampleGroup water = summary.group(2);
    EXPECT_EQ(water.repeat_count(), 2);
    EXPECT_EQ(water.repeat_numbers, Numbers({ std::nullopt, std::nullopt }));
    // Two scans of the same bare name are no duplicate, since neither has a label to repeat.
    EXPECT_FALSE(water.has_repeat_label_issue());
    // Rows 6 and 8 belong to B although A stands between them: a group's scans need not be
    // neighbours.
    EXPECT_EQ(summary.group(3).row_indices, std::vector<qsizetype>({ 6, 8 }));
    // The span is copied into a vector because std::span has no equality operator.
    const std::span<const qsizetype> b_rows = summary.group_rows(3);
    EXPECT_EQ(std::vector<qsizetype>(b_rows.begin(), b_rows.end()), std::vector<qsizetype>({ 6, 8 }));
    EXPECT_EQ(summary.repeat_count(3), 2);
    // A blank name (here an ideographic space) becomes Sample_<row position>.
    EXPECT_EQ(summary.group(5).sample_names, QStringList({ "Sample_10" }));
    // The made-up name is split like any other. The blank is at index 9 and positions count from
    // 1, so its number is 10.
    EXPECT_EQ(summary.group(5).repeat_numbers, Numbers({ 10 }));
}

TEST(RepeatGroups, BlankNamesJoinTheSampleGroup)
{
    const DemoRepeatSummary summary = summarize_demo_repeats({ "Sample-1", "", "X", "Y", " " });
    const qsizetype found = summary.find_group("Sample");
    // find_group gives -1 for an unknown name, so the test must stop here before that could be
    // used as an index.
    ASSERT_GE(found, 0);
    const DemoSampleGroup sample = summary.group(found);
    // The blanks at indices 1 and 4 become Sample_2 and Sample_5 and join the real Sample-1. That
    // leaves 3 and 4 missing.
    EXPECT_EQ(sample.sample_names, QStringList({ "Sample-1", "Sample_2", "Sample_5" }));
    EXPECT_EQ(sample.repeat_numbers, Numbers({ 1, 2, 5 }));
    EXPECT_EQ(sample.missing_repeat_numbers(), std::vector<RepeatRange>({ { 3, 4 } }));
    EXPECT_EQ(summary.missing_repeat_numbers(found), std::vector<RepeatRange>({ { 3, 4 } }));
}

TEST(RepeatGroups, FindsDuplicateAndMissingLabels)
{
    struct Case
    {
        QStringList names;
        // Each duplicated number appears once, in ascending order, however often it is repeated.
        QList<quint64> duplicates;
        // Inclusive runs: { 3, 4 } means that 3 and 4 are both missing, and { 2, 2 } is a single
        // number.
        std::vector<RepeatRange> missing;
        bool issue;
    };
    // Gaps count only between the smallest and largest label, so C-3, C-4 lacks nothing. In the G
    // case the labels 4, 4, 4, 1, 1, 9 give duplicates 1 and 4 and the gaps 2 to 3 and 5 to 8; the
    // bare G adds no label.
    const Case cases[] = {
        { { "A-01", "A-1" }, { 1 }, {}, true },
        { { "B-1", "B-2", "B-5" }, {}, { { 3, 4 } }, true },
        { { "C-3", "C-4" }, {}, {}, false },
        { { "C-2", "C-3", "C-4" }, {}, {}, false },
        { { "D-7" }, {}, {}, false },
        { { "E-1", "E-1", "E-3" }, { 1 }, { { 2, 2 } }, true },
        { { "F-1", "F-2", "F-2" }, { 2 }, {}, true },
        { { "G-4", "G-4", "G-4", "G-1", "G-1", "G-9", "G" }, { 1, 4 }, { { 2, 3 }, { 5, 8 } },
            true },
        { { "H", "H-3", "H" }, {}, {}, false },
        // Far-apart labels stay one run, not twenty million numbers.
        { { "Lot_1", "Lot_20240315" }, {}, { { 2, 20240314 } }, true },
    };
    for (const Case &c : cases) {
        const DemoRepeatSummary summary = summarize_demo_repeats(c.names);
        ASSERT_EQ(summary.group_count(), 1) << c.names.join(' ').toStdString();
        const DemoSampleGroup group = summary.group(0);
        EXPECT_EQ(group.duplicate_repeat_numbers(), c.duplicates)
            << c.names.join(' ').toStdString();
        EXPECT_EQ(group.missing_repeat_numbers(), c.missing) << c.names.join(' ').toStdString();
        EXPECT_EQ(group.has_repeat_label_issue(), c.issue) << c.names.join(' ').toStdString();
        EXPECT_EQ(summary.has_repeat_label_issues(), c.issue);
        EXPECT_EQ(summary.repeat_label_issue_groups().size(), c.issue ? 1u : 0u);
        // The summary reads the same labels again from the input's names.
        EXPECT_EQ(summary.duplicate_repeat_numbers(0), c.duplicates);
        EXPECT_EQ(summary.missing_repeat_numbers(0), c.missing);
        EXPECT_EQ(summary.has_repeat_label_issue(0), c.issue);
    }
}

TEST(RepeatGroups, FormatsRepeatNumbersReadably)
{
    struct Case
    {
        std::vector<RepeatRange> runs;
        const char *text;
    };
    // Short runs are spelled out and long ones shortened with an en dash: 5 to 7 becomes "5, 6,
    // 7", but 5 to 30 becomes "5–30". A run of millions is thus never written out.
    const Case cases[] = {
        { { { 3, 4 } }, "3, 4" },
        { { { 2, 2 }, { 5, 7 } }, "2, 5, 6, 7" },
        { { { 2, 20240314 } }, "2\u201320240314" },
        { { { 2, 3 }, { 5, 30 } }, "2, 3, 5\u201330" },
        { {}, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(format_repeat_numbers(c.runs), QString::fromUtf8(c.text));

    // Forty separate runs: 0 to 5, 10 to 15, 20 to 25 and so on.
    std::vector<RepeatRange> many;
    for (quint64 n = 0; n < 40; ++n)
        many.push_back({ 10 * n, 10 * n + 5 });
    // The limit of 3 counts runs, not numbers, and the ellipsis shows that more were left out.
    EXPECT_EQ(format_repeat_numbers(many, 3),
        QString::fromUtf8("0\u20135, 10\u201315, 20\u201325, \u2026"));
    EXPECT_EQ(format_repeat_numbers(QList<quint64> { 1, 4 }), QStringLiteral("1, 4"));
}

} // namespace
} // namespace norvessa

namespace norvessa {
namespace {

// The warnings' lists and parts take the marks they are given (the window gives "、" in
// Japanese); the English marks by default, as --list-groups prints them.
TEST(RepeatWarnings, ListsAndPartsTakeTheMarksTheyAreGiven)
{
    // Each group has four scans, so no uneven count adds a second warning. Gamma has complete
    // labels and must not be mentioned.
    const DemoRepeatSummary summary
        = summarize_demo_repeats({ "Alpha-1", "Alpha-1", "Alpha-3", "Alpha-4", "Beta-1", "Beta-4",
            "Beta-5", "Beta-6", "Gamma-1", "Gamma-2", "Gamma-3", "Gamma-4" });
    // Joining with a bar would make an unexpected second warning show up in the comparison. The
    // semicolon parts the duplicate from the missing numbers of one group; the comma parts both
    // numbers and groups.
    EXPECT_EQ(repeat_warnings(summary).join(u'|'),
        QStringLiteral("Repeat-label warning: Alpha: duplicate 1; missing 2, Beta: missing 2, 3."));
    // Fields that are not set keep their English defaults. The words in braces are places where
    // the numbers or the details are filled in.
    RepeatWarningTexts japanese;
    japanese.duplicate = QStringLiteral("重複 {numbers}");
    japanese.missing = QStringLiteral("欠番 {numbers}");
    japanese.label_warning = QStringLiteral("繰り返し番号の警告: {details}。");
    japanese.list_separator = QStringLiteral("、");
    japanese.part_separator = QStringLiteral("、");
    // The list separator must appear between numbers and between groups, and the part separator
    // between duplicate and missing; a comma or semicolon left in the result would show that one
    // was not passed on.
    EXPECT_EQ(repeat_warnings(summary, japanese).join(u'|'),
        QStringLiteral("繰り返し番号の警告: Alpha: 重複 1、欠番 2、Beta: 欠番 2、3。"));
}

} // namespace
} // namespace norvessa
