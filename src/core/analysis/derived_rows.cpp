#include "analysis/derived_rows.h"

#include "util/error.h"

#include <QSet>

namespace norvessa {

namespace {

const QString MINUS_SIGN = QStringLiteral(" \u2212 ");

QStringList unique_source_groups(std::initializer_list<const PreviewProcessedRow *> operands)
{
    QStringList groups;
    QSet<QString> seen;
    for (const PreviewProcessedRow *row : operands)
        for (const QString &group : row->source_groups)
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
    for (const PreviewProcessedRow *row : operands) {
        std::shared_ptr<const RowDerivation> operand = derivation_of(*row);
        if (!operand)
            return nullptr;
        derivation->operands.push_back(std::move(operand));
    }
    return derivation;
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
    if (!row.repeat_count || row.source_groups.size() != 1)
        return nullptr;
    auto group = std::make_shared<RowDerivation>();
    group->group = row.source_groups.front();
    return group;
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
        result.source_groups = unique_source_groups({ left, right });
        result.formula = QStringLiteral("Subtract (") + result.name + QLatin1Char(')');
        result.derivation = derived_from(RowDerivation::Kind::Difference, { left, right });
        return result;
    }

    if (rows.size() < 2)
        throw Error(title_case(operation) + QStringLiteral(" requires two or more selected rows."));
    const bool average = key == QLatin1String("average");
    const QString title = average ? QStringLiteral("Average") : QStringLiteral("Add");
    QStringList names;
    QStringList groups;
    QSet<QString> seen;
    Vector values = Vector::Zero(rows.front().values.size());
    for (const PreviewProcessedRow &row : rows) {
        require_same_width(values, row.values);
        values += row.values;
        names.append(row.name);
        for (const QString &group : row.source_groups)
            if (!seen.contains(group)) {
                seen.insert(group);
                groups.append(group);
            }
    }
    if (average)
        values /= double(rows.size());
    PreviewProcessedRow result;
    result.name
        = title + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    result.values = std::move(values);
    result.source_groups = groups;
    result.formula
        = title + QStringLiteral(" (") + names.join(QStringLiteral(" + ")) + QLatin1Char(')');
    std::vector<const PreviewProcessedRow *> operands;
    for (const PreviewProcessedRow &row : rows)
        operands.push_back(&row);
    result.derivation
        = derived_from(average ? RowDerivation::Kind::Average : RowDerivation::Kind::Sum, operands);
    return result;
}

} // namespace norvessa
