#pragma once

// A first pass for the capped search of exact_matcher.h on a reduced frame:
// the frame's sums over square blocks, and one lower bound for every group of
// windows that share a block (no integral image of the whole frame).
//
// Windows are grouped by the block their top-left corner lies in. For one
// group and one cell of the template (a rectangle of it), the frame's sum over
// that cell lies, for every window of the group, between the sum over the
// blocks inside the cell at every offset of the group and the sum over the
// blocks that the cell touches at any offset (pixels are never negative). The
// distance d of the template's sum from that interval then bounds the squared
// difference of the cell from below by d^2 / area (Cauchy-Schwarz), for every
// window of the group; cells and channels add up. The window energy is bounded
// from above by the energy of the blocks that any window of the group touches.
// A group is ruled out when that lower bound on the value exceeds the cap, with
// a margin far above the float rounding of the bound.
//
// Internal to the matching library.

#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/internal/exact_matcher.h"
#include "matching/internal/match_kernels.h"

namespace matching::detail {

// How the first pass went, for tests and benchmarks.
struct RefutationStats {
    long groups = 0;
    long surviving_groups = 0;
    // Set by the caller: keep, per group in row order, whether it was ruled
    // out. Groups of block_px x block_px windows, groups_across per row; every
    // group after the pass gave up counts as not ruled out.
    bool keep_groups = false;
    std::vector<std::uint8_t> ruled_out;
    int groups_across = 0;
    int block_px = 0;
};

// Requires CV_8UC3 frame and template, the template fitting the frame and of
// non-zero energy, and 0 <= value_cap < 1. Returns the capped search's answer
// when the first pass settles it: every window proven above the cap
// (within_cap false), or the few windows it leaves checked exactly (the same
// location, value and ties as the full search). Returns nothing when the pass
// leaves too many windows; the full search must then answer.
std::optional<ExactMatch> refute_by_blocks(const cv::Mat& frame, const cv::Mat& templ,
                                           const kernels::Kernels& k, std::uint64_t templ_energy,
                                           double value_cap, RefutationStats* stats = nullptr);

}  // namespace matching::detail
