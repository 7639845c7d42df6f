#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "region/region_geometry.h"

namespace region {

// A copy of the grabbed region (BGR) with its frame, its coordinates and its
// centre drawn on. The labels name the last pixel inside the region.
cv::Mat annotate_region_preview(const cv::Mat& grab, const DesktopRect& rect);

// The text of the information dialog that follows the preview.
std::string region_preview_message(const DesktopRect& rect);

}  // namespace region
