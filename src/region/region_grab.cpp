#include "region/region_grab.h"

#include <opencv2/imgproc.hpp>

namespace region {

cv::Mat grab_bgr(platform::ScreenGrabber& grabber, const DesktopRect& rect) {
    const platform::BgraImage& image = grabber.grab(rect.x, rect.y, rect.width, rect.height);
    // The grabber owns the pixels until its next grab: wrap, then convert into a copy.
    const cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.data),
                       image.stride_bytes);
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

}  // namespace region
