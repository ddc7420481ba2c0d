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

// What a row says of how it was made, shared by the rows that say the same: every prepared
// row of one preparation shares its formula stem, so a million rows carry no text of their own.
struct RowTexts
{
    QString formula;
    bool stem = false; // completed by the name the row was made under, and ")"
    QStringList source_groups; // empty: read from the row's derivation
};

// A formula as the rows keep it, composed only when asked: the shared text, and what completes
// a stem (the row's group or name).
struct RowFormula
{
    std::shared_ptr<const RowTexts> texts;
    QString completion;
    QString text() const;
};

// One plottable row: a prepared group average or a derived row.
struct PreviewProcessedRow
{
    QString name;
    Vector values;
    std::optional<int> repeat_count;
    // Set by the derived-row operation and shared by the copies; a prepared group's row leaves
    // it empty, its group being the name it was made under.
    std::shared_ptr<const RowDerivation> derivation = {};
    std::shared_ptr<const RowTexts> texts = {};
    // The name the row was made under (shared with it), which a rename leaves as it was: a
    // prepared row's group, what completes a formula stem.
    QString made_as = {};

    // "SNV (Full range) + standardization average (Stone1)", "Subtract (A − B)", …
    QString formula() const { return formula_parts().text(); }
    RowFormula formula_parts() const { return { texts, made_as.isEmpty() ? name : made_as }; }
    void set_formula(const QString &formula);
    // The prepared groups the row is made of, each once, in the order the operands name them.
    QStringList source_groups() const;
    void set_source_groups(const QStringList &groups);
};

// The row's derivation; a prepared group's row reads as its group, as does a row made by hand
// with a repeat count and one source group. Null when the row cannot be rebuilt.
std::shared_ptr<const RowDerivation> derivation_of(const PreviewProcessedRow &row);

} // namespace norvessa
