#include "detection/frame/repeated_frame.h"

#include <cstring>
#include <utility>

namespace detection {

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type() || a.dims > 2 || b.dims > 2) return false;
    if (a.data == b.data && a.step == b.step) return true;
    const std::size_t row_bytes = static_cast<std::size_t>(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0) return false;
    }
    return true;
}

std::optional<matching::ThresholdDecision> RepeatedFrameDecision::reuse(
    const cv::Mat& frame, const std::shared_ptr<const cv::Mat>& templ, double threshold) const {
    if (frame_.empty() || templ != templ_ || threshold != threshold_) return std::nullopt;
    if (!same_pixels(frame, frame_)) return std::nullopt;
    return decision_;
}

void RepeatedFrameDecision::remember(const cv::Mat& frame, std::shared_ptr<const cv::Mat> templ,
                                     double threshold,
                                     const matching::ThresholdDecision& decision) {
    frame_ = frame;
    templ_ = std::move(templ);
    threshold_ = threshold;
    decision_ = decision;
}

}  // namespace detection
