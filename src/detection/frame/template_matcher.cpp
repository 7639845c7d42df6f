/*
 * Routes an image and a template either to the exact matcher or to OpenCV's normalised squared
 * difference search, with exact_matcher_takes as the one test that both entry points share.
 */
#include "detection/frame/template_matcher.h"

#include <opencv2/imgproc.hpp>

namespace detection {
namespace {

// Any input other than two 3-channel 8-bit images: OpenCV decides, including
// the failures for empty images and mismatched types.
MatchOutcome opencv_search(const cv::Mat& image, const cv::Mat& templ) {
    cv::Mat result;
    cv::matchTemplate(image, templ, result, cv::TM_SQDIFF_NORMED);
    double min_val = 0.0;
    cv::Point min_loc;
    cv::minMaxLoc(result, &min_val, nullptr, &min_loc, nullptr);
    // A perfect match has the value 0, so the scale is turned round: a minimum of 0.15 becomes a
    // score of 0.85.
    return MatchOutcome{min_loc, 1.0 - min_val};
}

}  // namespace

bool exact_matcher_takes(const cv::Mat& image, const cv::Mat& templ) {
    return !image.empty() && !templ.empty() && image.type() == CV_8UC3 && templ.type() == CV_8UC3 &&
           image.dims <= 2 && templ.dims <= 2;
}

MatchOutcome pyramid_template_matching(const cv::Mat& image, const cv::Mat& templ,
                                       int /*num_levels*/, double /*threshold*/) {
    if (!exact_matcher_takes(image, templ)) {
        return opencv_search(image, templ);
    }
    return matching::best_match(image, templ);
}

matching::ThresholdDecision decide_frame(const cv::Mat& image, const cv::Mat& templ,
                                         double threshold, double band,
                                         matching::FrameUse frame_use) {
    if (!exact_matcher_takes(image, templ)) {
        // This path always searches in full; threshold, band and frame_use have no influence on
        // it.
        return {true, opencv_search(image, templ)};
    }
    return matching::decide_threshold(image, templ, threshold, band, frame_use);
}

}  // namespace detection
