#pragma once

#include <opencv2/core.hpp>

#include "detection/pipeline_records.h"

namespace detection {

inline const cv::Scalar MATCH_RECT_COLOUR_BGR{0, 255, 0};  // green
inline constexpr int MATCH_RECT_THICKNESS_PX = 2;

// Draws the match rectangle on the image itself.
void mark_match(cv::Mat& image, const ImageRect& rect);

// A copy of the frame with the match rectangle drawn on it; the frame is left
// as it is.
cv::Mat marked_copy(const cv::Mat& frame, const ImageRect& rect);

}  // namespace detection
