#include "analysis/repeat_groups.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace norvessa {

namespace {

// The code point that ends at position `end` (exclusive) and where it starts.
char32_t code_point_before(const QString &text, qsizetype end, qsizetype *start)
{
    const QChar low = text.at(end - 1);
    if (low.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        *start = end - 2;
        return QChar::surrogateToUcs4(text.at(end - 2), low);
    }
    *start = end - 1;
    return low.unicode();
}

std::vector<quint64> sorted_labels(const DemoSampleGroup &group)
{
    std::vector<quint64> labels;
    labels.reserve(group.repeat_numbers.size());
    for (const auto &number : group.repeat_numbers)
        if (number)
            labels.push_back(*number);
    std::sort(labels.begin(), labels.end());
    return labels;
}

} // namespace

std::optional<RepeatSuffix> split_repeat_suffix(const QString &name)
{
    if (name.contains(QLatin1Char('\n')))
        return std::nullopt;
    // Walk back over the digit run, then read it forwards (no list of digits to allocate for
    // each of many thousand names).
    qsizetype pos = name.size();
    size_t digits = 0;
    while (pos > 0) {
        qsizetype start = 0;
        const char32_t cp = code_point_before(name, pos, &start);
        if (QChar::category(cp) != QChar::Number_DecimalDigit || QChar::digitValue(cp) < 0)
            break;
        ++digits;
        pos = start;
    }
    quint64 value = 0;
    bool overflow = false;
    for (qsizetype i = pos; i < name.size() && !overflow;) {
        char32_t cp = name.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            width = 2;
        }
        const auto digit = quint64(QChar::digitValue(cp));
        if (value > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
        i += width;
    }
    if (digits == 0 || pos < 2)
        return std::nullopt;
    const QChar separator = name.at(pos - 1);
    if (separator != QLatin1Char('_') && separator != QLatin1Char('-'))
        return std::nullopt;
    RepeatSuffix suffix;
    suffix.group_part = name.left(pos - 1);
    if (!overflow)
        suffix.number = value;
    return suffix;
}

QList<quint64> DemoSampleGroup::duplicate_repeat_numbers() const
{
    const std::vector<quint64> labels = sorted_labels(*this);
    QList<quint64> duplicates;
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] == labels[i - 1] && (duplicates.isEmpty() || duplicates.last() != labels[i]))
            duplicates.append(labels[i]);
    return duplicates;
}

std::vector<RepeatRange> DemoSampleGroup::missing_repeat_numbers() const
{
    const std::vector<quint64> labels = sorted_labels(*this);
    std::vector<RepeatRange> runs;
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] - labels[i - 1] > 1)
            runs.push_back({ labels[i - 1] + 1, labels[i] - 1 });
    return runs;
}

quint64 DemoSampleGroup::missing_repeat_count() const
{
    quint64 total = 0;
    for (const RepeatRange &run : missing_repeat_numbers())
        total = run.size() > UINT64_MAX - total ? UINT64_MAX : total + run.size();
    return total;
}

bool DemoSampleGroup::has_repeat_label_issue() const
{
    const std::vector<quint64> labels = sorted_labels(*this);
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] - labels[i - 1] != 1)
            return true;
    return false;
}

int DemoRepeatSummary::scan_count() const
{
    int total = 0;
    for (const DemoSampleGroup &group : groups)
        total += group.repeat_count();
    return total;
}

std::vector<DemoSampleGroup> DemoRepeatSummary::repeat_label_issue_groups() const
{
    std::vector<DemoSampleGroup> result;
    for (const DemoSampleGroup &group : groups)
        if (group.has_repeat_label_issue())
            result.push_back(group);
    return result;
}

bool DemoRepeatSummary::has_repeat_label_issues() const
{
    return std::any_of(groups.begin(), groups.end(),
        [](const DemoSampleGroup &g) { return g.has_repeat_label_issue(); });
}

DemoRepeatSummary summarize_demo_repeats(const QStringList &names)
{
    DemoRepeatSummary summary;
    QHash<QString, size_t> index_of;
    index_of.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names.at(i).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Sample_") + QString::number(i + 1);
        QString group_name = name;
        std::optional<quint64> number;
        if (auto suffix = split_repeat_suffix(name)) {
            group_name = suffix->group_part.trimmed();
            number = suffix->number;
        }
        auto found = index_of.constFind(group_name);
        size_t index;
        if (found == index_of.constEnd()) {
            index = summary.groups.size();
            index_of.insert(group_name, index);
            summary.groups.push_back(DemoSampleGroup { group_name, {}, {}, {} });
        } else {
            index = *found;
        }
        DemoSampleGroup &group = summary.groups[index];
        group.sample_names.append(name);
        group.row_indices.push_back(i);
        group.repeat_numbers.push_back(number);
    }
    if (summary.groups.empty())
        return summary;

    std::map<int, int> groups_per_count;
    for (const DemoSampleGroup &group : summary.groups)
        ++groups_per_count[group.repeat_count()];
    int expected = 0;
    int best = 0;
    // Ascending counts with >=, so the largest count wins a tie.
    for (const auto &[count, groups] : groups_per_count) {
        if (groups >= best) {
            best = groups;
            expected = count;
        }
    }
    summary.expected_repeat_count = expected;
    for (const DemoSampleGroup &group : summary.groups)
        if (group.repeat_count() != expected)
            summary.inconsistent_groups.push_back(group);
    return summary;
}

QString format_repeat_numbers(
    const std::vector<RepeatRange> &runs, int max_items, const QString &separator)
{
    quint64 total = 0;
    for (const RepeatRange &run : runs)
        total = run.size() > UINT64_MAX - total ? UINT64_MAX : total + run.size();
    const bool compact = total > quint64(std::max(max_items, 0));
    QStringList items;
    bool truncated = false;
    auto add = [&](const QString &item) {
        if (items.size() >= max_items) {
            truncated = true;
            return false;
        }
        items.append(item);
        return true;
    };
    for (const RepeatRange &run : runs) {
        if (compact && run.size() >= 3) {
            if (!add(QString::number(run.first) + QChar(0x2013) + QString::number(run.last)))
                break;
            continue;
        }
        bool room = true;
        for (quint64 n = run.first;; ++n) {
            if (!(room = add(QString::number(n))) || n == run.last)
                break;
        }
        if (!room)
            break;
    }
    if (truncated)
        items.append(QString(QChar(0x2026)));
    return items.join(separator);
}

QString format_repeat_numbers(
    const QList<quint64> &numbers, int max_items, const QString &separator)
{
    std::vector<RepeatRange> runs;
    runs.reserve(numbers.size());
    for (quint64 n : numbers)
        runs.push_back({ n, n });
    return format_repeat_numbers(runs, max_items, separator);
}

} // namespace norvessa
