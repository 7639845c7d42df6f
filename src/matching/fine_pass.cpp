#include "matching/internal/exact_search.h"

#include <algorithm>
#include <bit>

namespace matching::detail {

// Every window in row order: coarse bound, then finer bounds, then the exact
// sum, each stage only for windows that the one before could not rule out.
// Gives up (false) once the estimated cost of this pass and the middle one,
// spent or projected over all rows, passes a share of the Fourier search's,
// so that no content costs much more than the Fourier search.
bool Search::fine_pass() {
    const double start_ns = spent_ns_;
    const int projection_rows = std::max(1, ny_ / PROJECTION_MIN_ROWS_DIVISOR);
    const int groups = padded_ / LANES;
    const std::size_t level_count = tp_.levels.size();
    float bound[LANES];
    int group_counter = 0;
    const double exact_ns =
        static_cast<double>(templ_.cols) * templ_.rows * EXACT_NS_PER_TEMPLATE_PX;
    for (int y = 0; y < ny_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * padded_;
        const float* middle = s_.middle_bound.data() + row;
        const float* norm = s_.window_norm.data() + row;
        k_.survivor_masks(middle, norm, prune_scale_, groups, s_.masks.data());
        for (int g = 0; g < groups; ++g) {
            unsigned mask = s_.masks[static_cast<std::size_t>(g)];
            if (mask == 0) {
                continue;
            }
            ++group_counter;
            const int x0 = g * LANES;
            for (std::size_t l = 2; l < level_count && mask != 0; ++l) {
                if (!level_active(l, group_counter)) {
                    continue;
                }
                k_.level_bound(s_.ints, tp_.levels[l], x0, y, bound);
                spent_ns_ +=
                    static_cast<double>(tp_.levels[l].gx) * tp_.levels[l].gy * LEVEL_NS_PER_CELL;
                const int before = lane_count(mask);
                for (int lane = 0; lane < LANES; ++lane) {
                    if (bound[lane] > prune_scale_ * norm[x0 + lane]) {
                        mask &= ~(1u << lane);
                    }
                }
                record(l, before, before - lane_count(mask));
            }
            while (mask != 0) {
                const int lane = std::countr_zero(mask);
                mask &= mask - 1;
                // The limit may have dropped since the mask was made.
                if (middle[x0 + lane] <= prune_scale_ * norm[x0 + lane]) {
                    evaluate(x0 + lane, y);
                    spent_ns_ += exact_ns;
                }
            }
            if (spent_ns_ > budget_ns_) {
                return false;
            }
        }
        const int rows_done = y + 1;
        if (rows_done >= projection_rows &&
            start_ns + (spent_ns_ - start_ns) * ny_ / rows_done > budget_ns_) {
            return false;
        }
    }
    return true;
}

}  // namespace matching::detail
