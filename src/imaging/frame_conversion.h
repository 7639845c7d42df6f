#pragma once

#include <opencv2/core.hpp>

#include "platform/screen_grabber.h"

namespace imaging {

// Copies a grab into a new continuous 8-bit BGR image, dropping the alpha
// channel, in one pass (copy and colour conversion at once). The result owns its
// pixels, so the grabber may reuse its buffer for the next grab.
cv::Mat bgr_from_grab(const platform::BgraImage& grab);

}  // namespace imaging
