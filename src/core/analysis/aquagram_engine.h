#pragma once

#include "model/spectral_data.h"

#include <QString>
#include <QStringList>

namespace norvessa {

struct AquagramEngineResult
{
    Matrix values; // one row per measurement, one column per coordinate found
    Vector measured_nm; // the wavelength of the channel chosen for each coordinate
    QStringList labels; // "1342\n(ν1+ν3 free water)"
};

// Index of the channel nearest to `target_nm`; the shorter wavelength wins a tie.
Eigen::Index nearest_channel(const Vector &wavelengths, double target_nm);

// The value of every measurement (row) at the channel nearest to each Classic-12 coordinate
// that lies within the grid. No interpolation. `coordinate_mode` must be "classic".
AquagramEngineResult compute_aquagram(const Matrix &measurements, const Vector &wavelengths,
    const QString &coordinate_mode = QStringLiteral("classic"));

} // namespace norvessa
