#pragma once

// A bound on the correlation of one window, on a fixed grid of frame blocks.
//
// The frame is cut into blocks of GRID_BLOCK_PX x GRID_BLOCK_PX pixels from
// its top-left corner (zero pixels past its edges). A window at (x, y) puts the
// template's pixels onto these blocks with the template shifted by its phase
// (x mod GRID_BLOCK_PX, y mod GRID_BLOCK_PX) inside them; the template is cut
// into blocks once per phase, padded with zero pixels. Within one block of n
// pixels, split each channel into its mean and the deviations from it:
//   sum T * I = sum_c S_T,c * S_I,c / n + <dev_T, dev_I>
//            <= sum_c S_T,c * S_I,c / n + |dev_T| * |dev_I|      (Cauchy-Schwarz)
// with S the block's channel sums and |dev|^2 = energy - sum_c S_c^2 / n. Over
// all blocks this bounds the window's correlation from above, and with the exact
// window and template energies the squared difference from below:
//   ssd = E_T + E_I - 2 corr >= E_T + E_I - 2 bound.
// Per window that is one dot product of two rows of four numbers per block,
// both laid out in memory as the rows of blocks the window covers.
//
// Every number stored is exact or rounded up (block sums are integers; the
// template's S / n is exact with n a power of two; deviation norms are rounded
// up), and the float sum of the products is scaled up by a factor that covers
// its rounding, so the bound never falls below the true correlation.
//
// Internal to the matching library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/match_kernels.h"

namespace matching::detail {

inline constexpr int GRID_BLOCK_PX = 4;
inline constexpr int GRID_PHASES = GRID_BLOCK_PX * GRID_BLOCK_PX;
// Numbers per block: three channel terms and the deviation norm.
inline constexpr int GRID_BLOCK_FLOATS = 4;

// The template cut into blocks at each of the GRID_PHASES phases, every block
// row padded with zero blocks to the same length (a whole number of vector
// lanes).
struct GridTemplate {
    int row_blocks = 0;  // blocks per stored row, the same for every phase
    std::array<int, GRID_PHASES> rows{};
    std::array<std::size_t, GRID_PHASES> offset{};  // first float of each phase
    std::vector<float> data;                        // S_c / n, |dev|
};

// The frame's blocks: channel sums and deviation norms, each row followed by
// enough zero blocks for any template row read from any block of it.
struct GridFrame {
    int cols = 0;  // blocks across with pixels
    int rows = 0;
    std::size_t stride = 0;  // floats per block row
    std::vector<float> data;
};

// From the template's integral ((h + 1) x (w + 1) x (3 sums, energy), see
// build_template_integral).
void build_grid_template(const std::vector<std::int64_t>& templ_integral, int templ_width,
                         int templ_height, GridTemplate& out);

// From the frame's integral images (sums and 32-bit energies: every block's
// energy fits).
void build_grid_frame(const kernels::FrameIntegrals& ints, int row_blocks, GridFrame& out);

// An upper bound on the correlation (sum over pixels and channels of
// template * frame) of the window at (x, y).
double grid_correlation_bound(const GridFrame& frame, const GridTemplate& templ,
                              const kernels::Kernels& k, int x, int y);

}  // namespace matching::detail
