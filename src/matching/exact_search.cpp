#include "matching/internal/exact_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "matching/internal/block_refutation.h"
#include "matching/thread_buffers.h"

namespace matching {
namespace detail {

Scratch& thread_scratch() {
    return PerThread<Scratch>::local();
}

void release_search_scratch() {
    PerThread<Scratch>::release();
}

namespace {

// The first pass on block sums settles frames whose windows are all far from
// the template in brightness (dark or flat screens, menus); on busy frames it
// settles nothing and costs a pass over the frame. After a frame it did not
// settle it is left out for this many frames on the thread, then tried again.
constexpr int BLOCK_PASS_RETRY_FRAMES = 16;

int& block_pass_frames_left_out() {
    thread_local int frames = 0;
    return frames;
}

bool block_pass_due() {
    int& frames = block_pass_frames_left_out();
    if (frames == 0) return true;
    --frames;
    return false;
}

void block_pass_outcome(bool settled) {
    block_pass_frames_left_out() = settled ? 0 : BLOCK_PASS_RETRY_FRAMES;
}

}  // namespace

ExactMatch Search::run() {
    const bool capped = value_cap_ < std::numeric_limits<double>::infinity();
    SearchHint& hint = tp_.hints[!capped ? 0 : cap_use_ == CapUse::Decision ? 1 : 2];
    update_prune_scale();
    if (hint.frame_size != frame_.size() || hint.templ_size != templ_.size()) {
        hint = SearchHint{};
        hint.frame_size = frame_.size();
        hint.templ_size = templ_.size();
    }
    prepare_frame();
    evaluate(0, 0);
    if (hint.match_index >= 0) {
        evaluate(hint.match_index % nx_, hint.match_index / nx_);
    }
    const bool matches_again = best_value_ <= MATCH_LIKE_VALUE;
    if (hint.outlook == BoundsOutlook::FailedLastFrame &&
        (!matches_again || hint.match_failed_bounds)) {
        fourier_fallback_ = true;
        verify_fourier_estimate();
    } else {
        search_with_bounds(hint);
        if (hint.outlook == BoundsOutlook::FailedLastFrame && fourier_fallback_) {
            hint.match_failed_bounds = true;
        }
    }
    hint.outlook = fourier_fallback_ ? BoundsOutlook::FailedLastFrame : BoundsOutlook::Promising;
    hint.last_within_cap = best_value_ <= value_cap_;
    if (best_value_ <= MATCH_LIKE_VALUE && best_index_ != hint.match_index) {
        hint.match_index = best_index_;
        hint.match_failed_bounds = false;
    }
    if (best_value_ > value_cap_) return ExactMatch{cv::Point(0, 0), best_value_, false};
    return ExactMatch{cv::Point(best_index_ % nx_, best_index_ / nx_), best_value_, true};
}

// The bound passes, and the Fourier search if they give up.
void Search::search_with_bounds(SearchHint& hint) {
    bool bounds_finished = true;
    const long windows = static_cast<long>(nx_) * ny_;
    if (hint.pass == FirstPass::CellMeans) {
        coarse_pass();
        bounds_finished = middle_pass();
        if (level0_survivors_ > DEVIATION_FIRST_ABOVE_SHARE * static_cast<double>(windows)) {
            hint.pass = FirstPass::WithDeviation;
        }
    } else {
        deviation_first_ = true;
        deviation_pass();
        const auto few = static_cast<long>(CELL_MEANS_FIRST_BELOW_SHARE * windows);
        if (middle_survivors(few) < few) {
            hint.pass = FirstPass::CellMeans;
        }
    }
    const auto many = static_cast<long>(REDUCED_SEARCH_MIN_SURVIVOR_SHARE * windows) + 1;
    if (hint.last_within_cap && bounds_finished && middle_survivors(many) >= many) {
        reduced_search();
    }
    bounds_finished = bounds_finished && fine_pass();
    if (!bounds_finished) {
        fourier_fallback_ = true;
        verify_fourier_estimate();
    }
}

void Search::prepare_frame() {
    FrameIntegrals& ints = s_.ints;
    const bool same = frame_use_ == FrameUse::SameAsLastSearch &&
                      s_.integrals_data == frame_.data && s_.integrals_size == frame_.size() &&
                      s_.integrals_step == frame_.step;
    if (!same) {
        build_frame_integrals(frame_, k_, ints);
        s_.integrals_data = frame_.data;
        s_.integrals_size = frame_.size();
        s_.integrals_step = frame_.step;
    }
    const std::size_t cells = static_cast<std::size_t>(padded_) * static_cast<std::size_t>(ny_);
    ensure_size(s_.coarse_bound, cells);
    ensure_size(s_.window_norm, cells);
    ensure_size(s_.middle_bound, cells);
    ensure_size(s_.masks, static_cast<std::size_t>(padded_ / LANES));
}

void Search::evaluate(int x, int y) {
    const std::uint64_t energy = window_energy(x, y);
    const double denom =
        std::sqrt(static_cast<double>(templ_energy_) * static_cast<double>(energy));
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (limit_value() <= 1.0) {
        const double l = limit_value() * denom * (1.0 + EXACT_MARGIN) + 1.0;
        if (l < 1.8e19) {
            limit = static_cast<std::uint64_t>(l);
        }
    }
    const std::uint64_t ssd =
        k_.ssd(frame_.ptr<std::uint8_t>(y) + 3 * static_cast<std::size_t>(x), frame_.step,
               templ_.data, templ_.step, templ_.cols * 3, templ_.rows, limit);
    if (ssd > limit) {
        return;
    }
    const double value = normalised_sqdiff(ssd, templ_energy_, energy);
    const int index = y * nx_ + x;
    if (value < best_value_ || (value == best_value_ && index < best_index_)) {
        best_value_ = value;
        best_index_ = index;
        update_prune_scale();
    }
}

// The candidates, best guess first.
void Search::check_candidates(CandidateHeap& heap) {
    for (const Candidate& c : heap.sorted()) {
        check_window(c.index % nx_, c.index / nx_);
    }
}

// The windows x0 + lane of row y for the lanes set in mask: the finer bounds
// while a bound for the whole group costs less than half the exact sums it
// may save, then the exact sums of the windows left.
void Search::check_group(int x0, int y, unsigned mask) {
    float bound[LANES];
    const float* norm = s_.window_norm.data() + static_cast<std::size_t>(y) * padded_ + x0;
    const double exact_ns =
        static_cast<double>(templ_.cols) * templ_.rows * EXACT_NS_PER_TEMPLATE_PX;
    for (std::size_t l = 1; l < tp_.levels.size() && mask != 0; ++l) {
        const BoundLevel& level = tp_.levels[l];
        if (static_cast<double>(level.gx) * level.gy * LEVEL_NS_PER_CELL >
            0.5 * exact_ns * lane_count(mask)) {
            break;
        }
        k_.level_bound(s_.ints, level, x0, y, bound);
        // Only the lanes still in the mask: past the last window of the last
        // row the norms end, so an unset lane may lie outside the buffer.
        for (unsigned rest = mask; rest != 0; rest &= rest - 1) {
            const int lane = std::countr_zero(rest);
            if (bound[lane] > prune_scale_ * norm[lane]) {
                mask &= ~(1u << lane);
            }
        }
    }
    while (mask != 0) {
        const int lane = std::countr_zero(mask);
        mask &= mask - 1;
        evaluate(x0 + lane, y);
    }
}

}  // namespace detail

using detail::build_template_integral;
using detail::configure_levels;
using detail::ensure_size;
using detail::Scratch;
using detail::Search;
using detail::thread_scratch;
using kernels::LANES;

double normalised_sqdiff(std::uint64_t ssd, std::uint64_t templ_energy,
                         std::uint64_t window_energy) {
    const double denom =
        std::sqrt(static_cast<double>(templ_energy) * static_cast<double>(window_energy));
    const double num = static_cast<double>(ssd);
    if (!(num < denom)) {
        return 1.0;
    }
    return num / denom;
}

void build_frame_integrals(const cv::Mat& frame, const kernels::Kernels& k,
                           kernels::FrameIntegrals& ints) {
    ints.width = frame.cols;
    ints.height = frame.rows;
    ints.stride = static_cast<std::size_t>(frame.cols) + 1 + LANES;
    const std::size_t n = ints.stride * static_cast<std::size_t>(frame.rows + 1);
    for (auto& plane : ints.sum) {
        ensure_size(plane, n);
    }
    ensure_size(ints.sq32, n);
    ensure_size(ints.sq, n);
    k.build_integrals(frame.data, frame.step, ints);
}

std::uint64_t build_bound_levels(const cv::Mat& templ, std::vector<kernels::BoundLevel>& levels) {
    std::vector<std::int64_t> integral;
    const std::uint64_t templ_energy = build_template_integral(templ, integral);
    configure_levels(levels, templ.cols, templ.rows, integral, templ_energy);
    return templ_energy;
}

ExactMatch exact_sqdiff_normed_search(const cv::Mat& frame, const cv::Mat& templ,
                                      const kernels::Kernels& kernels, SearchStats* stats,
                                      double value_cap, FrameUse frame_use, CapUse cap_use) {
    CV_Assert(frame.type() == CV_8UC3 && templ.type() == CV_8UC3);
    CV_Assert(!templ.empty() && templ.cols <= frame.cols && templ.rows <= frame.rows);
    Scratch& scratch = thread_scratch();
    // Integrals are taken over only from the search just before, and only when
    // it built them: a search that settles a frame without them leaves none.
    if (frame_use == FrameUse::New) scratch.integrals_data = nullptr;
    detail::PreparedTemplate& prepared = detail::prepare_template(scratch, templ);
    const std::uint64_t templ_energy = prepared.energy;
    if (templ_energy == 0) {
        // A black template has zero energy: every window's value is 1.
        return ExactMatch{cv::Point(0, 0), 1.0, 1.0 <= value_cap};
    }
    if (value_cap < 1.0 && cap_use == CapUse::Decision && detail::block_pass_due()) {
        // Frames far from the cap in brightness are settled by a pass on block
        // sums, without the integral images of the whole frame.
        const auto settled =
            detail::refute_by_blocks(frame, templ, kernels, templ_energy, value_cap);
        detail::block_pass_outcome(settled.has_value());
        if (settled) {
            if (stats != nullptr) *stats = SearchStats{};
            return *settled;
        }
    }
    Search search(frame, templ, kernels, scratch, prepared, value_cap, frame_use, cap_use);
    const ExactMatch match = search.run();
    if (stats != nullptr) {
        stats->fourier_fallback = search.used_fourier_fallback();
        stats->deviation_first = search.took_deviation_first();
    }
    return match;
}

}  // namespace matching