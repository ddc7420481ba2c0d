#include "analysis/interval_replicates.h"

namespace norvessa::interval_detail {

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
// Wider registers where the processor has them; the same additions and multiplications in the
// same order either way (no fused multiply-add), so every machine gets the same bits.
#define NORVESSA_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NORVESSA_WIDE_CLONES
#endif

NORVESSA_WIDE_CLONES
void piece_sums(const double *piece, const Eigen::Index *rows, const GroupSpan *groups,
    size_t count, double *sums, double *total_out, double *squares_out)
{
    double total[LANES] = {}, squares[LANES] = {};
    for (size_t g = 0; g < count; ++g) {
        double acc[LANES] = {};
        const Eigen::Index *picked = rows + groups[g].first_row;
        for (Eigen::Index j = 0; j < groups[g].n; ++j) {
            const double *x = piece + picked[j] * LANES;
            for (int c = 0; c < LANES; ++c) {
                acc[c] += x[c];
                squares[c] += x[c] * x[c];
            }
        }
        for (int c = 0; c < LANES; ++c)
            total[c] += acc[c];
        if (groups[g].slot >= 0)
            std::copy(acc, acc + LANES, sums + size_t(groups[g].slot) * LANES);
    }
    std::copy(total, total + LANES, total_out);
    std::copy(squares, squares + LANES, squares_out);
}

} // namespace norvessa::interval_detail
