#include "analysis/derived_rows.h"

#include "util/error.h"

#include <QSet>

namespace norvessa {

namespace {

const QString MINUS_SIGN = QStringLiteral(" \u2212 ");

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
    for (const auto &operand : d.operands)
        if (operand)
            collect_source_groups(*operand, groups, seen);
}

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
void describe(PreviewProcessedRow &row, RowDerivation::Kind kind,
    const std::vector<const PreviewProcessedRow *> &operands, std::shared_ptr<const RowTexts> texts)
{
    row.derivation = derived_from(kind, operands);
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

void require_same_width(const Vector &a, const Vector &b)
{
    if (a.size() != b.size())
        throw Error(QStringLiteral("Rows to combine must share one wavelength grid."));
}

} // namespace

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

QString RowFormula::text() const
{
    if (!texts)
        return {};
    return texts->stem ? texts->formula + completion + QLatin1Char(')') : texts->formula;
}

void PreviewProcessedRow::set_formula(const QString &formula)
{
    RowTexts own = texts ? *texts : RowTexts {};
    own.formula = formula;
    own.stem = false;
    texts = std::make_shared<const RowTexts>(std::move(own));
}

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

void PreviewProcessedRow::set_source_groups(const QStringList &groups)
{
    RowTexts own = texts ? *texts : RowTexts {};
    own.source_groups = groups;
    texts = std::make_shared<const RowTexts>(std::move(own));
}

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
        require_same_width(left->values, right->values);
        PreviewProcessedRow result;
        result.name = left->name + MINUS_SIGN + right->name;
        result.values = left->values - right->values;
        describe(result, RowDerivation::Kind::Difference, { left, right }, subtract_texts());
        return result;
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
        operands.push_back(&row);
    }
    if (average)
        values /= double(rows.size());
    PreviewProcessedRow result;
    result.name
        = title + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    result.values = std::move(values);
    const QString formula
        = title + QStringLiteral(" (") + names.join(QStringLiteral(" + ")) + QLatin1Char(')');
    describe(result, average ? RowDerivation::Kind::Average : RowDerivation::Kind::Sum, operands,
        std::make_shared<const RowTexts>(RowTexts { formula, false, {} }));
    return result;
}

} // namespace norvessa
