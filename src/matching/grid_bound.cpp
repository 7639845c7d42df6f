#include "matching/grid_bound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace matching::detail {
namespace {

constexpr int CHANNELS = 3;
// Entries per template integral element: three sums and the energy.
constexpr std::size_t TEMPL_INTEGRAL_ENTRY = 4;
// Floats per vector lane group of the dot product: the stored rows are whole
// multiples of it.
constexpr int ROW_FLOAT_MULTIPLE = 8;
constexpr int ROW_BLOCK_MULTIPLE = ROW_FLOAT_MULTIPLE / GRID_BLOCK_FLOATS;
// 2^-24: the unit roundoff of float.
constexpr double FLOAT_UNIT_ROUNDOFF = 1.0 / 16777216.0;

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

// sqrt(energy - sum_c sum_c^2 / n), rounded up to a float. Every operand is an
// integer (or one divided by a power of two) far below 2^53, so the difference
// is exact in double; the float is nudged one step up past the rounded root.
float deviation_norm(double energy, const double (&sum)[CHANNELS]) {
    constexpr double n = GRID_BLOCK_PX * GRID_BLOCK_PX;
    double dev_sq = energy;
    for (const double s : sum) dev_sq -= s * s / n;
    if (!(dev_sq > 0.0)) return 0.0f;
    return std::nextafter(static_cast<float>(std::sqrt(dev_sq)),
                          std::numeric_limits<float>::infinity());
}

}  // namespace

void build_grid_template(const std::vector<std::int64_t>& ti, int w, int h, GridTemplate& out) {
    constexpr int g = GRID_BLOCK_PX;
    constexpr double n = GRID_BLOCK_PX * GRID_BLOCK_PX;
    out.row_blocks = ceil_div(ceil_div(w + g - 1, g), ROW_BLOCK_MULTIPLE) * ROW_BLOCK_MULTIPLE;
    const std::size_t row_floats = static_cast<std::size_t>(out.row_blocks) * GRID_BLOCK_FLOATS;
    const std::size_t row_len = static_cast<std::size_t>(w + 1) * TEMPL_INTEGRAL_ENTRY;
    auto at = [&](int y, int x, int c) {
        return ti[static_cast<std::size_t>(y) * row_len +
                  static_cast<std::size_t>(x) * TEMPL_INTEGRAL_ENTRY + static_cast<std::size_t>(c)];
    };
    std::size_t total = 0;
    for (int p = 0; p < GRID_PHASES; ++p) {
        out.offset[static_cast<std::size_t>(p)] = total;
        out.rows[static_cast<std::size_t>(p)] = ceil_div(h + p / g, g);
        total += row_floats * static_cast<std::size_t>(out.rows[static_cast<std::size_t>(p)]);
    }
    out.data.assign(total, 0.0f);
    for (int p = 0; p < GRID_PHASES; ++p) {
        const int px = p % g, py = p / g;
        const int blocks_across = ceil_div(w + px, g);
        float* phase = out.data.data() + out.offset[static_cast<std::size_t>(p)];
        for (int j = 0; j < out.rows[static_cast<std::size_t>(p)]; ++j) {
            const int y0 = std::max(0, j * g - py), y1 = std::min(h, j * g + g - py);
            float* row = phase + static_cast<std::size_t>(j) * row_floats;
            for (int i = 0; i < blocks_across; ++i) {
                const int x0 = std::max(0, i * g - px), x1 = std::min(w, i * g + g - px);
                double sum[CHANNELS];
                for (int c = 0; c < CHANNELS; ++c) {
                    sum[c] = static_cast<double>(at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) +
                                                 at(y0, x0, c));
                }
                const auto energy = static_cast<double>(at(y1, x1, 3) - at(y0, x1, 3) -
                                                        at(y1, x0, 3) + at(y0, x0, 3));
                float* block = row + static_cast<std::size_t>(i) * GRID_BLOCK_FLOATS;
                // A block sum is at most 16 * 255: divided by 16 it is exact.
                for (int c = 0; c < CHANNELS; ++c) block[c] = static_cast<float>(sum[c] / n);
                block[CHANNELS] = deviation_norm(energy, sum);
            }
        }
    }
}

void build_grid_frame(const kernels::FrameIntegrals& ints, int row_blocks, GridFrame& out) {
    constexpr int g = GRID_BLOCK_PX;
    out.cols = ceil_div(ints.width, g);
    out.rows = ceil_div(ints.height, g);
    out.stride = static_cast<std::size_t>(out.cols + row_blocks) * GRID_BLOCK_FLOATS;
    const std::size_t needed = out.stride * static_cast<std::size_t>(out.rows);
    if (out.data.size() < needed) out.data.resize(needed);
    for (int v = 0; v < out.rows; ++v) {
        const std::size_t r0 = static_cast<std::size_t>(v * g) * ints.stride;
        const std::size_t r1 =
            static_cast<std::size_t>(std::min(v * g + g, ints.height)) * ints.stride;
        float* row = out.data.data() + static_cast<std::size_t>(v) * out.stride;
        for (int u = 0; u < out.cols; ++u) {
            const std::size_t c0 = static_cast<std::size_t>(u * g);
            const std::size_t c1 = static_cast<std::size_t>(std::min(u * g + g, ints.width));
            auto box = [&](const std::vector<std::uint32_t>& plane) {
                return static_cast<double>(static_cast<std::uint32_t>(
                    plane[r1 + c1] - plane[r0 + c1] - plane[r1 + c0] + plane[r0 + c0]));
            };
            double sum[CHANNELS];
            for (int c = 0; c < CHANNELS; ++c) sum[c] = box(ints.sum[c]);
            float* block = row + static_cast<std::size_t>(u) * GRID_BLOCK_FLOATS;
            for (int c = 0; c < CHANNELS; ++c) block[c] = static_cast<float>(sum[c]);
            block[CHANNELS] = deviation_norm(box(ints.sq32), sum);
        }
        std::fill(row + static_cast<std::size_t>(out.cols) * GRID_BLOCK_FLOATS, row + out.stride,
                  0.0f);
    }
}

double grid_correlation_bound(const GridFrame& frame, const GridTemplate& templ,
                              const kernels::Kernels& k, int x, int y) {
    constexpr int g = GRID_BLOCK_PX;
    const auto phase = static_cast<std::size_t>((y % g) * g + x % g);
    const int rows = templ.rows[phase];
    const int row_floats = templ.row_blocks * GRID_BLOCK_FLOATS;
    const float* f = frame.data.data() + static_cast<std::size_t>(y / g) * frame.stride +
                     static_cast<std::size_t>(x / g) * GRID_BLOCK_FLOATS;
    const double sum = k.grid_dot(f, frame.stride, templ.data.data() + templ.offset[phase],
                                  static_cast<std::size_t>(row_floats), row_floats, rows);
    // Each lane of the float sum adds at most this many products, all of them
    // non-negative (and exact: a block sum times an exact sum / 16, or rounded
    // once inside a fused multiply-add); the lanes are added in double. The
    // relative error of such a sum is below (terms + 1) * u / (1 - (terms + 1) * u),
    // which twice (terms + 2) * u covers while that stays below a half.
    const double terms = static_cast<double>(rows) * row_floats / ROW_FLOAT_MULTIPLE;
    return sum * (1.0 + 2.0 * (terms + 2.0) * FLOAT_UNIT_ROUNDOFF);
}

}  // namespace matching::detail
