#include "detection/template_matcher.h"

#include <opencv2/imgproc.hpp>

namespace detection {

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
    cv::Mat result;
    cv::matchTemplate(image, templ, result, cv::TM_SQDIFF_NORMED);
    double min_val = 0.0;
    cv::Point min_loc;
    cv::minMaxLoc(result, &min_val, nullptr, &min_loc, nullptr);
    return MatchOutcome{min_loc, 1.0 - min_val};
}

}  // namespace detection
