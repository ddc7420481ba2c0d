/*
 * Builds new rows by adding, averaging or subtracting existing ones, and keeps with each new row a
 * tree of how it was made. Values are computed directly from the operands' values, while the tree
 * ends in group names, so that the same arithmetic can be repeated on other group means. The
 * single-row and the many-row entry points share one subtraction helper, and every new row passes
 * through describe for its derivation and texts. Texts are immutable objects shared between rows,
 * so the setters replace a row's texts with a changed copy.
 */
#include "analysis/derived_rows.h"

#include "util/error.h"

#include <QSet>

#include <algorithm>

namespace norvessa {

namespace {

const QString MINUS_SIGN = QStringLiteral(" \u2212 ");

// Equal length is the test. Eigen checks sizes by assertion alone, which a release build may drop,
// so a mismatch has to throw before any arithmetic touches the values.
void require_same_width(const Vector &a, const Vector &b)
{
    if (a.size() != b.size())
        throw Error(QStringLiteral("Rows to combine must share one wavelength grid."));
}

// Adds the groups of `d`'s leaves, left to right, that `groups` does not hold yet.
void collect_source_groups(const RowDerivation &d, QStringList &groups, QSet<QString> &seen)
{
    if (d.kind == RowDerivation::Kind::Group) {
        if (!seen.contains(d.group)) {
            seen.insert(d.group);
            groups.append(d.group);
        }
        return;
    }
    // A null operand is skipped, so a partly filled tree still lists the groups it does name.
    for (const auto &operand : d.operands)
        if (operand)
            collect_source_groups(*operand, groups, seen);
}

// Keeps the order of first appearance across the operands: rows over (A, B) and (B, C) give A, B,
// C.
QStringList unique_source_groups(const std::vector<const PreviewProcessedRow *> &operands)
{
    QStringList groups;
    QSet<QString> seen;
    for (const PreviewProcessedRow *row : operands)
        for (const QString &group : row->source_groups())
            if (!seen.contains(group)) {
                seen.insert(group);
                groups.append(group);
            }
    return groups;
}

// Null when an operand cannot be rebuilt: then neither can the new row.
std::shared_ptr<const RowDerivation> derived_from(
    RowDerivation::Kind kind, const std::vector<const PreviewProcessedRow *> &operands)
{
    // All or nothing: one operand without a derivation drops the whole tree, since a partial tree
    // would describe different arithmetic from the one that made the values.
    auto derivation = std::make_shared<RowDerivation>();
    derivation->kind = kind;
    derivation->operands.reserve(operands.size());
    for (const PreviewProcessedRow *row : operands) {
        std::shared_ptr<const RowDerivation> operand = derivation_of(*row);
        if (!operand)
            return nullptr;
        derivation->operands.push_back(std::move(operand));
    }
    return derivation;
}

// The new row's derivation, its formula and, where no derivation tells them, its source groups.
void describe(PreviewProcessedRow &row, std::shared_ptr<const RowDerivation> derivation,
    const std::vector<const PreviewProcessedRow *> &operands, std::shared_ptr<const RowTexts> texts)
{
    row.derivation = std::move(derivation);
    // Without a derivation the leaves cannot be walked later, so the groups are stored now. They
    // go into a copy, because `texts` may be the object that all subtractions share.
    if (!row.derivation) {
        RowTexts own = *texts;
        own.source_groups = unique_source_groups(operands);
        texts = std::make_shared<const RowTexts>(std::move(own));
    }
    row.texts = std::move(texts);
    row.made_as = row.name;
}

// Every subtraction's formula is "Subtract (" + its name + ")": one text for all of them.
const std::shared_ptr<const RowTexts> &subtract_texts()
{
    static const auto texts
        = std::make_shared<const RowTexts>(RowTexts { QStringLiteral("Subtract ("), true, {} });
    return texts;
}

PreviewProcessedRow difference(const PreviewProcessedRow &left, const PreviewProcessedRow &right,
    std::shared_ptr<const RowDerivation> derivation)
{
    require_same_width(left.values, right.values);
    PreviewProcessedRow result;
    result.name = left.name + MINUS_SIGN + right.name;
    result.values = left.values - right.values;
    describe(result, std::move(derivation), { &left, &right }, subtract_texts());
    return result;
}


} // namespace

// A derived row returns the tree it holds. A prepared row gets a new leaf at each call, so two
// calls give different addresses for the same group. The leaf is named by made_as or, if that is
// empty, by the row's sole source group; with no repeat count, or with none or several sources,
// the result is null.
std::shared_ptr<const RowDerivation> derivation_of(const PreviewProcessedRow &row)
{
    if (row.derivation)
        return row.derivation;
    if (!row.repeat_count)
        return nullptr;
    auto group = std::make_shared<RowDerivation>();
    if (!row.made_as.isEmpty()) {
        group->group = row.made_as;
    } else {
        const QStringList sources = row.texts ? row.texts->source_groups : QStringList {};
        if (sources.size() != 1)
            return nullptr;
        group->group = sources.front();
    }
    return group;
}

// With `stem` set, the shared text is just the opening: "Subtract (" with the completion "A − B"
// gives "Subtract (A − B)". Otherwise the text is already whole.
QString RowFormula::text() const
{
    if (!texts)
        return {};
    return texts->stem ? texts->formula + completion + QLatin1Char(')') : texts->formula;
}

// Copies the texts first, as other rows may point to the same object. `stem` is cleared because
// the given formula is complete and must not get a completion and bracket appended.
void PreviewProcessedRow::set_formula(const QString &formula)
{
    RowTexts own = texts ? *texts : RowTexts {};
    own.formula = formula;
    own.stem = false;
    texts = std::make_shared<const RowTexts>(std::move(own));
}

// Stored groups win over the derivation's leaves, and those over made_as, which counts only for a
// row with a repeat count.
QStringList PreviewProcessedRow::source_groups() const
{
    if (texts && !texts->source_groups.isEmpty())
        return texts->source_groups;
    if (derivation) {
        QStringList groups;
        QSet<QString> seen;
        collect_source_groups(*derivation, groups, seen);
        return groups;
    }
    return repeat_count && !made_as.isEmpty() ? QStringList { made_as } : QStringList {};
}

// An empty list does not clear the answer: source_groups() then falls back to the derivation or to
// made_as.
void PreviewProcessedRow::set_source_groups(const QStringList &groups)
{
    RowTexts own = texts ? *texts : RowTexts {};
    own.source_groups = groups;
    texts = std::make_shared<const RowTexts>(std::move(own));
}

// A letter is capitalised after anything that is not a cased letter, not just after a space: "a1b"
// becomes "A1B".
QString title_case(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool previous_cased = false;
    for (const QChar c : text) {
        result.append(previous_cased ? c.toLower() : c.toTitleCase());
        previous_cased = c.isLower() || c.isUpper() || c.isTitleCase();
    }
    return result;
}

PreviewProcessedRow create_preview_derived_row(const QString &operation,
    const std::vector<PreviewProcessedRow> &rows,
    const std::optional<PreviewProcessedRow> &subtract_left,
    const std::optional<PreviewProcessedRow> &subtract_right)
{
    const QString key = operation.trimmed().toLower();
    if (key != QLatin1String("add") && key != QLatin1String("average")
        && key != QLatin1String("subtract"))
        throw Error(QStringLiteral("Unsupported Preview operation: ") + operation);

    if (key == QLatin1String("subtract")) {
        const PreviewProcessedRow *left = nullptr;
        const PreviewProcessedRow *right = nullptr;
        // Two explicit operands take precedence and `rows` is then ignored. If just one is given
        // it is ignored instead, and `rows` must hold exactly two, in the order A, B.
        if (subtract_left && subtract_right) {
            left = &*subtract_left;
            right = &*subtract_right;
        } else if (rows.size() == 2) {
            left = &rows[0];
            right = &rows[1];
        } else {
            throw Error(
                QStringLiteral("Subtract requires exactly two explicit operands: A minus B."));
        }
        return difference(*left, *right, derived_from(RowDerivation::Kind::Difference, { left, right }));
    }

    if (rows.size() < 2)
        throw Error(title_case(operation) + QStringLiteral(" requires two or more selected rows."));
    const bool average = key == QLatin1String("average");
    const QString title = average ? QStringLiteral("Average") : QStringLiteral("Add");
    QStringList names;
    Vector values = Vector::Zero(rows.front().values.size());
    std::vector<const PreviewProcessedRow *> operands;
    for (const PreviewProcessedRow &row : rows) {
        require_same_width(values, row.values);
        values += row.values;
        names.append(row.name);
        // The pointers refer to elements of the caller's vector, which outlives this call; nothing
        // stored in the result keeps them.
        operands.push_back(&row);
    }
    // Each row weighs the same, whatever number of scans stands behind it.
    if (average)
        values /= double(rows.size());
    PreviewProcessedRow result;
    result.name
        = title + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    result.values = std::move(values);
    // Name and formula differ in the separator alone: "Average (A, B)" against "Average (A + B)".
    const QString formula
        = title + QStringLiteral(" (") + names.join(QStringLiteral(" + ")) + QLatin1Char(')');
    describe(result,
        derived_from(average ? RowDerivation::Kind::Average : RowDerivation::Kind::Sum, operands),
        operands, std::make_shared<const RowTexts>(RowTexts { formula, false, {} }));
    return result;
}

std::vector<PreviewProcessedRow> subtract_from_each(
    const std::vector<PreviewProcessedRow> &rows, const PreviewProcessedRow &right)
{
    // One derivation of the right row for every difference, and the derivations made here (of
    // the differences, and of the prepared groups, which have none of their own) each in one
    // block of nodes rather than an allocation apiece. No node refers to its own block.
    const std::shared_ptr<const RowDerivation> right_derivation = derivation_of(right);
    const auto groups = std::make_shared<std::vector<RowDerivation>>();
    const auto differences = std::make_shared<std::vector<RowDerivation>>();
    // Both reserves are required, not just faster: pointers to the blocks' elements are handed out
    // below, and a push_back that reallocated would leave them dangling. The count covers each row
    // that could add a leaf.
    groups->reserve(size_t(std::count_if(rows.begin(), rows.end(),
        [](const PreviewProcessedRow &row) { return !row.derivation; })));
    differences->reserve(right_derivation ? rows.size() : 0);
    std::vector<PreviewProcessedRow> made;
    made.reserve(rows.size());
    for (const PreviewProcessedRow &row : rows) {
        std::shared_ptr<const RowDerivation> left = row.derivation;
        if (!left)
            if (const std::shared_ptr<const RowDerivation> own = derivation_of(row)) {
                groups->push_back(*own);
                // An aliasing pointer: it points to one node but owns the whole block, so the
                // block lives as long as any row still uses a node in it.
                left = std::shared_ptr<const RowDerivation>(groups, &groups->back());
            }
        std::shared_ptr<const RowDerivation> derivation;
        if (left && right_derivation) {
            differences->push_back(
                { RowDerivation::Kind::Difference, {}, { std::move(left), right_derivation } });
            derivation = std::shared_ptr<const RowDerivation>(differences, &differences->back());
        }
        made.push_back(difference(row, right, std::move(derivation)));
    }
    return made;
}

} // namespace norvessa
