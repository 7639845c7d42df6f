#include "matching/internal/exact_search.h"

#include <algorithm>
#include <limits>

namespace matching::detail {

void Search::pass_over_every_window(const BoundLevel& level, std::vector<float>& bounds) {
    CandidateHeap heap;
    for (int y = 0; y < ny_; ++y) {
        float* bound = bounds.data() + static_cast<std::size_t>(y) * padded_;
        float* norm = s_.window_norm.data() + static_cast<std::size_t>(y) * padded_;
        k_.bound_row(s_.ints, level, y, nx_, templ_.cols, templ_.rows, bound, norm);
        offer_row_minimum(heap, level, bound, norm, y);
    }
    check_candidates(heap);
}

// Level 1 (the coarsest grid with the deviation term) for the windows that
// level 0 leaves; stored for the fine pass, +inf for the others. Its row
// minima, a much better guess than those of level 0, are checked next.
bool Search::middle_pass() {
    CandidateHeap heap;
    const double group_ns =
        static_cast<double>(tp_.levels[1].gx) * tp_.levels[1].gy * LEVEL_NS_PER_CELL;
    const int groups = padded_ / LANES;
    const BoundLevel& level = tp_.levels[1];
    for (int y = 0; y < ny_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * padded_;
        const float* norm = s_.window_norm.data() + row;
        float* bound = s_.middle_bound.data() + row;
        k_.survivor_masks(s_.coarse_bound.data() + row, norm, prune_scale_, groups,
                          s_.masks.data());
        bool any = false;
        for (int g = 0; g < groups; ++g) {
            level0_survivors_ += lane_count(s_.masks[static_cast<std::size_t>(g)]);
            if (s_.masks[static_cast<std::size_t>(g)] == 0) {
                std::fill_n(bound + g * LANES, LANES, std::numeric_limits<float>::infinity());
            } else {
                k_.level_bound(s_.ints, level, g * LANES, y, bound + g * LANES);
                spent_ns_ += group_ns;
                any = true;
            }
        }
        if (any) {
            offer_row_minimum(heap, level, bound, norm, y);
        }
        if (spent_ns_ > budget_ns_) {
            return false;
        }
    }
    check_candidates(heap);
    return true;
}

// How many windows pass the middle bound under the current limit, counted
// up to at least count_up_to.
long Search::middle_survivors(long count_up_to) {
    const int groups = padded_ / LANES;
    long survivors = 0;
    for (int y = 0; y < ny_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * padded_;
        k_.survivor_masks(s_.middle_bound.data() + row, s_.window_norm.data() + row, prune_scale_,
                          groups, s_.masks.data());
        for (int g = 0; g < groups; ++g) {
            survivors += lane_count(s_.masks[static_cast<std::size_t>(g)]);
        }
        if (survivors >= count_up_to) {
            break;
        }
    }
    return survivors;
}

// Offers the best window of one row, by the ratio of the level's bound
// (without its rounding slack) to the window norm.
void Search::offer_row_minimum(CandidateHeap& heap, const BoundLevel& level, const float* bound,
                               const float* norm, int y) const {
    float ratio = 0.0f;
    const int x = k_.row_minimum(bound, norm, level.energy_slack, level.templ_energy, nx_,
                                 heap.worst(), &ratio);
    if (x >= 0) {
        heap.push(Candidate{ratio, y * nx_ + x});
    }
}

}  // namespace matching::detail
