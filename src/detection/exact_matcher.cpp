#include "detection/exact_matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace detection {
namespace {

using kernels::BoundLevel;
using kernels::FrameIntegrals;
using kernels::Kernels;
using kernels::LANES;

// Windows ranked best by the coarse bound, checked exactly before the scan so
// that the scan starts with a tight limit.
constexpr int CANDIDATE_COUNT = 16;
// Cells of the coarsest bound level.
constexpr double COARSE_CELL_COUNT = 4.0;
// Finer levels stop before cells get smaller than this (the exact sum is
// cheaper than bounds on tiny cells).
constexpr int MIN_CELL_AREA_PX = 8;
constexpr int MAX_LEVELS = 32;
// Relative slack added to the pruning limit; far above the float rounding of
// the limit itself (a few 1e-7).
constexpr double PRUNE_MARGIN = 1e-5;
// Relative slack on the early exit of the exact sum: a window is dropped only
// when its exact quotient exceeds the best one by more than double rounding.
constexpr double EXACT_MARGIN = 1e-9;
// 2^-23: twice the unit roundoff of float.
constexpr double FLOAT_EPS = 1.0 / 8388608.0;

struct Candidate {
    float ratio;
    int index;
};

struct Scratch {
    FrameIntegrals ints;
    std::vector<float> coarse_bound;  // per window row, padded to whole lane groups
    std::vector<float> window_norm;   // sqrt of window energy, -1 in the padding
    std::vector<std::uint8_t> masks;
    std::vector<BoundLevel> levels;
    std::vector<std::int64_t> templ_integral;  // (h + 1) x (w + 1) x 3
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

std::uint64_t build_template_integral(const cv::Mat& templ, std::vector<std::int64_t>& out) {
    const int w = templ.cols;
    const int h = templ.rows;
    const std::size_t row_len = static_cast<std::size_t>(w + 1) * 3;
    ensure_size(out, row_len * static_cast<std::size_t>(h + 1));
    std::fill_n(out.begin(), row_len, 0);
    std::uint64_t energy = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = templ.ptr<std::uint8_t>(y);
        std::int64_t* above = out.data() + static_cast<std::size_t>(y) * row_len;
        std::int64_t* row = above + row_len;
        std::int64_t run[3] = {0, 0, 0};
        row[0] = row[1] = row[2] = 0;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::int64_t v = p[3 * x + c];
                run[c] += v;
                energy += static_cast<std::uint64_t>(v * v);
                row[3 * (x + 1) + c] = above[3 * (x + 1) + c] + run[c];
            }
        }
    }
    return energy;
}

void configure_level(BoundLevel& level, int gx, int gy, int w, int h,
                     const std::vector<std::int64_t>& ti) {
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
    const std::size_t row_len = static_cast<std::size_t>(w + 1) * 3;
    auto at = [&](int y, int x, int c) {
        return ti[static_cast<std::size_t>(y) * row_len + static_cast<std::size_t>(x) * 3 +
                  static_cast<std::size_t>(c)];
    };
    for (int cy = 0; cy < gy; ++cy) {
        const int y0 = level.yb[static_cast<std::size_t>(cy)];
        const int y1 = level.yb[static_cast<std::size_t>(cy) + 1];
        for (int cx = 0; cx < gx; ++cx) {
            const int x0 = level.xb[static_cast<std::size_t>(cx)];
            const int x1 = level.xb[static_cast<std::size_t>(cx) + 1];
            const std::size_t cell = static_cast<std::size_t>(cy) * gx + cx;
            for (int c = 0; c < 3; ++c) {
                level.cell_sum[cell * 3 + static_cast<std::size_t>(c)] = static_cast<std::int32_t>(
                    at(y1, x1, c) - at(y0, x1, c) - at(y1, x0, c) + at(y0, x0, c));
            }
            level.inv_area[cell] = static_cast<float>(1.0 / ((x1 - x0) * (y1 - y0)));
        }
    }
    // Each of the 3 * gx * gy float terms and the running sum round by at most
    // one unit; scaling down by twice the worst total keeps the result below the
    // true bound.
    const double terms = 3.0 * gx * gy + 8.0;
    level.safety = static_cast<float>(std::max(0.5, 1.0 - 2.0 * terms * FLOAT_EPS));
}

// Coarse to fine grids of cells, each refining the one before.
void configure_levels(std::vector<BoundLevel>& levels, int w, int h,
                      const std::vector<std::int64_t>& ti) {
    std::array<std::array<int, 2>, MAX_LEVELS> grids{};
    const double side = std::sqrt(static_cast<double>(w) * h / COARSE_CELL_COUNT);
    int gx = std::clamp(static_cast<int>(std::lround(w / side)), 1, w);
    int gy = std::clamp(static_cast<int>(std::lround(h / side)), 1, h);
    int count = 0;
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
        configure_level(levels[static_cast<std::size_t>(i)], grids[static_cast<std::size_t>(i)][0],
                        grids[static_cast<std::size_t>(i)][1], w, h, ti);
    }
}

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
          padded_(((frame.cols - templ.cols + 1) + LANES - 1) / LANES * LANES) {}

    ExactMatch run() {
        prepare_frame();
        evaluate(0, 0);
        coarse_pass();
        fine_pass();
        return ExactMatch{cv::Point(best_index_ % nx_, best_index_ / nx_), best_value_};
    }

  private:
    void prepare_frame() {
        FrameIntegrals& ints = s_.ints;
        ints.width = frame_.cols;
        ints.height = frame_.rows;
        ints.stride = static_cast<std::size_t>(frame_.cols) + 1 + LANES;
        const std::size_t n = ints.stride * static_cast<std::size_t>(frame_.rows + 1);
        for (auto& plane : ints.sum) {
            ensure_size(plane, n);
        }
        ensure_size(ints.sq, n);
        k_.build_integrals(frame_.data, frame_.step, ints);
        const std::size_t cells = static_cast<std::size_t>(padded_) * static_cast<std::size_t>(ny_);
        ensure_size(s_.coarse_bound, cells);
        ensure_size(s_.window_norm, cells);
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

    // Coarse bounds and window norms for every window; the best few by the
    // ratio bound / norm are checked exactly.
    void coarse_pass() {
        std::array<Candidate, CANDIDATE_COUNT> top{};
        int filled = 0;
        float worst = std::numeric_limits<float>::infinity();
        const BoundLevel& coarse = s_.levels.front();
        for (int y = 0; y < ny_; ++y) {
            float* bound = s_.coarse_bound.data() + static_cast<std::size_t>(y) * padded_;
            float* norm = s_.window_norm.data() + static_cast<std::size_t>(y) * padded_;
            k_.bound_row(s_.ints, coarse, y, nx_, templ_.cols, templ_.rows, bound, norm);
            for (int x = 0; x < nx_; ++x) {
                if (norm[x] > 0.0f && bound[x] < worst * norm[x]) {
                    const Candidate c{bound[x] / norm[x], y * nx_ + x};
                    int pos = std::min(filled, CANDIDATE_COUNT - 1);
                    while (pos > 0 && top[static_cast<std::size_t>(pos) - 1].ratio > c.ratio) {
                        top[static_cast<std::size_t>(pos)] = top[static_cast<std::size_t>(pos) - 1];
                        --pos;
                    }
                    top[static_cast<std::size_t>(pos)] = c;
                    filled = std::min(filled + 1, CANDIDATE_COUNT);
                    if (filled == CANDIDATE_COUNT) {
                        worst = top.back().ratio;
                    }
                }
            }
        }
        for (int i = 0; i < filled; ++i) {
            const int index = top[static_cast<std::size_t>(i)].index;
            evaluate(index % nx_, index / nx_);
        }
    }

    // Every window in row order: coarse bound, then finer bounds, then the exact
    // sum, each stage only for windows that the one before could not rule out.
    void fine_pass() {
        const int groups = padded_ / LANES;
        const std::size_t level_count = s_.levels.size();
        float bound[LANES];
        for (int y = 0; y < ny_; ++y) {
            const float* coarse = s_.coarse_bound.data() + static_cast<std::size_t>(y) * padded_;
            const float* norm = s_.window_norm.data() + static_cast<std::size_t>(y) * padded_;
            k_.survivor_masks(coarse, norm, prune_scale_, groups, s_.masks.data());
            for (int g = 0; g < groups; ++g) {
                unsigned mask = s_.masks[static_cast<std::size_t>(g)];
                if (mask == 0) {
                    continue;
                }
                const int x0 = g * LANES;
                for (std::size_t l = 1; l < level_count && mask != 0; ++l) {
                    k_.level_bound(s_.ints, s_.levels[l], x0, y, bound);
                    for (int lane = 0; lane < LANES; ++lane) {
                        if (bound[lane] > prune_scale_ * norm[x0 + lane]) {
                            mask &= ~(1u << lane);
                        }
                    }
                }
                while (mask != 0) {
                    const int lane = std::countr_zero(mask);
                    mask &= mask - 1;
                    if (s_.coarse_bound[static_cast<std::size_t>(y) * padded_ + x0 + lane] <=
                        prune_scale_ * norm[x0 + lane]) {
                        evaluate(x0 + lane, y);
                    }
                }
            }
        }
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

ExactMatch exact_sqdiff_normed_search(const cv::Mat& frame, const cv::Mat& templ,
                                      const kernels::Kernels& kernels) {
    CV_Assert(frame.type() == CV_8UC3 && templ.type() == CV_8UC3);
    CV_Assert(!templ.empty() && templ.cols <= frame.cols && templ.rows <= frame.rows);
    Scratch& scratch = thread_scratch();
    const std::uint64_t templ_energy = build_template_integral(templ, scratch.templ_integral);
    if (templ_energy == 0) {
        // A black template has zero energy: every window's value is 1.
        return ExactMatch{cv::Point(0, 0), 1.0};
    }
    configure_levels(scratch.levels, templ.cols, templ.rows, scratch.templ_integral);
    return Search(frame, templ, kernels, scratch, templ_energy).run();
}

}  // namespace detection
