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

// Where a series of MicroNIR files opened as one input came from.
struct SeriesOrigin
{
    qsizetype file_count = 0;
    // The name of the folder every file comes from; empty when they come from several.
    QString folder_name;
    // Other files beside the .sam files of an opened folder, left out of the series.
    qsizetype ignored_files = 0;
    bool operator==(const SeriesOrigin &) const = default;
};

// Provenance and metadata of an opened input.
struct SpectralMeta
{
    std::optional<QString> demo_source_type;
    std::optional<QString> source_name;
    std::optional<QString> serial;
    // Present only when the vendor table had at least one metadata column; in column order.
    std::optional<std::vector<MetadataColumn>> metadata;
    // Present only for a series (several .sam files, or a folder of them).
    std::optional<SeriesOrigin> series;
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

// The first character of a sample name that no name may hold: a control character other than
// white space (tab and the line ends a quoted CSV field may span). A name that held one would
// show two cards alike (a NUL is drawn as nothing) and make an export our own reader refuses.
inline std::optional<char16_t> control_character_in_name(QStringView name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F))
            return u;
    }
    return std::nullopt;
}

// "U+0000": how a message shows such a character.
inline QString code_point_text(char16_t c)
{
    return QStringLiteral("U+%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace norvessa
