#pragma once

#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace norvessa {

// One plottable row: a prepared group average or a derived row.
struct PreviewProcessedRow
{
    QString name;
    Vector values;
    QStringList source_groups;
    QString formula;
    std::optional<int> repeat_count;
};

} // namespace norvessa
