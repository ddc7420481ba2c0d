#pragma once

#include <QListWidget>
#include <functional>
#include <memory>

namespace norvessa {

class CheckGestures;
class NameListDelegate;

// A list of plain names (the processing page's operands and baselines). Entries whose name is
// printable ASCII in the list's own font share one measured size, since measuring a name means
// shaping its text and thousands of them cost more than the rest of a fill; every other entry is
// measured as usual, so the entries sit exactly where one-by-one measuring would put them.
class NameList : public QListWidget
{
    Q_OBJECT
public:
    // `narrowest`: the list whose minimum width bounds this one's (null: this list).
    NameList(const QWidget *narrowest, QWidget *parent);
    ~NameList() override;

    int checked_count() const;

    // Makes the list `count` entries, entry i set by fill(entry, i): the entries it has are
    // reused (a refill of thousands of names frees and allocates nothing for them), the others
    // are copies of `model`, and entries past `count` go. `fill` must set every role the entries
    // carry beyond `model`'s flags. The view hears of it once, as of a model reset: selection,
    // current entry and the Shift anchor are cleared. The entries' sizes are then settled.
    void refill(const QListWidgetItem &model, int count,
        const std::function<void(QListWidgetItem &, int)> &fill);

    // After a fill: when every entry shares one measured size, the entries are laid out from
    // that size alone (a fill of thousands of names otherwise measures each at every layout).
    // A change of font or sheet returns to measuring each entry.
    void settle_entry_sizes();

    // However large the text, at least `rows` entries stay in view (and never less than
    // `least_height`): the page around scrolls instead.
    void set_rows_in_view(int rows, int least_height = 0);

    // Lets Shift and a press check the run from the last pressed entry, and a box dragged
    // across entries check every entry it touches (the gestures of the group list).
    void enable_check_gestures();

Q_SIGNALS:
    // A gesture checked one or more entries at once (itemChanged was not emitted for them).
    void checks_added();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void check_items(const QList<QListWidgetItem *> &items);

    void keep_rows_in_view();

    NameListDelegate *delegate_;
    int rows_in_view_ = 0;
    int least_height_ = 0;
    std::unique_ptr<CheckGestures> gestures_;
};

} // namespace norvessa
