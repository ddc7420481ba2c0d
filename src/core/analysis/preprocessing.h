#pragma once

#include "analysis/processed_row.h"
#include "analysis/recipe.h"
#include "analysis/repeat_groups.h"
#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace norvessa {

using ColumnMask = Eigen::Array<bool, Eigen::Dynamic, 1>;

// The label of an SNV range key as formulas show it ("First overtone 1300–1600 nm");
// throws for a key that is none of "full", "first_overtone" and "combination".
QString snv_range_label(const QString &range_key);

// The reference columns of an SNV range; throws for an unknown key or fewer than two columns.
ColumnMask snv_range_mask(const Vector &wavelengths, const QString &range_key);

// Per row: every value in the range finite and a sample SD that is finite and above 1e-12.
std::vector<bool> snv_usable_rows(
    const Matrix &spectra, const Vector &wavelengths, const QString &range_key);

// SNV with the mean and sample SD of the masked columns, applied to every column.
Matrix snv_over_mask(const Matrix &spectra, const ColumnMask &mask);
void snv_in_place(Matrix &spectra, const ColumnMask &mask);
Matrix snv_selected_range(
    const Matrix &spectra, const Vector &wavelengths, const QString &range_key);

// Each column centred on its mean and divided by its sample SD; flat columns become zeros.
Matrix standardize_columns(const Matrix &spectra);
void standardize_in_place(Matrix &spectra);

// Runs the recipe's steps in order; "snv_full_range" runs over the given range key.
Matrix apply_preview_recipe(const Matrix &spectra, const Vector &wavelengths,
    const DemoRecipe &recipe, const QString &range_key);

// "SNV (First overtone 1300–1600 nm) + standardization", or "No preprocessing".
QString preview_workflow_label(const DemoRecipe &recipe, const QString &range_key);

// One prepared row per selected group, in the order of the repeat summary.
std::vector<PreviewProcessedRow> prepare_preview_groups(const SpectralData &data,
    const DemoRecipe &recipe, const QStringList &selected_group_names,
    const QString &snv_range = QStringLiteral("full"));
// The same with the input's repeat summary already at hand (summarize_demo_repeats of its
// sample names), as the window keeps it from the opening.
std::vector<PreviewProcessedRow> prepare_preview_groups(const SpectralData &data,
    const DemoRepeatSummary &summary, const DemoRecipe &recipe,
    const QStringList &selected_group_names, const QString &snv_range);

} // namespace norvessa
