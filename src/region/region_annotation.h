#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "region/region_geometry.h"

namespace region {

// A copy of the grabbed region (BGR) with its frame drawn on. The notes go
// beside the picture, not on it (region_preview_notes).
cv::Mat annotate_region_preview(const cv::Mat& grab, const DesktopRect& rect);

// The notes shown with the preview: position and size, the coordinate system,
// the four corners (the last pixel inside the region) and the centre.
std::vector<std::string> region_preview_notes(const DesktopRect& rect);

// The text of the information dialog that follows the preview.
std::string region_preview_message(const DesktopRect& rect);

}  // namespace region
