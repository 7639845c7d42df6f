/*
 * Prepares what the bound computation needs to know about a template and keeps it for reuse.
 * prepare_template looks for an entry with the same pixels; on a miss it overwrites the least
 * recently used one, building first the integral and then the grid levels derived from it.
 * configure_levels chooses the grids from coarse to fine, and configure_level fills in cell
 * borders, sums, deviations and the rounding margins that the bound kernels apply.
 */
#include "matching/internal/exact_search.h"
#include "matching/internal/same_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace matching::detail {

// Interleaves four running sums per point, the three channels and then their squares, so a cell's
// values lie close together. Returns the sum of squares over the whole template. The 64-bit
// entries do not wrap, unlike the 32-bit frame sums.
std::uint64_t build_template_integral(const cv::Mat& templ, std::vector<std::int64_t>& out) {
    const int w = templ.cols;
    const int h = templ.rows;
    const std::size_t row_len = static_cast<std::size_t>(w + 1) * TEMPL_ENTRY;
    ensure_size(out, row_len * static_cast<std::size_t>(h + 1));
    std::fill_n(out.begin(), row_len, 0);
    std::uint64_t energy = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = templ.ptr<std::uint8_t>(y);
        std::int64_t* above = out.data() + static_cast<std::size_t>(y) * row_len;
        std::int64_t* row = above + row_len;
        std::int64_t run[TEMPL_ENTRY] = {0, 0, 0, 0};
        row[0] = row[1] = row[2] = row[3] = 0;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::int64_t v = p[3 * x + c];
                run[c] += v;
                run[3] += v * v;
            }
            for (std::size_t c = 0; c < TEMPL_ENTRY; ++c) {
                const std::size_t i = TEMPL_ENTRY * static_cast<std::size_t>(x + 1) + c;
                row[i] = above[i] + run[c];
            }
        }
        energy += static_cast<std::uint64_t>(run[3]);
    }
    return energy;
}

enum class Deviation { Off, On };

// Needs 1 <= gx <= w and 1 <= gy <= h; otherwise a cell could be empty and the divisions by its
// area would fail.
void configure_level(BoundLevel& level, int gx, int gy, int w, int h,
                     const std::vector<std::int64_t>& ti, Deviation deviation) {
    level.gx = gx;
    level.gy = gy;
    level.xb.resize(static_cast<std::size_t>(gx) + 1);
    level.yb.resize(static_cast<std::size_t>(gy) + 1);
    // Spreads the remainder over the cells: w = 10 and gx = 4 give borders 0, 2, 5, 7, 10.
    // Doubling gx keeps these borders and adds new ones between them, which is what makes a finer
    // grid a true refinement.
    for (int i = 0; i <= gx; ++i) {
        level.xb[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(i) * w / gx);
    }
    for (int i = 0; i <= gy; ++i) {
        level.yb[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(i) * h / gy);
    }
    level.cell_sum.resize(static_cast<std::size_t>(gx) * gy * 3);
    level.inv_area.resize(static_cast<std::size_t>(gx) * gy);
    level.templ_deviation.resize(static_cast<std::size_t>(gx) * gy);
    const std::size_t row_len = static_cast<std::size_t>(w + 1) * TEMPL_ENTRY;
    auto at = [&](int y, int x, int c) {
        return ti[static_cast<std::size_t>(y) * row_len +
                  static_cast<std::size_t>(x) * TEMPL_ENTRY + static_cast<std::size_t>(c)];
    };
    std::int64_t max_area = 0;
    for (int cy = 0; cy < gy; ++cy) {
        const int y0 = level.yb[static_cast<std::size_t>(cy)];
        const int y1 = level.yb[static_cast<std::size_t>(cy) + 1];
        for (int cx = 0; cx < gx; ++cx) {
            const int x0 = level.xb[static_cast<std::size_t>(cx)];
            const int x1 = level.xb[static_cast<std::size_t>(cx) + 1];
            const std::size_t cell = static_cast<std::size_t>(cy) * gx + cx;
            const std::int64_t area = static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
            max_area = std::max(max_area, area);
            double sum_sq_over_n = 0.0;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t sum =
                    at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) + at(y0, x0, c);
                level.cell_sum[cell * 3 + static_cast<std::size_t>(c)] =
                    static_cast<std::int32_t>(sum);
                sum_sq_over_n +=
                    static_cast<double>(sum) * static_cast<double>(sum) / static_cast<double>(area);
            }
            const std::int64_t cell_energy =
                at(y1, x1, 3) - at(y0, x1, 3) - at(y1, x0, 3) + at(y0, x0, 3);
            // Root of the energy left after removing the channel means; the clamp absorbs a
            // slightly negative rounding result. Single-channel values 1 and 3 have energy 10 and
            // 4 * 4 / 2 = 8, leaving sqrt(2).
            level.templ_deviation[cell] = static_cast<float>(
                std::sqrt(std::max(0.0, static_cast<double>(cell_energy) - sum_sq_over_n)));
            level.inv_area[cell] = static_cast<float>(1.0 / static_cast<double>(area));
        }
    }
    // Each of the 3 * gx * gy float terms and the running sum round by at most
    // one unit; scaling down by twice the worst total keeps the result below the
    // true bound.
    const double terms = 5.0 * gx * gy + 8.0;
    // A 4 x 4 grid has 5 * 16 + 8 = 88 terms, hence a factor of 1 - 176 * FLOAT_EPS. The floor of
    // 0.5 keeps the bound useful on very fine grids.
    level.safety = static_cast<float>(std::max(0.5, 1.0 - 2.0 * terms * FLOAT_EPS));
    // Cell energies are read from modular 32-bit sums as signed values.
    level.use_deviation =
        deviation == Deviation::On && max_area * MAX_PIXEL_ENERGY < (std::int64_t{1} << 31);
    level.energy_slack = level.use_deviation ? static_cast<float>(DEVIATION_ENERGY_SLACK) : 0.0f;
}

// Coarse to fine grids of cells, each refining the one before.
void configure_levels(std::vector<BoundLevel>& levels, int w, int h,
                      const std::vector<std::int64_t>& ti, std::uint64_t templ_energy) {
    // The coarsest grid twice: first with cell means only (cheap, run for every
    // window), then with the deviation term added.
    std::array<std::array<int, 2>, MAX_LEVELS> grids{};
    // Side of a square cell that would split the template into about COARSE_CELL_COUNT cells. If
    // that count were 8, a 64 x 32 template would get side 16 and a 4 x 2 grid.
    const double side = std::sqrt(static_cast<double>(w) * h / COARSE_CELL_COUNT);
    // The clamps matter for long, thin templates, where rounding could give zero cells or more
    // cells than pixels.
    int gx = std::clamp(static_cast<int>(std::lround(w / side)), 1, w);
    int gy = std::clamp(static_cast<int>(std::lround(h / side)), 1, h);
    int count = 0;
    grids[static_cast<std::size_t>(count++)] = {gx, gy};
    while (count < MAX_LEVELS) {
        // The first pass repeats the coarsest grid and later passes add the doubled ones: 4 x 2, 4
        // x 2, 8 x 4 and so on.
        grids[static_cast<std::size_t>(count++)] = {gx, gy};
        const int next_gx = std::min(2 * gx, w);
        const int next_gy = std::min(2 * gy, h);
        // Stops when neither direction can be split further, or when the next cells would average
        // fewer than MIN_CELL_AREA_PX pixels.
        if ((next_gx == gx && next_gy == gy) ||
            static_cast<std::int64_t>(w) * h <
                static_cast<std::int64_t>(MIN_CELL_AREA_PX) * next_gx * next_gy) {
            break;
        }
        gx = next_gx;
        gy = next_gy;
    }
    levels.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        BoundLevel& level = levels[static_cast<std::size_t>(i)];
        configure_level(level, grids[static_cast<std::size_t>(i)][0],
                        grids[static_cast<std::size_t>(i)][1], w, h, ti,
                        i == 0 ? Deviation::Off : Deviation::On);
        // Set here because configure_level does not receive it; the kernels multiply it by
        // energy_slack.
        level.templ_energy = static_cast<float>(templ_energy);
    }
}

// The returned reference points into the scratch, so a later call that misses may overwrite the
// entry behind it.
PreparedTemplate& prepare_template(Scratch& s, const cv::Mat& templ) {
    ++s.template_uses;
    PreparedTemplate* entry = &s.templates[0];
    for (PreparedTemplate& candidate : s.templates) {
        // A hit compares pixels, not addresses, and keeps the stored hints along with the levels.
        if (same_pixels(candidate.pixels, templ)) {
            candidate.last_use = s.template_uses;
            return candidate;
        }
        // Tracks the entry unused for longest while the search goes on, so a miss needs no second
        // pass.
        if (candidate.last_use < entry->last_use) entry = &candidate;
    }
    // A deep copy, so the caller may change its image afterwards without altering the key compared
    // above.
    templ.copyTo(entry->pixels);
    // Hints belong to the replaced template and must not carry over to the new one.
    entry->hints = {};
    entry->energy = build_template_integral(templ, entry->integral);
    configure_levels(entry->levels, templ.cols, templ.rows, entry->integral, entry->energy);
    entry->last_use = s.template_uses;
    return *entry;
}

}  // namespace matching::detail
