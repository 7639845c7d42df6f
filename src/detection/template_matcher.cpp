#include "detection/template_matcher.h"

#include <opencv2/imgproc.hpp>

#include "detection/exact_matcher.h"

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
    return MatchOutcome{min_loc, 1.0 - min_val};
}

}  // namespace

std::vector<cv::Mat> build_pyramid(const cv::Mat& image, int num_levels) {
    std::vector<cv::Mat> levels;
    if (num_levels <= 0) {
        return levels;
    }
    levels.reserve(static_cast<std::size_t>(num_levels));
    levels.push_back(image);
    for (int i = 1; i < num_levels; ++i) {
        cv::Mat down;
        cv::pyrDown(levels.back(), down);
        levels.push_back(std::move(down));
    }
    return levels;
}

MatchOutcome pyramid_template_matching(const cv::Mat& image, const cv::Mat& templ,
                                       int /*num_levels*/, double /*threshold*/) {
    if (image.empty() || templ.empty() || image.type() != CV_8UC3 || templ.type() != CV_8UC3 ||
        image.dims > 2 || templ.dims > 2) {
        return opencv_search(image, templ);
    }
    const bool fits = templ.cols <= image.cols && templ.rows <= image.rows;
    if (!fits) {
        // cv::matchTemplate's rule: a template at least as large as the frame in
        // both directions swaps roles with it; any other mismatch fails.
        if (!(image.cols <= templ.cols && image.rows <= templ.rows)) {
            CV_Error(cv::Error::StsBadSize,
                     "the template is wider or taller than the frame but not larger in both "
                     "directions");
        }
        const ExactMatch swapped =
            exact_sqdiff_normed_search(templ, image, kernels::best_kernels());
        return MatchOutcome{swapped.location, 1.0 - swapped.value};
    }
    const ExactMatch match = exact_sqdiff_normed_search(image, templ, kernels::best_kernels());
    return MatchOutcome{match.location, 1.0 - match.value};
}

}  // namespace detection
