/*
 * Samples spectra at the Classic-12 wavelengths by picking existing channels. compute_aquagram
 * builds one list of channel indices with nearest_channel, then uses it for both the wavelengths
 * and the values, so column k of the result, measured_nm[k] and labels[k] belong together.
 */
#include "analysis/aquagram_engine.h"

#include "model/wamacs.h"
#include "util/error.h"

#include <cmath>
#include <vector>

namespace norvessa {

Eigen::Index nearest_channel(const Vector &wavelengths, double target_nm)
{
    Eigen::Index best = 0;
    double best_distance = std::abs(wavelengths[0] - target_nm);
    for (Eigen::Index i = 1; i < wavelengths.size(); ++i) {
        const double distance = std::abs(wavelengths[i] - target_nm);
        // The strict comparison keeps the earlier channel on a tie: for target 1342 with channels
        // at 1340 and 1344, both are 2 away and index 0 stays.
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

AquagramEngineResult compute_aquagram(
    const Matrix &measurements, const Vector &wavelengths, const QString &coordinate_mode)
{
    if (coordinate_mode != QLatin1String("classic"))
        throw Error(QStringLiteral("Unsupported coordinate mode: ") + coordinate_mode);
    if (measurements.cols() != wavelengths.size())
        throw Error(QStringLiteral("Aquagram rows do not match the wavelength grid."));

    std::vector<Eigen::Index> channels;
    AquagramEngineResult result;
    if (wavelengths.size() > 0) {
        // The ends of the grid serve as its limits, so wavelengths must ascend; in a descending
        // grid low exceeds high and every target is skipped.
        const double low = wavelengths[0];
        const double high = wavelengths[wavelengths.size() - 1];
        for (const WamacsCoordinate &coordinate : CLASSIC_12) {
            const double target = coordinate.target_nm;
            if (target < low || target > high)
                continue;
            channels.push_back(nearest_channel(wavelengths, target));
            result.labels.append(QString::number(coordinate.target_nm) + QStringLiteral("\n(")
                + assignment_text(coordinate) + QLatin1Char(')'));
        }
    }
    result.measured_nm = wavelengths(channels);
    result.values = measurements(Eigen::all, channels);
    return result;
}

} // namespace norvessa
