#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace detection {

// Best position of a template in a frame and its score (1 = identical).
struct MatchOutcome {
    cv::Point location;
    double score = 0.0;
};

inline constexpr int DEFAULT_PYRAMID_LEVELS = 3;
inline constexpr double DEFAULT_MATCH_THRESHOLD = 0.8;

// The image itself, then num_levels - 1 successive pyrDown copies.
std::vector<cv::Mat> build_pyramid(const cv::Mat& image, int num_levels = DEFAULT_PYRAMID_LEVELS);

// Matches a 3-channel BGR frame against a template of the same type. The
// outcome is always that of one full-resolution TM_SQDIFF_NORMED search: the
// first minimum in row order, score = 1 - minimum. `threshold` does not change
// the outcome; callers compare the score themselves.
//
// Throws cv::Exception when the template is wider or taller than the frame
// without being larger in both directions, or when either image is empty. A
// template larger in both directions is matched the other way round, as
// cv::matchTemplate does, and the location lies inside the template.
MatchOutcome pyramid_template_matching(const cv::Mat& image, const cv::Mat& templ,
                                       int num_levels = DEFAULT_PYRAMID_LEVELS,
                                       double threshold = DEFAULT_MATCH_THRESHOLD);

}  // namespace detection
