#pragma once

#include <QListWidget>

namespace norvessa {

class NameListDelegate;

// A list of plain names (the processing page's operands and baselines). Entries whose name is
// printable ASCII in the list's own font share one measured size, since measuring a name means
// shaping its text and thousands of them cost more than the rest of a fill; every other entry is
// measured as usual, so the entries sit exactly where one-by-one measuring would put them.
class NameList : public QListWidget
{
public:
    // `narrowest`: the list whose minimum width bounds this one's (null: this list).
    NameList(const QWidget *narrowest, QWidget *parent);
    ~NameList() override;

    int checked_count() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    NameListDelegate *delegate_;
};

} // namespace norvessa
