/*
 * Sorts sample names into repeat groups and reports on the repeat numbers they carry. Each name is
 * trimmed and split by split_repeat_suffix into a group part and an optional number;
 * summarize_demo_repeats numbers the groups in order of first occurrence, finding known ones
 * through a hash index, and lays out their rows in one array. From that layout it derives the
 * expected repeat count and the groups that deviate from it or have label problems. Later queries
 * on a group parse its names again with the same helpers, so they agree with the summary. The
 * duplicate, gap and issue checks all work on sorted labels, and format_repeat_numbers turns their
 * results into text.
 */
#include "analysis/repeat_groups.h"

#include <QHashFunctions>

#include <algorithm>
#include <map>
#include <utility>

namespace norvessa {

namespace {

// The code point that ends at position `end` (exclusive) and where it starts.
char32_t code_point_before(const QString &text, qsizetype end, qsizetype *start)
{
    const QChar low = text.at(end - 1);
    // Two units are joined only when a high surrogate stands directly before the low one; a lone
    // surrogate comes back as its own value, which is no decimal digit and so ends the digit run
    // in split_repeat_suffix.
    if (low.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        *start = end - 2;
        return QChar::surrogateToUcs4(text.at(end - 2), low);
    }
    *start = end - 1;
    return low.unicode();
}

// Rows without a number are dropped and duplicates are kept. The ascending order is what lets the
// checks below compare neighbours only.
std::vector<quint64> sorted_labels(const std::vector<std::optional<quint64>> &numbers)
{
    std::vector<quint64> labels;
    labels.reserve(numbers.size());
    for (const auto &number : numbers)
        if (number)
            labels.push_back(*number);
    std::sort(labels.begin(), labels.end());
    return labels;
}

QList<quint64> duplicates_of(const std::vector<quint64> &labels)
{
    QList<quint64> duplicates;
    // Equal labels are adjacent, so comparing with the last recorded duplicate is enough to list
    // each value once: 3, 3, 3 gives a single 3.
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] == labels[i - 1] && (duplicates.isEmpty() || duplicates.last() != labels[i]))
            duplicates.append(labels[i]);
    return duplicates;
}

// Labels 1, 2, 5, 9 give the runs 3–4 and 6–8. Ascending input is required: the unsigned
// subtraction would wrap on a descending pair. Equal neighbours differ by 0 and add no run.
std::vector<RepeatRange> gaps_of(const std::vector<quint64> &labels)
{
    std::vector<RepeatRange> runs;
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] - labels[i - 1] > 1)
            runs.push_back({ labels[i - 1] + 1, labels[i] - 1 });
    return runs;
}

// Sorted labels that are not one run of consecutive numbers each once.
bool has_label_issue(const quint64 *labels, size_t count)
{
    // A difference of 0 is a duplicate and one above 1 is a gap. With fewer than two labels the
    // loop does not run, so there is no issue.
    for (size_t i = 1; i < count; ++i)
        if (labels[i] - labels[i - 1] != 1)
            return true;
    return false;
}

// A row's sample name as the groups see it: trimmed, an empty one named after its row.
QString sample_name_at(const QStringList &names, qsizetype row)
{
    QString name = names.at(row).trimmed();
    // The made-up name carries a suffix itself, so an unnamed third row becomes "Sample_3" and
    // lands in group "Sample" with number 3, together with rows really named that way.
    if (name.isEmpty())
        name = QStringLiteral("Sample_") + QString::number(row + 1);
    return name;
}

struct GroupOfName
{
    QString group;
    std::optional<quint64> number;
};

// A name without a suffix is its own group, so "Stone" and "Stone_2" share group "Stone", the
// first without a number. Trimming the group part puts "Stone _2" there too.
GroupOfName group_of_name(const QString &name)
{
    if (auto suffix = split_repeat_suffix(name))
        return { suffix->group_part.trimmed(), suffix->number };
    return { name, std::nullopt };
}

// Seeded per process, as Qt's own hashes are: a file cannot be made of names that all fall on
// one slot. Nothing that is shown depends on the slots.
size_t name_hash(const QString &name)
{
    return qHash(name, QHashSeed::globalSeed());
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
    // Stops at the first code point that is no decimal digit, leaving pos at the start of the
    // digit run.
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
        // Tests before multiplying, since value * 10 + digit would wrap silently. With value
        // 1844674407370955161 a next digit of 5 still fits exactly, while 6 sets overflow.
        if (value > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
        i += width;
    }
    // One unit is needed for the separator and at least one for the group part: "A_5" has pos 2
    // and passes, "_5" has pos 1 and has no suffix.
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
    return duplicates_of(sorted_labels(repeat_numbers));
}

std::vector<RepeatRange> DemoSampleGroup::missing_repeat_numbers() const
{
    return gaps_of(sorted_labels(repeat_numbers));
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
    const std::vector<quint64> labels = sorted_labels(repeat_numbers);
    return has_label_issue(labels.data(), labels.size());
}

qsizetype DemoRepeatSummary::find_group(const QString &name) const
{
    // Without slots the mask would wrap to all ones and the probe would read outside the empty
    // table.
    if (slots_.empty())
        return -1;
    const size_t mask = slots_.size() - 1;
    // Linear probing from the name's hash. It ends because index_group keeps free slots in the
    // table, and an entry of 0 proves the name absent. Entries hold group + 1 so that 0 can mean
    // free.
    for (size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = slots_[slot];
        if (entry == 0)
            return -1;
        if (group_names_.at(entry - 1) == name)
            return qsizetype(entry - 1);
    }
}

// Puts a group, whose name is known to be new, in the name index, which it grows to keep
// at most half full.
void DemoRepeatSummary::index_group(quint32 group)
{
    // The table starts at 16 slots and doubles, so its size stays a power of two, which the
    // masking needs. The ninth group (index 8) asks for 18 slots and grows it to 32.
    if (size_t(group + 1) * 2 > slots_.size()) {
        std::vector<quint32> grown(std::max<size_t>(16, slots_.size() * 2), 0);
        const size_t mask = grown.size() - 1;
        for (quint32 entry : slots_) {
            if (entry == 0)
                continue;
            // A slot depends on the table size, so each old entry is placed afresh. Names are
            // distinct, so only a free slot has to be found.
            size_t slot = name_hash(group_names_.at(entry - 1)) & mask;
            while (grown[slot] != 0)
                slot = (slot + 1) & mask;
            grown[slot] = entry;
        }
        slots_ = std::move(grown);
    }
    const size_t mask = slots_.size() - 1;
    size_t slot = name_hash(group_names_.at(group)) & mask;
    while (slots_[slot] != 0)
        slot = (slot + 1) & mask;
    slots_[slot] = group + 1;
}

DemoSampleGroup DemoRepeatSummary::group(qsizetype group) const
{
    DemoSampleGroup copy { group_name(group), {}, {}, {} };
    for (qsizetype row : group_rows(group)) {
        const QString name = sample_name_at(input_names_, row);
        copy.sample_names.append(name);
        copy.row_indices.push_back(row);
        copy.repeat_numbers.push_back(group_of_name(name).number);
    }
    return copy;
}

// Parses the group's names on every call, so the cost grows with its number of rows.
std::vector<quint64> DemoRepeatSummary::sorted_labels(qsizetype group) const
{
    std::vector<quint64> labels;
    for (qsizetype row : group_rows(group))
        if (const std::optional<quint64> number
            = group_of_name(sample_name_at(input_names_, row)).number)
            labels.push_back(*number);
    std::sort(labels.begin(), labels.end());
    return labels;
}

QList<quint64> DemoRepeatSummary::duplicate_repeat_numbers(qsizetype group) const
{
    return duplicates_of(sorted_labels(group));
}

std::vector<RepeatRange> DemoRepeatSummary::missing_repeat_numbers(qsizetype group) const
{
    return gaps_of(sorted_labels(group));
}

bool DemoRepeatSummary::has_repeat_label_issue(qsizetype group) const
{
    // The binary search relies on label_issue_groups_ being ascending, which
    // summarize_demo_repeats ensures by visiting groups in order.
    return std::binary_search(label_issue_groups_.begin(), label_issue_groups_.end(), group);
}

DemoRepeatSummary summarize_demo_repeats(const QStringList &names)
{
    DemoRepeatSummary summary;
    summary.input_names_ = names;
    const qsizetype scans = names.size();
    // Each scan's group and repeat number, until the rows are laid out group by group.
    std::vector<quint32> group_of(static_cast<size_t>(scans));
    std::vector<quint64> number(static_cast<size_t>(scans));
    std::vector<bool> numbered(static_cast<size_t>(scans));
    // offsets_[g + 1] counts group g's rows for now.
    std::vector<qsizetype> &offsets = summary.offsets_;
    for (qsizetype i = 0; i < scans; ++i) {
        const GroupOfName found = group_of_name(sample_name_at(names, i));
        qsizetype g = summary.find_group(found.group);
        if (g < 0) {
            // The name must be in group_names_ before index_group runs, because that hashes it
            // from there. The pushed zero is the new group's row counter, incremented just below.
            g = summary.group_names_.size();
            summary.group_names_.append(found.group);
            summary.index_group(quint32(g));
            offsets.push_back(0);
        }
        ++offsets[size_t(g) + 1];
        group_of[size_t(i)] = quint32(g);
        numbered[size_t(i)] = found.number.has_value();
        number[size_t(i)] = found.number.value_or(0);
    }
    const qsizetype groups = summary.group_names_.size();
    // Without groups the expected count stays unset, rather than becoming 0.
    if (groups == 0)
        return summary;

    // Each group's start moves into offsets_[g + 1], which the rows then advance to its end.
    qsizetype start = 0;
    // Groups of 2, 1 and 3 rows turn offsets 0, 2, 1, 3 into 0, 0, 2, 3; placing the rows below
    // advances them to 0, 2, 3, 6, the final bounds.
    for (qsizetype g = 0; g < groups; ++g)
        start += std::exchange(offsets[size_t(g) + 1], start);
    summary.rows_.resize(size_t(scans));
    // Going through the scans in input order keeps each group's rows ascending.
    for (qsizetype i = 0; i < scans; ++i)
        summary.rows_[size_t(offsets[size_t(group_of[size_t(i)]) + 1]++)] = i;

    std::vector<quint64> labels;
    // Maps a repeat count to the number of groups having it; the tie rule below needs the map's
    // ascending keys.
    std::map<int, qsizetype> groups_per_count;
    for (qsizetype g = 0; g < groups; ++g) {
        ++groups_per_count[summary.repeat_count(g)];
        labels.clear();
        for (qsizetype row : summary.group_rows(g))
            if (numbered[size_t(row)])
                labels.push_back(number[size_t(row)]);
        std::sort(labels.begin(), labels.end());
        if (has_label_issue(labels.data(), labels.size()))
            summary.label_issue_groups_.push_back(g);
    }
    int expected = 0;
    qsizetype best = 0;
    // Ascending counts with >=, so the largest count wins a tie.
    for (const auto &[count, with_count] : groups_per_count) {
        if (with_count >= best) {
            best = with_count;
            expected = count;
        }
    }
    summary.expected_repeat_count_ = expected;
    for (qsizetype g = 0; g < groups; ++g)
        if (summary.repeat_count(g) != expected)
            summary.inconsistent_groups_.push_back(g);
    return summary;
}

QString format_repeat_numbers(
    const std::vector<RepeatRange> &runs, int max_items, const QString &separator)
{
    quint64 total = 0;
    for (const RepeatRange &run : runs)
        total = run.size() > UINT64_MAX - total ? UINT64_MAX : total + run.size();
    // Decided once for the whole list. Runs 3–5, 8 and 10–14 hold 9 numbers: with max_items 12
    // each is written out, with 6 the text is "3–5, 8, 10–14", and with 2 it is "3–5, 8, …".
    const bool compact = total > quint64(std::max(max_items, 0));
    QStringList items;
    bool truncated = false;
    auto add = [&](const QString &item) {
        // A refused item marks the list as truncated, so the ellipsis appears only when something
        // was left out, and comes on top of max_items.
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
        // The end is tested after adding, not as n <= run.last, which would stay true forever for
        // a run ending at the largest 64-bit value.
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
    // Each number becomes a run of one, so this overload never writes a dash and keeps the
    // caller's order and repeats.
    std::vector<RepeatRange> runs;
    runs.reserve(numbers.size());
    for (quint64 n : numbers)
        runs.push_back({ n, n });
    return format_repeat_numbers(runs, max_items, separator);
}

} // namespace norvessa
