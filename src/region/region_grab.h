#pragma once

#include <opencv2/core.hpp>

#include "platform/screen_grabber.h"
#include "region/region_geometry.h"

namespace region {

// One grab of a desktop rectangle as an 8-bit BGR image that owns its pixels.
// Throws platform::PlatformError when the grab fails.
cv::Mat grab_bgr(platform::ScreenGrabber& grabber, const DesktopRect& rect);

}  // namespace region
