#include "imaging/frame_conversion.h"

#include <opencv2/imgproc.hpp>

namespace imaging {

cv::Mat bgr_from_grab(const platform::BgraImage& grab) {
    // cv::Mat does not write through this header: the const_cast only satisfies
    // its constructor.
    const cv::Mat bgra(grab.height, grab.width, CV_8UC4, const_cast<std::uint8_t*>(grab.data),
                       grab.stride_bytes);
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

}  // namespace imaging
