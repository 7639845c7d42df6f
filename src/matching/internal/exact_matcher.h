#pragma once

// Exact TM_SQDIFF_NORMED search for 3-channel 8-bit images.
//
// For a window with integer sum of squared differences `ssd` (over all pixels
// and channels), template energy `templ_energy` and window energy
// `window_energy`, the value is ssd / sqrt(templ_energy * window_energy) in
// double, and 1 when that quotient is not below 1 or the denominator is 0 (the
// values that cv::matchTemplate clamps to 1). The search returns the first
// window in row order with the smallest value.
//
// Windows are discarded only on a proof that their value exceeds the best one
// found: block-sum lower bounds on the ssd at growing resolution (successive
// elimination), compared against best * sqrt(templ_energy * window_energy) with
// margins that cover the float rounding of the bounds. Survivors get their exact
// integer ssd, with early exit once it exceeds the same limit. Ties keep the
// first window in row order whatever order windows are looked at in.
//
// Stages: integral images of the frame; cell-mean bounds on a coarse grid and
// window norms for every window; exact values for the best guesses (row minima
// of that bound), which set a tight limit early; the coarse grid with the
// deviation term, and again the best guesses of that bound; when many windows
// are left, the neighbourhoods of the best positions of a search on block
// means; finer grids (each skipped while it rules out little); exact sums.
//
// Where the bounds rule out too little to beat a Fourier-domain search (fine
// noise, whose block sums carry almost none of the difference), the search
// correlates frame and template in the Fourier domain in double precision,
// whose error has a proven bound, and computes the exact value of every window
// that the correlation within that bound cannot rule out.

#include <cstdint>
#include <limits>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/frame_use.h"
#include "matching/internal/match_kernels.h"

namespace matching {

struct ExactMatch {
    cv::Point location;
    double value = 1.0;  // the normalised squared difference, in [0, 1]
    // False only for a capped search in which no window's value is at or below
    // the cap; location and value then carry no meaning.
    bool within_cap = true;
};

double normalised_sqdiff(std::uint64_t ssd, std::uint64_t templ_energy,
                         std::uint64_t window_energy);

// How a search went, for tests and benchmarks.
struct SearchStats {
    bool fourier_fallback = false;  // the bounds were too weak; see below
    // The pass over every window took the deviation bound at once, as frames of
    // these sizes before on this thread suggested.
    bool deviation_first = false;
};

// What a capped search is for. A run's decisions share a cap and content from
// frame to frame; the occasional check of a score to show has another cap
// (often one the bounds cannot prove), and keeps its own search hints and
// leaves the decisions' block-pass schedule alone, so that on a thread that
// does both it never steers the next decision into a slower search.
enum class CapUse { Decision, ShownScore };

// Requires two non-empty CV_8UC3 images with the template no wider and no taller
// than the frame. Uses per-thread scratch buffers that grow with the largest
// frame seen and are reused afterwards; starts no threads.
//
// With a finite value_cap the search only has to answer for windows whose value
// is at or below the cap: a window is ruled out once its bound proves its value
// above min(best so far, cap), with the same rounding margins as the exact
// search. If the smallest value is at or below the cap, the outcome is exactly
// that of the exact search (location, value, ties); otherwise within_cap is
// false, which proves every window's value above the cap. A low cap prunes far
// more than the search for the exact minimum.
ExactMatch exact_sqdiff_normed_search(const cv::Mat& frame, const cv::Mat& templ,
                                      const kernels::Kernels& kernels, SearchStats* stats = nullptr,
                                      double value_cap = std::numeric_limits<double>::infinity(),
                                      FrameUse frame_use = FrameUse::New,
                                      CapUse cap_use = CapUse::Decision);

// Building blocks, exposed for tests: the integral images of a frame (buffers
// grow as needed) and the bound levels of a template; returns its energy.
void build_frame_integrals(const cv::Mat& frame, const kernels::Kernels& k,
                           kernels::FrameIntegrals& ints);
std::uint64_t build_bound_levels(const cv::Mat& templ, std::vector<kernels::BoundLevel>& levels);

}  // namespace matching
