/*
 * Measures how much the picture changes from frame to frame and picks the strongest change. Each
 * frame is first shrunk, then compared with its shrunk predecessor, which is carried over so that
 * each image is reduced once. The resulting list has one value per frame, so an index into it is
 * also a frame index.
 */
#include "capture/frame_changes.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace capture {
namespace {

constexpr double FULL_SCALE = 255.0;

cv::Mat reduced(const cv::Mat& image) {
    cv::Mat small;
    // At least one pixel each way, because an image narrower or lower than CHANGE_SCALE would
    // otherwise ask for a zero size.
    const cv::Size size(std::max(1, image.cols / CHANGE_SCALE),
                        std::max(1, image.rows / CHANGE_SCALE));
    // Nearest-neighbour picks existing pixels without averaging, so small differences are not
    // blurred away.
    cv::resize(image, small, size, 0.0, 0.0, cv::INTER_NEAREST);
    return small;
}

}  // namespace

std::vector<double> frame_changes(const std::vector<CapturedFrame>& frames) {
    std::vector<double> changes;
    changes.reserve(frames.size());
    cv::Mat previous;
    for (const CapturedFrame& frame : frames) {
        cv::Mat current = frame.image.empty() ? cv::Mat() : reduced(frame.image);
        double change = 0.0;
        if (!previous.empty() && !current.empty() && previous.size() == current.size() &&
            previous.type() == current.type()) {
            cv::Mat difference;
            cv::absdiff(previous, current, difference);
            const cv::Scalar per_channel = cv::mean(difference);
            double sum = 0.0;
            // A cv::Scalar has four slots, so just the image's own channels are summed. Mean
            // differences of 51 in three channels give 153 / 3 / 255 = 0.2.
            for (int c = 0; c < difference.channels(); ++c) sum += per_channel[c];
            change = sum / difference.channels() / FULL_SCALE;
        }
        changes.push_back(change);
        previous = std::move(current);
    }
    return changes;
}

std::optional<std::size_t> largest_change_before_last(const std::vector<double>& changes) {
    if (changes.size() < 2) return std::nullopt;
    const auto end = changes.end() - 1;  // the freeze frame is not a candidate
    const auto peak = std::max_element(changes.begin(), end);
    // With {0, 0.3, 0.1, 0.3, 0.9} the last value is left out and index 1 wins.
    if (peak == end || *peak <= 0.0) return std::nullopt;
    return static_cast<std::size_t>(peak - changes.begin());
}

}  // namespace capture
