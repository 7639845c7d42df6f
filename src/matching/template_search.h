#pragma once

#include <opencv2/core.hpp>

namespace matching {

// Best position of a template in a frame and its score (1 = identical).
struct MatchOutcome {
    cv::Point location;
    double score = 0.0;
};

// The full-resolution TM_SQDIFF_NORMED search of a CV_8UC3 template over a
// CV_8UC3 frame: the first minimum in row order, score = 1 - minimum, computed
// exactly (see exact_matcher.h). A template at least as large as the frame in
// both directions (and larger in one) is matched the other way round, as
// cv::matchTemplate does, and the location lies inside the template.
//
// Throws cv::Exception for other types, empty images, or a template that is
// wider or taller than the frame without being at least as large in both
// directions. Thread-safe; each thread keeps its own scratch buffers.
MatchOutcome best_match(const cv::Mat& image, const cv::Mat& templ);

}  // namespace matching
