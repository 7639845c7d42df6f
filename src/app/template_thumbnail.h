#pragma once

#include <opencv2/core.hpp>

class QLabel;

namespace app {

inline constexpr int TEMPLATE_THUMBNAIL_MAX_PX = 48;

// Shows the template in `label`, scaled down (never up) to fit
// TEMPLATE_THUMBNAIL_MAX_PX square, proportions kept. An image that cannot be
// shown hides the label.
void show_template_thumbnail(const cv::Mat& templ, QLabel* label);

}  // namespace app
