#include "detection/exact_matcher.h"

#include "detection/fourier_correlation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace detection {
namespace {

using kernels::BoundLevel;
using kernels::FrameIntegrals;
using kernels::Kernels;
using kernels::LANES;

// Row minima of a bound (ratio to the window norm) kept as guesses and checked
// exactly before the scan, so that the scan starts with a tight limit.
constexpr std::size_t CANDIDATE_COUNT = 32;
// The reduced search: blocks of up to MAX_REDUCTION pixels, leaving the
// template at least this many blocks wide and tall; the best few block
// positions are looked at closely.
constexpr int REDUCED_MIN_TEMPL_WIDTH = 8;
constexpr int REDUCED_MIN_TEMPL_HEIGHT = 4;
constexpr int MAX_REDUCTION = 8;
constexpr std::size_t REDUCED_CANDIDATES = 4;
// The reduced search costs about as much as the coarse pass and only tightens
// the limit; it runs when more than this share of the windows is left after
// the middle pass (never for a frame that holds the template: its limit is
// tight after the first guesses).
constexpr double REDUCED_SEARCH_MIN_SURVIVOR_SHARE = 0.02;
// Fallback for content where block-sum bounds prune little. Rough costs on
// x86-64 with AVX2: an exact window sum per template pixel, the Fourier-domain
// correlation per frame pixel (3 channels, one thread).
constexpr double EXACT_NS_PER_TEMPLATE_PX = 0.25;
constexpr double FOURIER_NS_PER_FRAME_PX = 50.0;
// One cell of a finer bound for 8 windows.
constexpr double LEVEL_NS_PER_CELL = 6.0;
// The middle and fine passes may spend this share of the Fourier search's
// cost; once a sixteenth of the rows is done, the fine pass also gives up when
// its cost projected over all rows would pass that share.
constexpr double BOUNDS_BUDGET_SHARE = 0.6;
constexpr int PROJECTION_MIN_ROWS_DIVISOR = 16;
// Adaptive skipping of finer bound levels that rule out too little.
constexpr int PROBE_PERIOD_GROUPS = 64;
constexpr long MIN_STATS_WINDOWS = 256;
constexpr long MIN_PRUNE_DIVISOR = 4;
constexpr long STATS_DECAY_WINDOWS = 1 << 16;
// Cells of the coarsest bound level.
constexpr double COARSE_CELL_COUNT = 4.0;
// Finer levels stop before cells get smaller than this (the exact sum is
// cheaper than bounds on tiny cells).
constexpr int MIN_CELL_AREA_PX = 4;
constexpr int MAX_LEVELS = 32;
// Relative slack added to the pruning limit; far above the float rounding of
// the limit itself (a few 1e-7).
constexpr double PRUNE_MARGIN = 1e-5;
// Relative slack on the early exit of the exact sum: a window is dropped only
// when its exact quotient exceeds the best one by more than double rounding.
constexpr double EXACT_MARGIN = 1e-9;
// Slack on the deviation term, relative to window plus template energy; some
// ten times its worst float rounding.
constexpr double DEVIATION_ENERGY_SLACK = 1e-6;
// Largest energy of 3 channels of one pixel: 3 * 255^2.
constexpr std::int64_t MAX_PIXEL_ENERGY = 195075;
// 2^-23: twice the unit roundoff of float.
constexpr double FLOAT_EPS = 1.0 / 8388608.0;

struct LevelStats {
    long seen = 0;
    long pruned = 0;
};

struct Candidate {
    float ratio;
    int index;
};

// What the frames before (on one thread, with the same sizes) suggest for the
// next one; only speed depends on it.
//
// Which bound the pass over every window takes: cell means alone are cheap and
// rule out almost every window of a frame that holds the template; in most
// frames without it they rule out little, and the bound with the deviation
// term, which the next pass needs anyway, is cheaper taken at once.
//
// Whether the bounds are tried at all: on textured content (fine grain in
// both the frame and the template) they rule out nothing, and the Fourier
// search is taken at once while the frames stay like that, unless the window
// where the template last matched matches again, which makes the limit tight
// from the start (a game draws its meter in the same place every time), and
// that tight limit has not failed the bounds before (on noise every window's
// value is low, and none is tight enough).
enum class FirstPass { CellMeans, WithDeviation };
enum class BoundsOutlook { Promising, FailedLastFrame };

struct SearchHint {
    FirstPass pass = FirstPass::CellMeans;
    BoundsOutlook outlook = BoundsOutlook::Promising;
    int match_index = -1;              // the last window with a value up to MATCH_LIKE_VALUE
    bool match_failed_bounds = false;  // the bounds gave up although it matched
    cv::Size frame_size;
    cv::Size templ_size;
};

// A value this low (a score of at least 0.9) makes a window the place where the
// template shows.
constexpr double MATCH_LIKE_VALUE = 0.1;

// Cell means go first again when the deviation bound leaves under this share
// of the windows; the deviation bound goes first when cell means leave over
// the other share.
constexpr double CELL_MEANS_FIRST_BELOW_SHARE = 0.05;
constexpr double DEVIATION_FIRST_ABOVE_SHARE = 0.5;

struct Scratch {
    FrameIntegrals ints;
    std::vector<float> coarse_bound;  // per window row, padded to whole lane groups
    std::vector<float> window_norm;   // sqrt of window energy, -1 in the padding
    std::vector<float> middle_bound;  // level 1 bound, +inf where level 0 ruled out
    std::vector<std::uint8_t> masks;
    std::vector<BoundLevel> levels;
    std::vector<std::int64_t> templ_integral;  // (h + 1) x (w + 1) x (3 sums, energy)
    std::vector<std::uint8_t> reduced_frame;   // block means, 3 channels
    std::vector<std::uint8_t> reduced_templ;
    std::vector<std::uint64_t> reduced_energy;  // integral of the reduced frame's energy
    std::uint64_t reduced_templ_energy = 0;
    SearchHint hint;
};

Scratch& thread_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

template <typename T>
void ensure_size(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) {
        v.resize(n);
    }
}

constexpr std::size_t TEMPL_ENTRY = 4;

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

void configure_level(BoundLevel& level, int gx, int gy, int w, int h,
                     const std::vector<std::int64_t>& ti, Deviation deviation) {
    level.gx = gx;
    level.gy = gy;
    level.xb.resize(static_cast<std::size_t>(gx) + 1);
    level.yb.resize(static_cast<std::size_t>(gy) + 1);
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
            level.templ_deviation[cell] = static_cast<float>(
                std::sqrt(std::max(0.0, static_cast<double>(cell_energy) - sum_sq_over_n)));
            level.inv_area[cell] = static_cast<float>(1.0 / static_cast<double>(area));
        }
    }
    // Each of the 3 * gx * gy float terms and the running sum round by at most
    // one unit; scaling down by twice the worst total keeps the result below the
    // true bound.
    const double terms = 5.0 * gx * gy + 8.0;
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
    const double side = std::sqrt(static_cast<double>(w) * h / COARSE_CELL_COUNT);
    int gx = std::clamp(static_cast<int>(std::lround(w / side)), 1, w);
    int gy = std::clamp(static_cast<int>(std::lround(h / side)), 1, h);
    int count = 0;
    grids[static_cast<std::size_t>(count++)] = {gx, gy};
    while (count < MAX_LEVELS) {
        grids[static_cast<std::size_t>(count++)] = {gx, gy};
        const int next_gx = std::min(2 * gx, w);
        const int next_gy = std::min(2 * gy, h);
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
        level.templ_energy = static_cast<float>(templ_energy);
    }
}

}  // namespace

void build_frame_integrals(const cv::Mat& frame, const kernels::Kernels& k,
                           kernels::FrameIntegrals& ints);

namespace {

class Search {
  public:
    Search(const cv::Mat& frame, const cv::Mat& templ, const Kernels& k, Scratch& s,
           std::uint64_t templ_energy)
        : frame_(frame),
          templ_(templ),
          k_(k),
          s_(s),
          templ_energy_(templ_energy),
          templ_norm_(std::sqrt(static_cast<double>(templ_energy))),
          nx_(frame.cols - templ.cols + 1),
          ny_(frame.rows - templ.rows + 1),
          padded_(((frame.cols - templ.cols + 1) + LANES - 1) / LANES * LANES),
          fourier_ns_(static_cast<double>(frame.cols) * frame.rows * FOURIER_NS_PER_FRAME_PX),
          budget_ns_(fourier_ns_ * BOUNDS_BUDGET_SHARE) {}

    ExactMatch run() {
        SearchHint& hint = s_.hint;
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
        hint.outlook =
            fourier_fallback_ ? BoundsOutlook::FailedLastFrame : BoundsOutlook::Promising;
        if (best_value_ <= MATCH_LIKE_VALUE && best_index_ != hint.match_index) {
            hint.match_index = best_index_;
            hint.match_failed_bounds = false;
        }
        return ExactMatch{cv::Point(best_index_ % nx_, best_index_ / nx_), best_value_};
    }

    bool used_fourier_fallback() const { return fourier_fallback_; }
    bool took_deviation_first() const { return deviation_first_; }

  private:
    // The bound passes, and the Fourier search if they give up.
    void search_with_bounds(SearchHint& hint) {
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
        if (bounds_finished && middle_survivors(many) >= many) {
            reduced_search();
        }
        bounds_finished = bounds_finished && fine_pass();
        if (!bounds_finished) {
            fourier_fallback_ = true;
            verify_fourier_estimate();
        }
    }

    void prepare_frame() {
        FrameIntegrals& ints = s_.ints;
        build_frame_integrals(frame_, k_, ints);
        const std::size_t cells = static_cast<std::size_t>(padded_) * static_cast<std::size_t>(ny_);
        ensure_size(s_.coarse_bound, cells);
        ensure_size(s_.window_norm, cells);
        ensure_size(s_.middle_bound, cells);
        ensure_size(s_.masks, static_cast<std::size_t>(padded_ / LANES));
    }

    std::uint64_t window_energy(int x, int y) const {
        const FrameIntegrals& ints = s_.ints;
        const double* top = ints.sq.data() + static_cast<std::size_t>(y) * ints.stride + x;
        const double* bottom = top + static_cast<std::size_t>(templ_.rows) * ints.stride;
        const int w = templ_.cols;
        return static_cast<std::uint64_t>(bottom[w] - bottom[0] - top[w] + top[0]);
    }

    // The limit that the float bounds must exceed: best * |T| * (1 + margin);
    // multiplied by a window's |I| it bounds best * sqrt(T2 * I2) from above.
    void update_prune_scale() {
        prune_scale_ = static_cast<float>(best_value_ * templ_norm_ * (1.0 + PRUNE_MARGIN));
    }

    void evaluate(int x, int y) {
        const std::uint64_t energy = window_energy(x, y);
        const double denom =
            std::sqrt(static_cast<double>(templ_energy_) * static_cast<double>(energy));
        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        if (best_value_ <= 1.0) {
            const double l = best_value_ * denom * (1.0 + EXACT_MARGIN) + 1.0;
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
                           const float* norm, int y) const {
        float ratio = 0.0f;
        const int x = k_.row_minimum(bound, norm, level.energy_slack, level.templ_energy, nx_,
                                     heap.worst(), &ratio);
        if (x >= 0) {
            heap.push(Candidate{ratio, y * nx_ + x});
        }
    }

    // The candidates, best guess first.
    void check_candidates(CandidateHeap& heap) {
        for (const Candidate& c : heap.sorted()) {
            check_window(c.index % nx_, c.index / nx_);
        }
    }

    // One window.
    void check_window(int x, int y) { check_group(x, y, 1u); }

    // The windows x0 + lane of row y for the lanes set in mask: the finer bounds
    // while a bound for the whole group costs less than half the exact sums it
    // may save, then the exact sums of the windows left.
    void check_group(int x0, int y, unsigned mask) {
        float bound[LANES];
        const float* norm = s_.window_norm.data() + static_cast<std::size_t>(y) * padded_ + x0;
        const double exact_ns =
            static_cast<double>(templ_.cols) * templ_.rows * EXACT_NS_PER_TEMPLATE_PX;
        for (std::size_t l = 1; l < s_.levels.size() && mask != 0; ++l) {
            const BoundLevel& level = s_.levels[l];
            if (static_cast<double>(level.gx) * level.gy * LEVEL_NS_PER_CELL >
                0.5 * exact_ns * std::popcount(mask)) {
                break;
            }
            k_.level_bound(s_.ints, level, x0, y, bound);
            for (int lane = 0; lane < LANES; ++lane) {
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

    // Block means of frame and template (blocks of f x f pixels), the
    // normalised squared difference at every block position, and the
    // neighbourhoods of the best few block positions checked at full
    // resolution. Only a guess for the limit: any outcome is exact.
    void reduced_search() {
        const int f = std::clamp(
            std::min(templ_.cols / REDUCED_MIN_TEMPL_WIDTH, templ_.rows / REDUCED_MIN_TEMPL_HEIGHT),
            1, MAX_REDUCTION);
        if (f < 2) {
            return;
        }
        const int fw = frame_.cols / f, fh = frame_.rows / f;
        const int tw = templ_.cols / f, th = templ_.rows / f;
        reduce_frame(f, fw, fh);
        reduce_template(f, tw, th);
        const std::uint64_t t2 = s_.reduced_templ_energy;
        if (t2 == 0) {
            return;
        }
        const std::size_t row_bytes = static_cast<std::size_t>(fw) * 3;
        std::array<Candidate, REDUCED_CANDIDATES> top{};
        for (Candidate& c : top) {
            c = {std::numeric_limits<float>::infinity(), -1};
        }
        const std::uint64_t* e = s_.reduced_energy.data();
        const std::size_t estride = static_cast<std::size_t>(fw) + 1;
        for (int v = 0; v + th <= fh; ++v) {
            for (int u = 0; u + tw <= fw; ++u) {
                const std::uint64_t i2 = e[(v + th) * estride + u + tw] - e[v * estride + u + tw] -
                                         e[(v + th) * estride + u] + e[v * estride + u];
                const std::uint64_t ssd =
                    k_.ssd(s_.reduced_frame.data() + v * row_bytes + 3 * u, row_bytes,
                           s_.reduced_templ.data(), static_cast<std::size_t>(tw) * 3, tw * 3, th,
                           std::numeric_limits<std::uint64_t>::max());
                const float value = static_cast<float>(normalised_sqdiff(ssd, t2, i2));
                if (value < top.back().ratio) {
                    std::size_t pos = top.size() - 1;
                    while (pos > 0 && top[pos - 1].ratio > value) {
                        top[pos] = top[pos - 1];
                        --pos;
                    }
                    top[pos] = {value, v * fw + u};
                }
            }
        }
        // Every window within f pixels of the best block positions.
        for (const Candidate& c : top) {
            if (c.index >= 0) {
                evaluate_area((c.index % fw) * f, (c.index / fw) * f, f);
            }
        }
    }

    // Every window within `radius` of (cx, cy), a lane group at a time.
    void evaluate_area(int cx, int cy, int radius) {
        const int x_first = std::max(0, cx - radius);
        const int x_last = std::min(nx_ - 1, cx + radius);
        for (int y = std::max(0, cy - radius); y <= std::min(ny_ - 1, cy + radius); ++y) {
            for (int x0 = x_first; x0 <= x_last; x0 += LANES) {
                const int lanes = std::min(LANES, x_last - x0 + 1);
                check_group(x0, y, (1u << lanes) - 1u);
            }
        }
    }

    void reduce_frame(int f, int fw, int fh) {
        ensure_size(s_.reduced_frame, static_cast<std::size_t>(fw) * fh * 3);
        ensure_size(s_.reduced_energy, static_cast<std::size_t>(fw + 1) * (fh + 1));
        const FrameIntegrals& ints = s_.ints;
        const std::size_t estride = static_cast<std::size_t>(fw) + 1;
        std::fill_n(s_.reduced_energy.begin(), estride, 0);
        const std::uint32_t area = static_cast<std::uint32_t>(f * f);
        for (int v = 0; v < fh; ++v) {
            const std::size_t r0 = static_cast<std::size_t>(v * f) * ints.stride;
            const std::size_t r1 = r0 + static_cast<std::size_t>(f) * ints.stride;
            std::uint64_t run = 0;
            s_.reduced_energy[(v + 1) * estride] = 0;
            for (int u = 0; u < fw; ++u) {
                const std::size_t x0 = static_cast<std::size_t>(u * f),
                                  x1 = x0 + static_cast<std::size_t>(f);
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t* p = ints.sum[c].data();
                    const std::uint32_t sum = p[r1 + x1] - p[r0 + x1] - p[r1 + x0] + p[r0 + x0];
                    const std::uint32_t mean = (sum + area / 2) / area;
                    s_.reduced_frame[(static_cast<std::size_t>(v) * fw + u) * 3 + c] =
                        static_cast<std::uint8_t>(mean);
                    run += mean * mean;
                }
                s_.reduced_energy[(v + 1) * estride + u + 1] =
                    s_.reduced_energy[v * estride + u + 1] + run;
            }
        }
    }

    void reduce_template(int f, int tw, int th) {
        ensure_size(s_.reduced_templ, static_cast<std::size_t>(tw) * th * 3);
        const std::vector<std::int64_t>& ti = s_.templ_integral;
        const std::size_t row_len = static_cast<std::size_t>(templ_.cols + 1) * TEMPL_ENTRY;
        auto at = [&](int y, int x, int c) {
            return ti[static_cast<std::size_t>(y) * row_len +
                      static_cast<std::size_t>(x) * TEMPL_ENTRY + static_cast<std::size_t>(c)];
        };
        const std::int64_t area = static_cast<std::int64_t>(f) * f;
        std::uint64_t energy = 0;
        for (int v = 0; v < th; ++v) {
            for (int u = 0; u < tw; ++u) {
                const int x0 = u * f, x1 = x0 + f, y0 = v * f, y1 = y0 + f;
                for (int c = 0; c < 3; ++c) {
                    const std::int64_t sum =
                        at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) + at(y0, x0, c);
                    const std::int64_t mean = (sum + area / 2) / area;
                    s_.reduced_templ[(static_cast<std::size_t>(v) * tw + u) * 3 + c] =
                        static_cast<std::uint8_t>(mean);
                    energy += static_cast<std::uint64_t>(mean * mean);
                }
            }
        }
        s_.reduced_templ_energy = energy;
    }

    // Level 0 (cell means on the coarsest grid) and window norms for every
    // window; the best row minima are checked first.
    void coarse_pass() { pass_over_every_window(s_.levels[0], s_.coarse_bound); }

    // Level 1 and window norms for every window, into the middle pass's bounds;
    // the best row minima are checked first. Replaces the coarse and middle
    // passes.
    void deviation_pass() { pass_over_every_window(s_.levels[1], s_.middle_bound); }

    void pass_over_every_window(const BoundLevel& level, std::vector<float>& bounds) {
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
    bool middle_pass() {
        CandidateHeap heap;
        const double group_ns =
            static_cast<double>(s_.levels[1].gx) * s_.levels[1].gy * LEVEL_NS_PER_CELL;
        const int groups = padded_ / LANES;
        const BoundLevel& level = s_.levels[1];
        for (int y = 0; y < ny_; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * padded_;
            const float* norm = s_.window_norm.data() + row;
            float* bound = s_.middle_bound.data() + row;
            k_.survivor_masks(s_.coarse_bound.data() + row, norm, prune_scale_, groups,
                              s_.masks.data());
            bool any = false;
            for (int g = 0; g < groups; ++g) {
                level0_survivors_ += std::popcount(s_.masks[static_cast<std::size_t>(g)]);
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
    long middle_survivors(long count_up_to) {
        const int groups = padded_ / LANES;
        long survivors = 0;
        for (int y = 0; y < ny_; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * padded_;
            k_.survivor_masks(s_.middle_bound.data() + row, s_.window_norm.data() + row,
                              prune_scale_, groups, s_.masks.data());
            for (int g = 0; g < groups; ++g) {
                survivors += std::popcount(s_.masks[static_cast<std::size_t>(g)]);
            }
            if (survivors >= count_up_to) {
                break;
            }
        }
        return survivors;
    }

    // The correlation of every window in double precision through the Fourier
    // domain, which with the exact window energies gives each window's squared
    // difference to within twice the correlation's error bound; then the exact
    // value of every window whose lower estimate does not exceed the smallest
    // upper estimate, in row order.
    void verify_fourier_estimate() {
        Correlation correlation = correlate_in_frequency_domain(frame_, templ_);
        const double ssd_error = 2.0 * correlation.error_bound;
        const double t2 = static_cast<double>(templ_energy_);
        // Each window's lower estimate (in place of its correlation), and the
        // smallest upper estimate of any window's value. Windows of zero
        // energy have the value 1 and are left out: a window with that value
        // comes first anyway (0, 0 was evaluated at the start).
        double upper_min = best_value_;
        for (int y = 0; y < ny_; ++y) {
            double* row = correlation.values.ptr<double>(y);
            for (int x = 0; x < nx_; ++x) {
                const double i2 = static_cast<double>(window_energy(x, y));
                const double denom = std::sqrt(t2 * i2);
                if (denom > 0.0) {
                    const double ssd = t2 + i2 - 2.0 * row[x];
                    upper_min = std::min(upper_min, (ssd + ssd_error) / denom);
                    row[x] = (ssd - ssd_error) / denom;
                } else {
                    row[x] = std::numeric_limits<double>::infinity();
                }
            }
        }
        const double limit = upper_min * (1.0 + EXACT_MARGIN);
        for (int y = 0; y < ny_; ++y) {
            const double* row = correlation.values.ptr<double>(y);
            for (int x = 0; x < nx_; ++x) {
                if (row[x] <= limit) {
                    evaluate(x, y);
                }
            }
        }
    }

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
    bool fine_pass() {
        const double start_ns = spent_ns_;
        const int projection_rows = std::max(1, ny_ / PROJECTION_MIN_ROWS_DIVISOR);
        const int groups = padded_ / LANES;
        const std::size_t level_count = s_.levels.size();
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
                    k_.level_bound(s_.ints, s_.levels[l], x0, y, bound);
                    spent_ns_ +=
                        static_cast<double>(s_.levels[l].gx) * s_.levels[l].gy * LEVEL_NS_PER_CELL;
                    const int before = std::popcount(mask);
                    for (int lane = 0; lane < LANES; ++lane) {
                        if (bound[lane] > prune_scale_ * norm[x0 + lane]) {
                            mask &= ~(1u << lane);
                        }
                    }
                    record(l, before, before - std::popcount(mask));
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

    const cv::Mat& frame_;
    const cv::Mat& templ_;
    const Kernels& k_;
    Scratch& s_;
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
};

}  // namespace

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
                                      const kernels::Kernels& kernels, SearchStats* stats) {
    CV_Assert(frame.type() == CV_8UC3 && templ.type() == CV_8UC3);
    CV_Assert(!templ.empty() && templ.cols <= frame.cols && templ.rows <= frame.rows);
    Scratch& scratch = thread_scratch();
    const std::uint64_t templ_energy = build_template_integral(templ, scratch.templ_integral);
    if (templ_energy == 0) {
        // A black template has zero energy: every window's value is 1.
        return ExactMatch{cv::Point(0, 0), 1.0};
    }
    configure_levels(scratch.levels, templ.cols, templ.rows, scratch.templ_integral, templ_energy);
    Search search(frame, templ, kernels, scratch, templ_energy);
    const ExactMatch match = search.run();
    if (stats != nullptr) {
        stats->fourier_fallback = search.used_fourier_fallback();
        stats->deviation_first = search.took_deviation_first();
    }
    return match;
}

}  // namespace detection
