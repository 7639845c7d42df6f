#pragma once

// Inner loops of the exact template matcher, in a portable scalar version and,
// on x86-64, an AVX2 version chosen at run time. Both give identical exact sums;
// the lower bounds they compute may differ in the last float bits, which the
// safety factors of the caller absorb.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace matching::kernels {

// Bound on the float error of cell energy - sum_c sum_c^2 / n, relative to the
// cell energy (the computation rounds a handful of times; 2^-20 leaves room).
inline constexpr float DEVIATION_REL_ERROR = 1.0f / 1048576.0f;

// Windows handled together by the bound kernels: consecutive x on one row.
inline constexpr int LANES = 8;

// Integral images of a 3-channel 8-bit frame. `sum[c]` holds per-channel box
// sums and `sq32` the sum of squares over all channels, both in modular 32-bit
// arithmetic (exact for every box whose sum fits in 31 bits); `sq` holds the
// sum of squares over all channels again, exact in double for any box.
// Row y + 1, column x + 1 is the sum over rows < y + 1 and columns < x + 1; the
// columns past width + 1 repeat the last column so that lane over-reads are
// defined.
struct FrameIntegrals {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // elements per row, at least width + 1 + LANES
    std::vector<std::uint32_t> sum[3];
    std::vector<std::uint32_t> sq32;
    std::vector<double> sq;
};

// One level of the lower bound: the template cut into gx × gy cells along the
// boundaries xb (gx + 1 entries) and yb (gy + 1 entries). Within one cell of
// area n, split each channel into its mean and the deviations from it; then
//   ssd(cell) = sum_c n (mean_I,c - mean_T,c)^2 + |dev_I - dev_T|^2
//            >= sum_c (sum_I,c - sum_T,c)^2 / n + (|dev_I| - |dev_T|)^2,
// with |dev|^2 = cell energy - sum_c sum_c^2 / n (Cauchy-Schwarz twice). The
// deviation term is used when `use_deviation` (cell energies fit in 31 bits).
struct BoundLevel {
    int gx = 0;
    int gy = 0;
    std::vector<int> xb;
    std::vector<int> yb;
    std::vector<std::int32_t> cell_sum;  // [cy][cx][channel]
    std::vector<float> inv_area;         // [cy][cx]
    std::vector<float> templ_deviation;  // [cy][cx]: |dev_T| of the cell
    bool use_deviation = false;
    float safety = 1.0f;  // scales the float sum down to a sure lower bound
    // Subtracted as slack * (window energy + template energy): covers the
    // rounding of the deviation term, which is not relative to the term itself.
    float energy_slack = 0.0f;
    float templ_energy = 0.0f;
};

struct Kernels {
    // Fills `out` (sizes and buffers prepared by the caller) from the frame rows.
    void (*build_integrals)(const std::uint8_t* data, std::size_t step, FrameIntegrals& out);
    // For windows x in [0, padded_count) of row y: the level's bound (times its
    // safety factor) into bound_out, and sqrt of the window energy into norm_out,
    // -1 for x >= window_count.
    void (*bound_row)(const FrameIntegrals& ints, const BoundLevel& level, int y, int window_count,
                      int templ_width, int templ_height, float* bound_out, float* norm_out);
    // The level's bound (times its safety factor) for windows x0 .. x0 + LANES - 1.
    void (*level_bound)(const FrameIntegrals& ints, const BoundLevel& level, int x0, int y,
                        float* out);
    // Bit i of masks[g] is set when bound[8g + i] <= scale * norm[8g + i].
    void (*survivor_masks)(const float* bound, const float* norm, float scale, int groups,
                           std::uint8_t* masks);
    // The x < count with norm[x] > 0 that minimises the ratio
    // (bound[x] + slack * (norm[x]^2 + templ_energy)) / norm[x], if that ratio is
    // below `below`; -1 otherwise. The ratio goes to *ratio_out.
    int (*row_minimum)(const float* bound, const float* norm, float slack, float templ_energy,
                       int count, float below, float* ratio_out);
    // Sum of squared differences of `rows` rows of `row_bytes` bytes. Stops early
    // and returns a partial sum greater than `limit` once the sum exceeds it.
    std::uint64_t (*ssd)(const std::uint8_t* frame, std::size_t frame_step,
                         const std::uint8_t* templ, std::size_t templ_step, int row_bytes, int rows,
                         std::uint64_t limit);
};

const Kernels& scalar_kernels();
// Null when the build has no AVX2 kernels or the processor lacks AVX2 and FMA.
const Kernels* avx2_kernels();
// The fastest kernels this processor runs.
const Kernels& best_kernels();

}  // namespace matching::kernels
