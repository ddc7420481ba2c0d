#pragma once

#include "analysis/processed_row.h"
#include "model/spectral_data.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace norvessa {

// The result of one aquagram generation. Row i of `data` is line i of the chart,
// the legend and the exports.
struct DemoAnalysis
{
    QString source_name;
    QString source_type;
    // How many files a series of MicroNIR files was read from; none for a single file.
    std::optional<qsizetype> source_file_count;
    QString recipe_version;
    Vector coordinates_nm;        // measured wavelength of each Classic-12 coordinate
    QStringList coordinate_labels; // "1342\n(ν1+ν3 free water)"
    Matrix data;                  // one row per plotted line, 12 columns
    QStringList group_names;
    std::vector<int> group_repeat_counts;
    QStringList selected_group_names;
    // Each line's formula as its row keeps it: a million lines hold no text of their own.
    std::vector<RowFormula> processed_formulas;

    // Line `line`'s formula; empty past the last line.
    QString processed_formula(qsizetype line) const
    {
        return line >= 0 && size_t(line) < processed_formulas.size()
            ? processed_formulas[size_t(line)].text()
            : QString();
    }
};

} // namespace norvessa
