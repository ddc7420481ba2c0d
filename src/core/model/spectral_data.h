#pragma once

#include <Eigen/Core>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace norvessa {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Vector = Eigen::VectorXd;

// One metadata column of a vendor table: its name and one text per sample row.
using MetadataColumn = std::pair<QString, QStringList>;

// Provenance and metadata of an opened input.
struct SpectralMeta
{
    std::optional<QString> demo_source_type;
    std::optional<QString> source_name;
    std::optional<QString> serial;
    // Present only when the vendor table had at least one metadata column; in column order.
    std::optional<std::vector<MetadataColumn>> metadata;
};

// One opened input: one row of y_data per scan, one column per wavelength.
struct SpectralData
{
    Vector x_vars;
    Matrix y_data;
    QStringList sample_names;
    QStringList variable_names;
    std::optional<QStringList> c_labels;
    SpectralMeta t_meta;
};

} // namespace norvessa
