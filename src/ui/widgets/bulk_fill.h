#pragma once

#include <QAbstractItemModel>
#include <QListWidget>

namespace norvessa {

// Bulk refills of a list: emptied, then filled without a repaint and without the model telling
// the view of each entry; at the end the view starts over from the complete model, as after a
// model reset (and screen readers hear of it as one). Told entry by entry, the view restarts a
// timer and updates its bookkeeping thousands of times.
class BulkFill
{
public:
    explicit BulkFill(QListWidget *list)
        : list_(list)
        , updates_(list->updatesEnabled())
        , signals_(list->blockSignals(true))
    {
        list_->setUpdatesEnabled(false);
        list_->clear();
        model_signals_ = list_->model()->blockSignals(true);
    }
    ~BulkFill()
    {
        list_->model()->blockSignals(model_signals_);
        list_->reset();
        list_->blockSignals(signals_);
        list_->setUpdatesEnabled(updates_);
    }
    BulkFill(const BulkFill &) = delete;
    BulkFill &operator=(const BulkFill &) = delete;

private:
    QListWidget *list_;
    bool updates_;
    bool signals_;
    bool model_signals_ = false;
};

} // namespace norvessa
