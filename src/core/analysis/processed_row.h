#pragma once

#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace norvessa {

// How a row was made, so that it can be made again from other group means (the replicates of
// the confidence intervals): one prepared group, or an operation over its operands' own
// derivations, nested as the rows nest.
struct RowDerivation
{
    enum class Kind { Group, Average, Sum, Difference };
    Kind kind = Kind::Group;
    QString group; // Kind::Group only
    std::vector<std::shared_ptr<const RowDerivation>> operands; // a difference: left, right
};

// One plottable row: a prepared group average or a derived row.
struct PreviewProcessedRow
{
    QString name;
    Vector values;
    QStringList source_groups;
    QString formula;
    std::optional<int> repeat_count;
    // Set by the preparation and by the derived-row operation; shared by the copies.
    std::shared_ptr<const RowDerivation> derivation = {};
};

// The row's derivation; a row made by hand as a prepared group (a repeat count and one source
// group) reads as that group. Null when the row cannot be rebuilt.
std::shared_ptr<const RowDerivation> derivation_of(const PreviewProcessedRow &row);

} // namespace norvessa
