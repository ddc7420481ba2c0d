#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace norvessa {

struct DemoRepeatSummary;

// The sample groups of the selection list: one row per group, in the order the list shows them,
// and one check mark per group kept in a flat vector. Nothing is held per row beyond that, so a
// fill, a re-sort and Select all cost a pass over plain numbers even for a million groups.
class GroupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The group's name is under Qt::UserRole, its repeat count under COUNT_ROLE.
    static constexpr int COUNT_ROLE = Qt::UserRole + 2;

    explicit GroupListModel(QObject *parent = nullptr);

    // The groups of an input, in its order and shown in that order. A group starts checked
    // where a group of the same name was checked before.
    void show_summary(const DemoRepeatSummary &summary);
    void set_groups(QStringList names, std::vector<int> counts);
    // The display order: for each row the index of its group in the input's order. The check
    // marks stay with their groups.
    void set_order(std::vector<std::uint32_t> order);
    // The groups' names in the input's order.
    const QStringList &names() const { return names_; }

    // Cards show the count on a second line, list rows after two spaces.
    void set_cards(bool cards);
    static QString entry_text(const QString &name, int count, bool cards);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QString &name(int row) const { return names_[group_of(row)]; }
    int count(int row) const { return counts_[group_of(row)]; }
    bool is_checked(int row) const { return checked_[group_of(row)] != 0; }
    int checked_count() const { return checked_count_; }
    // The checked groups' names, in display order.
    QStringList checked_names() const;

    // Checks or clears every row from `first` to `last`, or the rows given; one dataChanged
    // and one checks_changed for the whole batch. Returns how many rows changed.
    int set_range_checked(int first, int last, bool checked);
    int set_rows_checked(const std::vector<int> &rows, bool checked);

Q_SIGNALS:
    // Rows from `first` to `last` changed their check marks (after dataChanged); once per
    // single change or batch.
    void checks_changed(int first, int last);

private:
    std::uint32_t group_of(int row) const
    {
        return order_.empty() ? std::uint32_t(row) : order_[size_t(row)];
    }
    bool set_one(int row, bool checked);
    void announce(int first, int last);

    // In the input's order; the names are the summary's own list, shared rather than copied.
    QStringList names_;
    std::vector<int> counts_;
    std::vector<std::uint32_t> order_; // empty: the input's order
    std::vector<std::uint8_t> checked_; // by group index
    int checked_count_ = 0;
    bool cards_ = true;
};

} // namespace norvessa
