#include "region/region_grab.h"

#include "imaging/frame_conversion.h"

namespace region {

cv::Mat grab_bgr(platform::ScreenGrabber& grabber, const DesktopRect& rect) {
    return imaging::bgr_from_grab(grabber.grab(rect.x, rect.y, rect.width, rect.height));
}

}  // namespace region
