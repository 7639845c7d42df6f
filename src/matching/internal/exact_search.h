#pragma once

// The exact search of exact_matcher.h, shared by the files of its stages:
// exact_search.cpp (the order of the stages, window values, candidate checks),
// template_levels.cpp (the template's bound levels), bound_passes.cpp (the
// passes over every window), fine_pass.cpp, reduced_search.cpp and
// fourier_verification.cpp. What a thread keeps between searches is in
// search_state.h. Internal to the matching library.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/internal/exact_matcher.h"
#include "matching/internal/match_kernels.h"
#include "matching/internal/search_state.h"

namespace matching::detail {

using kernels::BoundLevel;
using kernels::FrameIntegrals;
using kernels::Kernels;
using kernels::LANES;

// Row minima of a bound (ratio to the window norm) kept as guesses and checked
// exactly before the scan, so that the scan starts with a tight limit.
inline constexpr std::size_t CANDIDATE_COUNT = 32;
// The reduced search: blocks of up to MAX_REDUCTION pixels, leaving the
// template at least this many blocks wide and tall; the best few block
// positions are looked at closely.
inline constexpr int REDUCED_MIN_TEMPL_WIDTH = 8;
inline constexpr int REDUCED_MIN_TEMPL_HEIGHT = 4;
inline constexpr int MAX_REDUCTION = 8;
inline constexpr std::size_t REDUCED_CANDIDATES = 4;
// The reduced search costs about as much as the coarse pass and only tightens
// the limit; it runs when more than this share of the windows is left after
// the middle pass (never for a frame that holds the template: its limit is
// tight after the first guesses). A capped search leaves it out after a frame
// in which no window came within the cap: on such frames it cannot find a
// window under the cap, and a frame that holds the template has a tight limit
// from the first guesses anyway.
inline constexpr double REDUCED_SEARCH_MIN_SURVIVOR_SHARE = 0.02;
// Fallback for content where block-sum bounds prune little. Rough costs on
// x86-64 with AVX2: an exact window sum per template pixel, the Fourier-domain
// correlation per frame pixel (3 channels, one thread).
inline constexpr double EXACT_NS_PER_TEMPLATE_PX = 0.25;
inline constexpr double FOURIER_NS_PER_FRAME_PX = 50.0;
// One cell of a finer bound for 8 windows.
inline constexpr double LEVEL_NS_PER_CELL = 6.0;
// The middle and fine passes may spend this share of the Fourier search's
// cost; once a sixteenth of the rows is done, the fine pass also gives up when
// its cost projected over all rows would pass that share.
inline constexpr double BOUNDS_BUDGET_SHARE = 0.6;
inline constexpr int PROJECTION_MIN_ROWS_DIVISOR = 16;
// Adaptive skipping of finer bound levels that rule out too little.
inline constexpr int PROBE_PERIOD_GROUPS = 64;
inline constexpr long MIN_STATS_WINDOWS = 256;
inline constexpr long MIN_PRUNE_DIVISOR = 4;
inline constexpr long STATS_DECAY_WINDOWS = 1 << 16;
// Cells of the coarsest bound level.
inline constexpr double COARSE_CELL_COUNT = 4.0;
// Finer levels stop before cells get smaller than this (the exact sum is
// cheaper than bounds on tiny cells).
inline constexpr int MIN_CELL_AREA_PX = 4;
inline constexpr int MAX_LEVELS = 32;
// Relative slack added to the pruning limit; far above the float rounding of
// the limit itself (a few 1e-7).
inline constexpr double PRUNE_MARGIN = 1e-5;
// Relative slack on the early exit of the exact sum: a window is dropped only
// when its exact quotient exceeds the best one by more than double rounding.
inline constexpr double EXACT_MARGIN = 1e-9;
// Slack on the deviation term, relative to window plus template energy; some
// ten times its worst float rounding.
inline constexpr double DEVIATION_ENERGY_SLACK = 1e-6;
// Largest energy of 3 channels of one pixel: 3 * 255^2.
inline constexpr std::int64_t MAX_PIXEL_ENERGY = 195075;
// 2^-23: twice the unit roundoff of float.
inline constexpr double FLOAT_EPS = 1.0 / 8388608.0;

// The number of windows set in a mask of LANES windows. A table: the portable
// build has no population-count instruction, and the library call it falls
// back to showed in profiles of the passes that count survivors per group.
inline constexpr std::array<std::uint8_t, 256> LANE_COUNTS = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t m = 1; m < counts.size(); ++m) {
        counts[m] = static_cast<std::uint8_t>(counts[m / 2] + (m & 1u));
    }
    return counts;
}();

inline int lane_count(unsigned mask) {
    static_assert(LANES <= 8, "masks of up to 8 windows");
    return LANE_COUNTS[mask & 0xffu];
}

struct LevelStats {
    long seen = 0;
    long pruned = 0;
};

struct Candidate {
    float ratio;
    int index;
};

class Search {
  public:
    // value_cap: windows whose value exceeds it may be ruled out without their
    // exact value (infinity: the exact search).
    Search(const cv::Mat& frame, const cv::Mat& templ, const Kernels& k, Scratch& s,
           PreparedTemplate& prepared, double value_cap, FrameUse frame_use, CapUse cap_use)
        : frame_(frame),
          templ_(templ),
          k_(k),
          s_(s),
          tp_(prepared),
          templ_energy_(prepared.energy),
          templ_norm_(std::sqrt(static_cast<double>(prepared.energy))),
          nx_(frame.cols - templ.cols + 1),
          ny_(frame.rows - templ.rows + 1),
          padded_(((frame.cols - templ.cols + 1) + LANES - 1) / LANES * LANES),
          fourier_ns_(static_cast<double>(frame.cols) * frame.rows * FOURIER_NS_PER_FRAME_PX),
          budget_ns_(fourier_ns_ * BOUNDS_BUDGET_SHARE),
          value_cap_(value_cap),
          frame_use_(frame_use),
          cap_use_(cap_use) {}

    ExactMatch run();
    bool used_fourier_fallback() const { return fourier_fallback_; }
    bool took_deviation_first() const { return deviation_first_; }

  private:
    // The bound passes, and the Fourier search if they give up.
    void search_with_bounds(SearchHint& hint);

    void prepare_frame();

    std::uint64_t window_energy(int x, int y) const {
        const FrameIntegrals& ints = s_.ints;
        const double* top = ints.sq.data() + static_cast<std::size_t>(y) * ints.stride + x;
        const double* bottom = top + static_cast<std::size_t>(templ_.rows) * ints.stride;
        const int w = templ_.cols;
        return static_cast<std::uint64_t>(bottom[w] - bottom[0] - top[w] + top[0]);
    }

    // The value a window must not exceed to matter: the best one so far, and
    // no more than the cap.
    double limit_value() const { return std::min(best_value_, value_cap_); }

    // The limit that the float bounds must exceed: limit * |T| * (1 + margin);
    // multiplied by a window's |I| it bounds limit * sqrt(T2 * I2) from above.
    void update_prune_scale() {
        prune_scale_ = static_cast<float>(limit_value() * templ_norm_ * (1.0 + PRUNE_MARGIN));
    }

    void evaluate(int x, int y);

    // Keeps the best few row minima of the ratio bound / norm.
    class CandidateHeap {
      public:
        float worst() const {
            return filled_ == CANDIDATE_COUNT ? heap_.front().ratio
                                              : std::numeric_limits<float>::infinity();
        }
        void push(Candidate c) {
            if (filled_ == CANDIDATE_COUNT) {
                std::pop_heap(heap_.begin(), heap_.end(), by_ratio);
                heap_.back() = c;
            } else {
                heap_[filled_++] = c;
            }
            std::push_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(filled_),
                           by_ratio);
        }
        // Best first.
        std::span<const Candidate> sorted() {
            std::sort_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(filled_),
                           by_ratio);
            return {heap_.data(), filled_};
        }

      private:
        static bool by_ratio(const Candidate& a, const Candidate& b) { return a.ratio < b.ratio; }
        std::array<Candidate, CANDIDATE_COUNT> heap_{};
        std::size_t filled_ = 0;
    };

    // Offers the best window of one row, by the ratio of the level's bound
    // (without its rounding slack) to the window norm.
    void offer_row_minimum(CandidateHeap& heap, const BoundLevel& level, const float* bound,
                           const float* norm, int y) const;

    // The candidates, best guess first.
    void check_candidates(CandidateHeap& heap);

    // One window.
    void check_window(int x, int y) { check_group(x, y, 1u); }

    // The windows x0 + lane of row y for the lanes set in mask: the finer bounds
    // while a bound for the whole group costs less than half the exact sums it
    // may save, then the exact sums of the windows left.
    void check_group(int x0, int y, unsigned mask);

    // Block means of frame and template (blocks of f x f pixels), the
    // normalised squared difference at every block position, and the
    // neighbourhoods of the best few block positions checked at full
    // resolution. Only a guess for the limit: any outcome is exact.
    void reduced_search();

    // Every window within `radius` of (cx, cy), a lane group at a time.
    void evaluate_area(int cx, int cy, int radius);

    void reduce_frame(int f, int fw, int fh);

    void reduce_template(int f, int tw, int th);

    // Level 0 (cell means on the coarsest grid) and window norms for every
    // window; the best row minima are checked first.
    void coarse_pass() { pass_over_every_window(tp_.levels[0], s_.coarse_bound); }

    // Level 1 and window norms for every window, into the middle pass's bounds;
    // the best row minima are checked first. Replaces the coarse and middle
    // passes.
    void deviation_pass() { pass_over_every_window(tp_.levels[1], s_.middle_bound); }

    void pass_over_every_window(const BoundLevel& level, std::vector<float>& bounds);

    // Level 1 (the coarsest grid with the deviation term) for the windows that
    // level 0 leaves; stored for the fine pass, +inf for the others. Its row
    // minima, a much better guess than those of level 0, are checked next.
    bool middle_pass();

    // How many windows pass the middle bound under the current limit, counted
    // up to at least count_up_to.
    long middle_survivors(long count_up_to);

    // The correlation of every window in double precision through the Fourier
    // domain, which with the exact window energies gives each window's squared
    // difference to within twice the correlation's error bound; then the exact
    // value of every window whose lower estimate does not exceed the smallest
    // upper estimate, in row order.
    void verify_fourier_estimate();

    // Whether finer level l is worth its cost: it is skipped while it rules out
    // under a quarter of the windows it sees, and rechecked every few groups.
    bool level_active(std::size_t l, int group_counter) const {
        const LevelStats& st = stats_[l];
        return group_counter % PROBE_PERIOD_GROUPS == 0 || st.seen < MIN_STATS_WINDOWS ||
               st.pruned * MIN_PRUNE_DIVISOR >= st.seen;
    }

    void record(std::size_t l, int seen, int pruned) {
        LevelStats& st = stats_[l];
        st.seen += seen;
        st.pruned += pruned;
        if (st.seen > STATS_DECAY_WINDOWS) {
            st.seen /= 2;
            st.pruned /= 2;
        }
    }

    // Every window in row order: coarse bound, then finer bounds, then the exact
    // sum, each stage only for windows that the one before could not rule out.
    // Gives up (false) once the estimated cost of this pass and the middle one,
    // spent or projected over all rows, passes a share of the Fourier search's,
    // so that no content costs much more than the Fourier search.
    bool fine_pass();

    const cv::Mat& frame_;
    const cv::Mat& templ_;
    const Kernels& k_;
    Scratch& s_;
    PreparedTemplate& tp_;
    const std::uint64_t templ_energy_;
    const double templ_norm_;
    const int nx_;
    const int ny_;
    const int padded_;
    double best_value_ = std::numeric_limits<double>::infinity();
    int best_index_ = std::numeric_limits<int>::max();
    float prune_scale_ = std::numeric_limits<float>::infinity();
    std::array<LevelStats, MAX_LEVELS> stats_{};
    // Estimated cost of the middle and fine passes so far, and its ceiling: a
    // share of the Fourier search's cost.
    double spent_ns_ = 0.0;
    long level0_survivors_ = 0;  // windows that the coarse pass's bound leaves
    const double fourier_ns_;
    const double budget_ns_;
    bool fourier_fallback_ = false;
    bool deviation_first_ = false;
    const double value_cap_;
    const FrameUse frame_use_;
    const CapUse cap_use_;
};

}  // namespace matching::detail
