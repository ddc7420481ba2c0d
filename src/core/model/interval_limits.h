#pragma once

#include <cstdint>

namespace norvessa {

// The bounds and defaults of the confidence intervals, shared by the settings and the analysis.
inline constexpr int CI_REPLICATES_DEFAULT = 1000;
inline constexpr int CI_REPLICATES_MIN = 100;
inline constexpr int CI_REPLICATES_MAX = 100000;
inline constexpr double CI_LEVEL_DEFAULT = 95.0;
inline constexpr double CI_LEVEL_MIN = 80.0;
inline constexpr double CI_LEVEL_MAX = 99.9;
inline constexpr std::uint64_t CI_SEED_DEFAULT = 1;

} // namespace norvessa
