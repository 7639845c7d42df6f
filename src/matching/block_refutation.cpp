#include "matching/internal/block_refutation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "matching/internal/exact_search.h"
#include "matching/thread_buffers.h"

namespace matching::detail {
namespace {

// Side of a block in pixels: a frame of 621 x 456 gives some 17 000 groups of
// windows, each bounded at the cost of a few window bounds.
constexpr int BLOCK_PX = 4;
// Template cells are at least this many blocks across (the bound loses up to
// two blocks' width on each side of a cell) and at most this many per side.
constexpr int CELL_MIN_BLOCKS = 4;
constexpr int MAX_CELLS_PER_SIDE = 4;
// The block integrals repeat their last row and column this many times, so
// that the groups of the last row and column may look at blocks past the frame
// (which hold no pixels).
constexpr int INTEGRAL_PAD = 2;
// Keeps every sum the bound takes (over a cell and the blocks around it) below
// 2^31, so that modular 32-bit integrals give them exactly.
constexpr std::int64_t MAX_TEMPLATE_AREA_PX = std::int64_t{1} << 20;
// The float bound (at most 3 * 16 terms, each rounded a few times) is below
// the true one by far less than this share.
constexpr float BOUND_SAFETY = 1.0f - 1e-4f;
// Relative slack on the double threshold (one square root and two products).
constexpr double THRESHOLD_MARGIN = 1e-9;
// The windows left are checked one by one (window energy and exact sum) when
// that costs less than this; otherwise the full search answers.
constexpr double DIRECT_CHECK_BUDGET_NS = 600'000.0;

struct Cell {
    // Block offsets from the group's block (u, v), ends exclusive.
    int in_x0, in_x1, in_y0, in_y1;      // inside the cell at every offset of the group
    int out_x0, out_x1, out_y0, out_y1;  // touched by the cell at some offset
    std::array<std::int32_t, 3> templ_sum;
    float inv_area;
};

struct BlockScratch {
    std::vector<std::uint16_t> row_sum;  // per byte of a row, summed over the block's rows
    std::vector<std::uint32_t> row_sq;
    std::array<std::vector<std::uint32_t>, 3> sum;  // integral of block sums per channel
    std::vector<std::uint64_t> energy;              // integral of block energies
    std::vector<float> bound;                       // per group of one group row
    std::vector<int> survivors;                     // groups left, v * groups across + u
    std::vector<std::uint8_t> zeros;                // one template row of zeros
    std::vector<Cell> cells;
};

BlockScratch& block_scratch() {
    return PerThread<BlockScratch>::local();
}

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

struct BlockGrid {
    int cols = 0;  // blocks across, the last one possibly narrower
    int rows = 0;
    std::size_t stride = 0;
};

BlockGrid build_block_integrals(const cv::Mat& frame, int f, BlockScratch& s) {
    const int width = frame.cols, height = frame.rows;
    BlockGrid g{ceil_div(width, f), ceil_div(height, f), 0};
    g.stride = static_cast<std::size_t>(g.cols) + 1 + INTEGRAL_PAD;
    const std::size_t n = g.stride * static_cast<std::size_t>(g.rows + 1 + INTEGRAL_PAD);
    for (auto& plane : s.sum) ensure_size(plane, n);
    ensure_size(s.energy, n);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    ensure_size(s.row_sum, row_bytes);
    ensure_size(s.row_sq, row_bytes);
    for (std::size_t i = 0; i < g.stride; ++i) {
        s.sum[0][i] = s.sum[1][i] = s.sum[2][i] = 0;
        s.energy[i] = 0;
    }
    std::uint16_t* row_sum = s.row_sum.data();
    std::uint32_t* row_sq = s.row_sq.data();
    for (int v = 0; v < g.rows; ++v) {
        std::fill_n(row_sum, row_bytes, 0);
        std::fill_n(row_sq, row_bytes, 0);
        for (int y = v * f; y < std::min(v * f + f, height); ++y) {
            const std::uint8_t* p = frame.ptr<std::uint8_t>(y);
            for (std::size_t i = 0; i < row_bytes; ++i) {
                row_sum[i] = static_cast<std::uint16_t>(row_sum[i] + p[i]);
                row_sq[i] += static_cast<std::uint32_t>(p[i]) * p[i];
            }
        }
        const std::size_t above = static_cast<std::size_t>(v) * g.stride;
        const std::size_t row = above + g.stride;
        std::array<std::uint32_t, 3> run{};
        std::uint64_t run_energy = 0;
        for (auto& plane : s.sum) plane[row] = 0;
        s.energy[row] = 0;
        for (int u = 0; u < g.cols; ++u) {
            for (int x = u * f; x < std::min(u * f + f, width); ++x) {
                const std::size_t i = 3 * static_cast<std::size_t>(x);
                run[0] += row_sum[i];
                run[1] += row_sum[i + 1];
                run[2] += row_sum[i + 2];
                run_energy += std::uint64_t{row_sq[i]} + row_sq[i + 1] + row_sq[i + 2];
            }
            const std::size_t at = static_cast<std::size_t>(u) + 1;
            for (int c = 0; c < 3; ++c) s.sum[c][row + at] = s.sum[c][above + at] + run[c];
            s.energy[row + at] = s.energy[above + at] + run_energy;
        }
        for (std::size_t i = static_cast<std::size_t>(g.cols) + 1; i < g.stride; ++i) {
            for (auto& plane : s.sum) plane[row + i] = plane[row + g.cols];
            s.energy[row + i] = s.energy[row + g.cols];
        }
    }
    const std::size_t last = static_cast<std::size_t>(g.rows) * g.stride;
    for (int pad = 1; pad <= INTEGRAL_PAD; ++pad) {
        const std::size_t row = last + static_cast<std::size_t>(pad) * g.stride;
        for (auto& plane : s.sum) std::copy_n(plane.begin() + last, g.stride, plane.begin() + row);
        std::copy_n(s.energy.begin() + last, g.stride, s.energy.begin() + row);
    }
    return g;
}

// The template's cells and their block offsets for a group of f x f windows.
void configure_cells(const cv::Mat& templ, int f, std::vector<Cell>& cells) {
    const int w = templ.cols, h = templ.rows;
    const int gx = std::clamp(w / (CELL_MIN_BLOCKS * f), 1, MAX_CELLS_PER_SIDE);
    const int gy = std::clamp(h / (CELL_MIN_BLOCKS * f), 1, MAX_CELLS_PER_SIDE);
    cells.clear();
    for (int cy = 0; cy < gy; ++cy) {
        const int y0 = cy * h / gy, y1 = (cy + 1) * h / gy;
        for (int cx = 0; cx < gx; ++cx) {
            const int x0 = cx * w / gx, x1 = (cx + 1) * w / gx;
            Cell cell{};
            // Windows x in [fu, fu + f) cover [x + x0, x + x1): all of them
            // cover [fu + f - 1 + x0, fu + x1), some of them [fu + x0, fu + f - 1 + x1).
            cell.in_x0 = ceil_div(f - 1 + x0, f);
            cell.in_x1 = std::max(cell.in_x0, x1 / f);
            cell.in_y0 = ceil_div(f - 1 + y0, f);
            cell.in_y1 = std::max(cell.in_y0, y1 / f);
            cell.out_x0 = x0 / f;
            cell.out_x1 = (f - 2 + x1) / f + 1;
            cell.out_y0 = y0 / f;
            cell.out_y1 = (f - 2 + y1) / f + 1;
            const cv::Scalar sum = cv::sum(templ(cv::Rect(x0, y0, x1 - x0, y1 - y0)));
            for (int c = 0; c < 3; ++c) cell.templ_sum[c] = static_cast<std::int32_t>(sum[c]);
            cell.inv_area = static_cast<float>(1.0 / (static_cast<double>(x1 - x0) * (y1 - y0)));
            cells.push_back(cell);
        }
    }
}

// Adds one cell's bound (one channel) for the groups u in [0, count) of a group
// row: rows o0/o1 and i0/i1 of the integral, offsets of the cell's columns.
void add_cell_bound(const std::uint32_t* p, std::size_t o0, std::size_t o1, std::size_t i0,
                    std::size_t i1, const Cell& cell, std::int32_t templ_sum, int count,
                    float* bound) {
    const std::uint32_t* oa = p + o0 + cell.out_x0;
    const std::uint32_t* ob = p + o0 + cell.out_x1;
    const std::uint32_t* oc = p + o1 + cell.out_x0;
    const std::uint32_t* od = p + o1 + cell.out_x1;
    const std::uint32_t* ia = p + i0 + cell.in_x0;
    const std::uint32_t* ib = p + i0 + cell.in_x1;
    const std::uint32_t* ic = p + i1 + cell.in_x0;
    const std::uint32_t* id = p + i1 + cell.in_x1;
    const float inv = cell.inv_area;
    for (int u = 0; u < count; ++u) {
        const auto outer = static_cast<std::int32_t>(od[u] - ob[u] - oc[u] + oa[u]);
        const auto inner = static_cast<std::int32_t>(id[u] - ib[u] - ic[u] + ia[u]);
        const std::int32_t d = std::max(std::max(inner - templ_sum, templ_sum - outer), 0);
        const auto df = static_cast<float>(d);
        bound[u] += df * df * inv;
    }
}

class DirectCheck {
  public:
    DirectCheck(const cv::Mat& frame, const cv::Mat& templ, const kernels::Kernels& k,
                std::uint64_t templ_energy, double value_cap, const std::uint8_t* zeros)
        : frame_(frame),
          templ_(templ),
          k_(k),
          templ_energy_(templ_energy),
          value_cap_(value_cap),
          zeros_(zeros) {}

    // Windows must come in row order.
    void evaluate(int x, int y) {
        const std::uint8_t* at = frame_.ptr<std::uint8_t>(y) + 3 * static_cast<std::size_t>(x);
        const int row_bytes = templ_.cols * 3;
        const std::uint64_t energy = k_.ssd(at, frame_.step, zeros_, 0, row_bytes, templ_.rows,
                                            std::numeric_limits<std::uint64_t>::max());
        const double denom =
            std::sqrt(static_cast<double>(templ_energy_) * static_cast<double>(energy));
        const double limit_value = std::min(best_value_, value_cap_);
        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        const double l = limit_value * denom * (1.0 + EXACT_MARGIN) + 1.0;
        if (l < 1.8e19) limit = static_cast<std::uint64_t>(l);
        const std::uint64_t ssd =
            k_.ssd(at, frame_.step, templ_.data, templ_.step, row_bytes, templ_.rows, limit);
        if (ssd > limit) return;
        const double value = normalised_sqdiff(ssd, templ_energy_, energy);
        if (value < best_value_) {
            best_value_ = value;
            best_ = cv::Point(x, y);
        }
    }

    ExactMatch result() const {
        if (!(best_value_ <= value_cap_)) return ExactMatch{cv::Point(0, 0), 1.0, false};
        return ExactMatch{best_, best_value_, true};
    }

  private:
    const cv::Mat& frame_;
    const cv::Mat& templ_;
    const kernels::Kernels& k_;
    const std::uint64_t templ_energy_;
    const double value_cap_;
    const std::uint8_t* zeros_;
    double best_value_ = std::numeric_limits<double>::infinity();
    cv::Point best_;
};

}  // namespace

void release_block_scratch() {
    PerThread<BlockScratch>::release();
}

std::optional<ExactMatch> refute_by_blocks(const cv::Mat& frame, const cv::Mat& templ,
                                           const kernels::Kernels& k, std::uint64_t templ_energy,
                                           double value_cap, RefutationStats* stats) {
    const int f = BLOCK_PX;
    if (static_cast<std::int64_t>(templ.cols) * templ.rows > MAX_TEMPLATE_AREA_PX ||
        !(value_cap >= 0.0 && value_cap < 1.0) || templ_energy == 0) {
        return std::nullopt;
    }
    BlockScratch& s = block_scratch();
    const BlockGrid grid = build_block_integrals(frame, f, s);
    configure_cells(templ, f, s.cells);
    const int nx = frame.cols - templ.cols + 1, ny = frame.rows - templ.rows + 1;
    const int groups_x = ceil_div(nx, f), groups_y = ceil_div(ny, f);
    // Blocks that some window of a group touches, from the group's block.
    const int energy_x1 = (f - 2 + templ.cols) / f + 1;
    const int energy_y1 = (f - 2 + templ.rows) / f + 1;
    const double templ_norm = std::sqrt(static_cast<double>(templ_energy));
    ensure_size(s.bound, static_cast<std::size_t>(groups_x));
    ensure_size(s.zeros, static_cast<std::size_t>(templ.cols) * 3);
    std::fill_n(s.zeros.begin(), static_cast<std::size_t>(templ.cols) * 3, 0);

    const double window_check_ns =
        2.0 * static_cast<double>(templ.cols) * templ.rows * EXACT_NS_PER_TEMPLATE_PX;
    long surviving_groups = 0;
    if (stats != nullptr && stats->keep_groups) {
        stats->ruled_out.assign(static_cast<std::size_t>(groups_x) * groups_y, 0);
        stats->groups_across = groups_x;
        stats->block_px = f;
    }
    DirectCheck check(frame, templ, k, templ_energy, value_cap, s.zeros.data());
    // The groups left, in row order, kept until all rows are bounded: the
    // windows are only checked once the pass shows they are few enough.
    s.survivors.clear();
    for (int v = 0; v < groups_y; ++v) {
        float* bound = s.bound.data();
        std::fill_n(bound, groups_x, 0.0f);
        for (const Cell& cell : s.cells) {
            const auto row = [&](int offset) {
                return static_cast<std::size_t>(v + offset) * grid.stride;
            };
            for (int c = 0; c < 3; ++c) {
                add_cell_bound(s.sum[c].data(), row(cell.out_y0), row(cell.out_y1), row(cell.in_y0),
                               row(cell.in_y1), cell, cell.templ_sum[c], groups_x, bound);
            }
        }
        const std::uint64_t* e0 = s.energy.data() + static_cast<std::size_t>(v) * grid.stride;
        const std::uint64_t* e1 = e0 + static_cast<std::size_t>(energy_y1) * grid.stride;
        for (int u = 0; u < groups_x; ++u) {
            const std::uint64_t energy = e1[u + energy_x1] - e0[u + energy_x1] - e1[u] + e0[u];
            const double threshold = value_cap * templ_norm *
                                     std::sqrt(static_cast<double>(energy)) *
                                     (1.0 + THRESHOLD_MARGIN);
            // A group of zero energy has the value 1 everywhere, above the cap.
            const bool ruled_out =
                energy == 0 || static_cast<double>(bound[u] * BOUND_SAFETY) > threshold;
            if (!ruled_out) s.survivors.push_back(v * groups_x + u);
            if (stats != nullptr && stats->keep_groups) {
                stats->ruled_out[static_cast<std::size_t>(v) * groups_x + u] = ruled_out ? 1 : 0;
            }
        }
        surviving_groups = static_cast<long>(s.survivors.size());
        if (static_cast<double>(surviving_groups) * f * f * window_check_ns >
            DIRECT_CHECK_BUDGET_NS) {
            break;
        }
    }
    if (stats != nullptr) {
        stats->groups = static_cast<long>(groups_x) * groups_y;
        stats->surviving_groups = surviving_groups;
    }
    if (static_cast<double>(surviving_groups) * f * f * window_check_ns > DIRECT_CHECK_BUDGET_NS) {
        return std::nullopt;
    }
    // One group row at a time, its windows in row order.
    for (auto first = s.survivors.begin(); first != s.survivors.end();) {
        const int v = *first / groups_x;
        const auto end = std::find_if(first, s.survivors.end(),
                                      [&](int group) { return group / groups_x != v; });
        for (int y = v * f; y < std::min(v * f + f, ny); ++y) {
            for (auto group = first; group != end; ++group) {
                const int u = *group % groups_x;
                for (int x = u * f; x < std::min(u * f + f, nx); ++x) check.evaluate(x, y);
            }
        }
        first = end;
    }
    return check.result();
}

}  // namespace matching::detail
