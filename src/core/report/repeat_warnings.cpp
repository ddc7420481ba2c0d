/*
 * Turns a summary of repeats into at most two sentences by filling the placeholders of the given
 * texts. The count warning and the label warning are built independently, each from its own list
 * of groups, and an empty list is returned when the summary reports neither problem.
 */
#include "report/repeat_warnings.h"

namespace norvessa {

namespace {

// Groups past this number are left out of the sentence without a note.
constexpr size_t MAX_GROUPS_NAMED = 12;

// Takes the field name without braces and replaces each occurrence; the text is a copy, so the
// caller's template stays reusable.
QString filled(QString text, const QString &field, const QString &value)
{
    return text.replace(u'{' + field + u'}', value);
}

} // namespace

QStringList repeat_warnings(const DemoRepeatSummary &summary, const RepeatWarningTexts &texts)
{
    QStringList warnings;
    if (summary.has_inconsistent_repeats()) {
        QStringList details;
        const std::vector<qsizetype> &groups = summary.inconsistent_groups();
        for (size_t i = 0; i < groups.size() && i < MAX_GROUPS_NAMED; ++i)
            details << QStringLiteral("%1 (%2)")
                           .arg(summary.group_name(groups[i]))
                           .arg(summary.repeat_count(groups[i]));
        // The number goes in before the details, so a group name that happens to contain
        // "{expected}" is not itself filled in.
        QString text = filled(texts.count_warning, QStringLiteral("expected"),
                              QString::number(summary.expected_repeat_count().value_or(0)));
        warnings << filled(text, QStringLiteral("details"), details.join(texts.list_separator));
    }
    if (summary.has_repeat_label_issues()) {
        const std::vector<qsizetype> &issues = summary.repeat_label_issue_groups();
        QStringList details;
        for (size_t i = 0; i < issues.size() && i < MAX_GROUPS_NAMED; ++i) {
            const qsizetype group = issues[i];
            // Only the parts that apply are added, so part_separator appears just when a group has
            // both duplicate and missing numbers.
            QStringList parts;
            const QList<quint64> duplicates = summary.duplicate_repeat_numbers(group);
            if (!duplicates.isEmpty())
                parts << filled(texts.duplicate, QStringLiteral("numbers"),
                                format_repeat_numbers(duplicates, 12, texts.list_separator));
            const std::vector<RepeatRange> missing = summary.missing_repeat_numbers(group);
            if (!missing.empty())
                parts << filled(texts.missing, QStringLiteral("numbers"),
                                format_repeat_numbers(missing, 12, texts.list_separator));
            details << summary.group_name(group) + QStringLiteral(": ") + parts.join(texts.part_separator);
        }
        warnings << filled(texts.label_warning, QStringLiteral("details"),
                           details.join(texts.list_separator));
    }
    return warnings;
}

} // namespace norvessa
