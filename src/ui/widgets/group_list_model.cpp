#include "widgets/group_list_model.h"

#include "analysis/repeat_groups.h"
#include "util/parallel_tasks.h"

#include <QHashFunctions>
#include <algorithm>

namespace norvessa {

namespace {

// The marks of `names` where a name of `old_names` was checked. The checked names go into one
// table of their hashes; the new names are then looked up on the pool's threads, each setting
// only its own mark, so a million marks carry over in a few hundredths of a second.
std::vector<std::uint8_t> marks_by_name(const QStringList &old_names,
    const std::vector<std::uint8_t> &old_marks, const QStringList &names)
{
    std::vector<std::uint32_t> checked;
    for (size_t g = 0; g < old_marks.size(); ++g) {
        if (old_marks[g])
            checked.push_back(std::uint32_t(g));
    }
    constexpr std::uint32_t EMPTY = ~std::uint32_t(0);
    size_t slots = 16;
    while (slots < 2 * checked.size())
        slots *= 2;
    const size_t mask = slots - 1;
    std::vector<size_t> hashes(checked.size());
    constexpr size_t CHUNK = 1 << 14;
    const auto chunks = [](size_t count) { return int((count + CHUNK - 1) / CHUNK); };
    run_in_parallel(chunks(checked.size()), 0, [&](int c) {
        const size_t end = std::min(checked.size(), (size_t(c) + 1) * CHUNK);
        for (size_t i = size_t(c) * CHUNK; i < end; ++i)
            hashes[i] = qHash(old_names[qsizetype(checked[i])]);
    });
    std::vector<std::uint32_t> table(slots, EMPTY);
    for (size_t i = 0; i < checked.size(); ++i) {
        size_t slot = hashes[i] & mask;
        while (table[slot] != EMPTY)
            slot = (slot + 1) & mask;
        table[slot] = std::uint32_t(i);
    }
    std::vector<std::uint8_t> marks(size_t(names.size()), 0);
    run_in_parallel(chunks(marks.size()), 0, [&](int c) {
        const size_t end = std::min(marks.size(), (size_t(c) + 1) * CHUNK);
        for (size_t g = size_t(c) * CHUNK; g < end; ++g) {
            const QString &name = names[qsizetype(g)];
            const size_t hash = qHash(name);
            for (size_t slot = hash & mask; table[slot] != EMPTY; slot = (slot + 1) & mask) {
                const std::uint32_t entry = table[slot];
                if (hashes[entry] == hash && old_names[qsizetype(checked[entry])] == name) {
                    marks[g] = 1;
                    break;
                }
            }
        }
    });
    return marks;
}

} // namespace

GroupListModel::GroupListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

// The one place that reads the repeat summary: each group's name and repeat count, by index.
void GroupListModel::show_summary(const DemoRepeatSummary &summary)
{
    std::vector<int> counts(size_t(summary.group_count()));
    for (qsizetype g = 0; g < summary.group_count(); ++g)
        counts[size_t(g)] = summary.repeat_count(g);
    set_groups(summary.group_names(), std::move(counts));
}

void GroupListModel::set_groups(QStringList names, std::vector<int> counts)
{
    // The same names again (the same file opened once more) keep their marks as they stand.
    if (checked_count_ > 0 && names == names_) {
        beginResetModel();
        counts_ = std::move(counts);
        counts_.resize(size_t(names_.size()));
        order_.clear();
        endResetModel();
        return;
    }
    // Only the checked names are looked up: with nothing checked a fill costs no lookups.
    std::vector<std::uint8_t> marks = checked_count_ > 0
        ? marks_by_name(names_, checked_, names)
        : std::vector<std::uint8_t>(size_t(names.size()), 0);
    beginResetModel();
    names_ = std::move(names);
    counts_ = std::move(counts);
    counts_.resize(size_t(names_.size()));
    order_.clear();
    checked_ = std::move(marks);
    checked_count_ = int(std::count(checked_.begin(), checked_.end(), std::uint8_t(1)));
    endResetModel();
}

void GroupListModel::set_order(std::vector<std::uint32_t> order)
{
    beginResetModel();
    order_ = std::move(order);
    if (order_.size() != size_t(names_.size()))
        order_.clear();
    endResetModel();
}

void GroupListModel::set_cards(bool cards)
{
    if (cards == cards_)
        return;
    cards_ = cards;
    if (!names_.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { Qt::DisplayRole });
}

QString GroupListModel::entry_text(const QString &name, int count, bool cards)
{
    return name + (cards ? QStringLiteral("\n") : QStringLiteral("  ")) + QStringLiteral("(n=")
        + QString::number(count) + u')';
}

int GroupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry_text(name(row), count(row), cards_);
    case Qt::UserRole:
        return name(row);
    case COUNT_ROLE:
        return count(row);
    case Qt::CheckStateRole:
        return is_checked(row) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool GroupListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    const int row = index.row();
    if (set_one(row, value.toInt() == Qt::Checked))
        announce(row, row);
    return true;
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QStringList GroupListModel::checked_names() const
{
    QStringList names;
    names.reserve(checked_count_);
    for (int row = 0; row < rowCount() && names.size() < checked_count_; ++row) {
        if (is_checked(row))
            names << name(row);
    }
    return names;
}

bool GroupListModel::set_one(int row, bool checked)
{
    std::uint8_t &mark = checked_[group_of(row)];
    if ((mark != 0) == checked)
        return false;
    mark = checked ? 1 : 0;
    checked_count_ += checked ? 1 : -1;
    return true;
}

int GroupListModel::set_range_checked(int first, int last, bool checked)
{
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first > last)
        return 0;
    int changed = 0;
    if (first == 0 && last == rowCount() - 1) {
        // The whole list, in the input's order: the marks are one block of bytes.
        changed = checked ? rowCount() - checked_count_ : checked_count_;
        std::fill(checked_.begin(), checked_.end(), std::uint8_t(checked ? 1 : 0));
        checked_count_ = checked ? rowCount() : 0;
    } else {
        for (int row = first; row <= last; ++row)
            changed += set_one(row, checked) ? 1 : 0;
    }
    if (changed > 0)
        announce(first, last);
    return changed;
}

int GroupListModel::set_rows_checked(const std::vector<int> &rows, bool checked)
{
    std::vector<int> changed;
    for (const int row : rows) {
        if (row >= 0 && row < rowCount() && set_one(row, checked))
            changed.push_back(row);
    }
    if (changed.empty())
        return 0;
    const auto [first, last] = std::minmax_element(changed.begin(), changed.end());
    // A gesture's entries, told one by one, repaint only themselves (a box across a column
    // leaves the columns beside it alone); a long run is told as one range.
    constexpr size_t ONE_BY_ONE = 4096;
    if (changed.size() <= ONE_BY_ONE) {
        for (const int row : changed)
            Q_EMIT dataChanged(index(row), index(row), { Qt::CheckStateRole });
    } else {
        Q_EMIT dataChanged(index(*first), index(*last), { Qt::CheckStateRole });
    }
    Q_EMIT checks_changed(*first, *last);
    return int(changed.size());
}

void GroupListModel::announce(int first, int last)
{
    Q_EMIT dataChanged(index(first), index(last), { Qt::CheckStateRole });
    Q_EMIT checks_changed(first, last);
}

} // namespace norvessa
