/*
 * Builds integral images of a frame and derives from them lower bounds on the squared difference
 * between a template and the frame windows, in plain C++ without vector instructions.
 * build_integrals_scalar has to fill the tables before bound_row_scalar walks a row in groups of
 * LANES windows, calling level_bound_scalar for each group. The bounds and norms written there
 * have the layout that survivor_masks_scalar and row_minimum_scalar read, while ssd_scalar works
 * on the pixels themselves. Callers reach these functions through a Kernels table, and
 * best_kernels prefers the AVX2 table when there is one.
 */
#include <algorithm>
#include <cmath>

#include "matching/internal/match_kernels.h"

namespace matching::kernels {
namespace {

// Row 0 and column 0 of each table are zero, so a rectangle sum takes four reads with no edge
// test. The 32-bit sums may wrap on a large frame; a difference taken modulo 2^32 is still right
// as long as the rectangle's own sum fits.
void build_integrals_scalar(const std::uint8_t* data, std::size_t step, FrameIntegrals& out) {
    const int width = out.width;
    const std::size_t stride = out.stride;
    std::uint32_t* s0 = out.sum[0].data();
    std::uint32_t* s1 = out.sum[1].data();
    std::uint32_t* s2 = out.sum[2].data();
    std::uint32_t* q = out.sq32.data();
    double* sq = out.sq.data();
    for (std::size_t i = 0; i < stride; ++i) {
        s0[i] = s1[i] = s2[i] = q[i] = 0;
        sq[i] = 0.0;
    }
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* p = data + static_cast<std::size_t>(y) * step;
        const std::size_t above = static_cast<std::size_t>(y) * stride;
        const std::size_t row = above + stride;
        std::uint32_t r0 = 0, r1 = 0, r2 = 0;
        std::uint64_t rq = 0;
        s0[row] = s1[row] = s2[row] = q[row] = 0;
        sq[row] = 0.0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
            r0 += b;
            r1 += g;
            r2 += r;
            rq += b * b + g * g + r * r;
            const std::size_t i = static_cast<std::size_t>(x) + 1;
            s0[row + i] = s0[above + i] + r0;
            s1[row + i] = s1[above + i] + r1;
            s2[row + i] = s2[above + i] + r2;
            q[row + i] = q[above + i] + static_cast<std::uint32_t>(rq);
            sq[row + i] = sq[above + i] + static_cast<double>(rq);
        }
        // The last lane group of a row reads up to LANES - 1 columns past the frame's right edge.
        // Repeating the row's final value in the padding keeps those reads on initialised sums.
        for (std::size_t i = static_cast<std::size_t>(width) + 1; i < stride; ++i) {
            s0[row + i] = s0[row + width];
            s1[row + i] = s1[row + width];
            s2[row + i] = s2[row + width];
            q[row + i] = q[row + width];
            sq[row + i] = sq[row + width];
        }
    }
}

// Adds (S - T)^2 / n per cell and channel, for window sum S, template sum T and n pixels; by
// Cauchy-Schwarz this cannot exceed the true squared difference there. With 4 pixels and sums 40
// and 20 it gives 20 * 0.25 * 20 = 100.
void level_bound_scalar(const FrameIntegrals& ints, const BoundLevel& level, int x0, int y,
                        float* out) {
    float acc[LANES] = {};
    float energy[LANES] = {};
    for (int cy = 0; cy < level.gy; ++cy) {
        const std::size_t r0 =
            static_cast<std::size_t>(y + level.yb[cy]) * ints.stride + static_cast<std::size_t>(x0);
        const std::size_t r1 = static_cast<std::size_t>(y + level.yb[cy + 1]) * ints.stride +
                               static_cast<std::size_t>(x0);
        for (int cx = 0; cx < level.gx; ++cx) {
            const int xa = level.xb[cx];
            const int xe = level.xb[cx + 1];
            const int cell = cy * level.gx + cx;
            const float inv = level.inv_area[cell];
            for (int lane = 0; lane < LANES; ++lane) {
                float sum_sq_over_n = 0.0f;
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t* base = ints.sum[c].data();
                    const std::uint32_t s = base[r1 + xe + lane] - base[r0 + xe + lane] -
                                            base[r1 + xa + lane] + base[r0 + xa + lane];
                    const float d = static_cast<float>(static_cast<std::int32_t>(s) -
                                                       level.cell_sum[cell * 3 + c]);
                    acc[lane] += d * inv * d;
                    const float sf = static_cast<float>(static_cast<std::int32_t>(s));
                    sum_sq_over_n += sf * inv * sf;
                }
                if (level.use_deviation) {
                    const std::uint32_t* q = ints.sq32.data();
                    const std::uint32_t e = q[r1 + xe + lane] - q[r0 + xe + lane] -
                                            q[r1 + xa + lane] + q[r0 + xa + lane];
                    const float ef = static_cast<float>(static_cast<std::int32_t>(e));
                    energy[lane] += ef;
                    // Energy left after removing the channel means is the squared deviation from
                    // them. dev_lo and dev_hi bracket its root against float rounding, so a
                    // template deviation inside the bracket adds nothing, and one outside adds
                    // only its distance to the nearer end.
                    const float dev_sq = ef - sum_sq_over_n;
                    const float slack = ef * DEVIATION_REL_ERROR;
                    const float dev_lo = std::sqrt(std::max(dev_sq - slack, 0.0f));
                    const float dev_hi = std::sqrt(dev_sq + slack);
                    const float a = level.templ_deviation[cell];
                    const float lo = std::max(dev_lo - a, 0.0f);
                    const float hi = std::max(a - dev_hi, 0.0f);
                    acc[lane] += lo * lo + hi * hi;
                }
            }
        }
    }
    // Both corrections lower the result so that rounding does not lift it above the true
    // difference. A level without the deviation term leaves energy at 0 and has an energy_slack of
    // 0, so only safety acts.
    for (int lane = 0; lane < LANES; ++lane) {
        out[lane] =
            acc[lane] * level.safety - level.energy_slack * (energy[lane] + level.templ_energy);
    }
}

void bound_row_scalar(const FrameIntegrals& ints, const BoundLevel& level, int y, int window_count,
                      int templ_width, int templ_height, float* bound_out, float* norm_out) {
    const double* top = ints.sq.data() + static_cast<std::size_t>(y) * ints.stride;
    const double* bottom = top + static_cast<std::size_t>(templ_height) * ints.stride;
    // Groups are written whole, so both outputs need room for window_count rounded up to a
    // multiple of LANES.
    for (int x0 = 0; x0 < window_count; x0 += LANES) {
        level_bound_scalar(ints, level, x0, y, bound_out + x0);
        for (int lane = 0; lane < LANES; ++lane) {
            const int x = x0 + lane;
            // Lanes past the last window get a negative norm, which row_minimum_scalar skips and
            // which turns a positive scale into a negative threshold in survivor_masks_scalar.
            if (x >= window_count) {
                norm_out[x] = -1.0f;
                continue;
            }
            const double energy =
                bottom[x + templ_width] - bottom[x] - top[x + templ_width] + top[x];
            norm_out[x] = static_cast<float>(std::sqrt(energy));
        }
    }
}

void survivor_masks_scalar(const float* bound, const float* norm, float scale, int groups,
                           std::uint8_t* masks) {
    for (int g = 0; g < groups; ++g) {
        unsigned m = 0;
        for (int lane = 0; lane < LANES; ++lane) {
            const int i = g * LANES + lane;
            // Bit `lane` of masks[g] stands for window g * LANES + lane. Equality survives, so a
            // window that only ties with the threshold is kept.
            m |= static_cast<unsigned>(bound[i] <= scale * norm[i]) << lane;
        }
        masks[g] = static_cast<std::uint8_t>(m);
    }
}

int row_minimum_scalar(const float* bound, const float* norm, float slack, float templ_energy,
                       int count, float below, float* ratio_out) {
    float best = below;
    int best_x = -1;
    for (int x = 0; x < count; ++x) {
        const float n = norm[x];
        if (n > 0.0f) {
            // Adds back the energy slack that level_bound_scalar subtracted, with n * n as the
            // window energy, to rank windows by the undiminished value. The strict comparison
            // keeps the leftmost of equal ratios; if nothing beats `below`, the result is -1 and
            // *ratio_out is `below`.
            const float ratio = (bound[x] + slack * (n * n + templ_energy)) / n;
            if (ratio < best) {
                best = ratio;
                best_x = x;
            }
        }
    }
    *ratio_out = best;
    return best_x;
}

std::uint64_t ssd_scalar(const std::uint8_t* frame, std::size_t frame_step,
                         const std::uint8_t* templ, std::size_t templ_step, int row_bytes, int rows,
                         std::uint64_t limit) {
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* f = frame + static_cast<std::size_t>(r) * frame_step;
        const std::uint8_t* t = templ + static_cast<std::size_t>(r) * templ_step;
        std::uint64_t row_sum = 0;
        for (int i = 0; i < row_bytes; ++i) {
            const int d = static_cast<int>(f[i]) - static_cast<int>(t[i]);
            row_sum += static_cast<std::uint64_t>(d * d);
        }
        total += row_sum;
        // Tested once per row to keep the inner loop free of branches. A result above limit may
        // therefore be a partial sum and says only that the limit was passed.
        if (total > limit) {
            return total;
        }
    }
    return total;
}

// Initialised by position, so the order here must follow the member order of Kernels.
const Kernels SCALAR_KERNELS{build_integrals_scalar, bound_row_scalar,   level_bound_scalar,
                             survivor_masks_scalar,  row_minimum_scalar, ssd_scalar};

}  // namespace

const Kernels& scalar_kernels() {
    return SCALAR_KERNELS;
}

const Kernels& best_kernels() {
    // The choice is made on the first call and kept; initialisation of a local static is
    // thread-safe.
    static const Kernels* const chosen = [] {
        const Kernels* avx2 = avx2_kernels();
        return avx2 != nullptr ? avx2 : &SCALAR_KERNELS;
    }();
    return *chosen;
}

}  // namespace matching::kernels
