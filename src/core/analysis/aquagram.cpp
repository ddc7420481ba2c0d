/*
 * Builds the analysis record for an aquagram from rows that are already preprocessed. The rows are
 * stacked into one matrix, compute_aquagram works on it against the table's wavelengths, and its
 * output joins provenance and per-row details in the result. Unusable input ends in an Error
 * before the record is started.
 */
#include "analysis/aquagram.h"

#include "analysis/aquagram_engine.h"
#include "model/wamacs.h"
#include "util/error.h"

namespace norvessa {

DemoAnalysis generate_preview_aquagram(const SpectralData &data, const DemoRecipe &recipe,
    const std::vector<PreviewProcessedRow> &processed_rows, const QStringList &selected_group_names)
{
    if (processed_rows.empty())
        throw Error(QStringLiteral("Select at least one processed row for the Aquagram\u00ae."));
    const Eigen::Index width = data.x_vars.size();
    Matrix stacked(Eigen::Index(processed_rows.size()), width);
    for (size_t i = 0; i < processed_rows.size(); ++i) {
        // Eigen checks sizes in a row assignment only by assertion, so a row of another length has
        // to be refused before the copy.
        if (processed_rows[i].values.size() != width)
            throw Error(QStringLiteral("Aquagram rows do not match the wavelength grid."));
        stacked.row(Eigen::Index(i)) = processed_rows[i].values.transpose();
    }
    AquagramEngineResult engine = compute_aquagram(stacked, data.x_vars);
    // With 11 labels, for example, the call fails here instead of returning a partial set of
    // coordinates.
    if (engine.labels.size() < qsizetype(CLASSIC_12.size()))
        throw Error(QStringLiteral("Input does not cover all 12 Classic WAMACS coordinates."));

    DemoAnalysis analysis;
    // An empty provenance text shows nothing useful, so it falls back like a missing one.
    if (data.t_meta.source_name && !data.t_meta.source_name->isEmpty())
        analysis.source_name = *data.t_meta.source_name;
    else if (!data.sample_names.isEmpty())
        analysis.source_name = data.sample_names.first();
    else
        analysis.source_name = QStringLiteral("Input");
    analysis.source_type = data.t_meta.demo_source_type && !data.t_meta.demo_source_type->isEmpty()
        ? *data.t_meta.demo_source_type
        : QStringLiteral("MicroNIR input");
    if (data.t_meta.series)
        analysis.source_file_count = data.t_meta.series->file_count;
    analysis.recipe_version = recipe.version;
    // The engine result is emptied from here on, so any check on it belongs above.
    analysis.coordinates_nm = std::move(engine.measured_nm);
    analysis.coordinate_labels = std::move(engine.labels);
    analysis.data = std::move(engine.values);
    analysis.processed_formulas.reserve(processed_rows.size());
    // These three lists grow together in input order, so entry i of each describes row i of the
    // stacked matrix.
    for (const PreviewProcessedRow &row : processed_rows) {
        analysis.group_names.append(row.name);
        analysis.group_repeat_counts.push_back(row.repeat_count.value_or(1));
        analysis.processed_formulas.push_back(row.formula_parts());
    }
    // Stored as given, without comparing it with the row names collected above.
    analysis.selected_group_names = selected_group_names;
    return analysis;
}

} // namespace norvessa
