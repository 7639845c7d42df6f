#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "matching/pyramid.h"
#include "matching/template_search.h"

namespace detection {

using matching::MatchOutcome;

inline constexpr int DEFAULT_PYRAMID_LEVELS = 3;
inline constexpr double DEFAULT_MATCH_THRESHOLD = 0.8;

// The image itself, then num_levels - 1 successive pyrDown copies.
inline std::vector<cv::Mat> build_pyramid(const cv::Mat& image,
                                          int num_levels = DEFAULT_PYRAMID_LEVELS) {
    return matching::build_pyramid(image, num_levels);
}

// Matches a 3-channel BGR frame against a template of the same type. The
// outcome is always that of one full-resolution TM_SQDIFF_NORMED search: the
// first minimum in row order, score = 1 - minimum. `threshold` does not change
// the outcome; callers compare the score themselves.
//
// The values are computed exactly (integer sums over all three channels, the
// normalisation ssd / sqrt(template energy * window energy) in double), not in
// cv::matchTemplate's single precision, so scores differ from OpenCV's in the
// last float digits and near-ties are decided by the exact values. As in
// OpenCV, a window or template of zero energy has the value 1 (score 0), and
// quotients at or above 1 count as 1; a black template therefore scores 0 at
// (0, 0). See matching/internal/exact_matcher.h for the method. Thread-safe; each thread
// keeps its own scratch buffers, so frames of an unchanged size allocate nothing.
//
// Throws cv::Exception when the template is wider or taller than the frame
// without being at least as large in both directions, or when either image is
// empty. A template at least as large as the frame in both directions (and
// larger in one) is matched the other way round, as cv::matchTemplate does, and
// the location lies inside the template. Images other than CV_8UC3 go to
// cv::matchTemplate unchanged.
MatchOutcome pyramid_template_matching(const cv::Mat& image, const cv::Mat& templ,
                                       int num_levels = DEFAULT_PYRAMID_LEVELS,
                                       double threshold = DEFAULT_MATCH_THRESHOLD);

// Whether these images go to the exact matcher (both 3-channel 8-bit, two
// dimensions, not empty); any others go to cv::matchTemplate unchanged.
bool exact_matcher_takes(const cv::Mat& image, const cv::Mat& templ);

// The answer a run needs for one frame (matching::decide_threshold): the exact
// outcome of pyramid_template_matching for every frame whose score is at least
// threshold - band, and a proof that the frame is far below the threshold for
// every other (the band: matching::EXACT_SCORE_BAND or NARROW_SCORE_BAND). Images other than
// CV_8UC3 always get the exact outcome. Same failures as pyramid_template_matching. frame_use:
// SameAsLastSearch when the call before on this thread decided the same image,
// unchanged, against another template (its preparation is taken over).
matching::ThresholdDecision decide_frame(const cv::Mat& image, const cv::Mat& templ,
                                         double threshold, double band,
                                         matching::FrameUse frame_use = matching::FrameUse::New);

}  // namespace detection
