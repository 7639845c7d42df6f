#include "matching/template_search.h"

#include <limits>
#include <optional>

#include "matching/internal/exact_matcher.h"

namespace matching {

namespace {

// The search with the cap on the value (1 - score), with cv::matchTemplate's
// size rules.
ExactMatch search(const cv::Mat& image, const cv::Mat& templ, double value_cap, FrameUse frame_use,
                  CapUse cap_use = CapUse::Decision) {
    CV_Assert(!image.empty() && !templ.empty() && image.type() == CV_8UC3 &&
              templ.type() == CV_8UC3 && image.dims <= 2 && templ.dims <= 2);
    const bool fits = templ.cols <= image.cols && templ.rows <= image.rows;
    const bool swapped = !fits && image.cols <= templ.cols && image.rows <= templ.rows;
    if (!fits && !swapped) {
        CV_Error(cv::Error::StsBadSize,
                 "the template is wider or taller than the frame but not larger in both "
                 "directions");
    }
    // No value is negative: below a cap of 0 nothing needs searching.
    if (value_cap < 0.0) return ExactMatch{cv::Point(0, 0), 1.0, false};
    if (swapped) {
        // cv::matchTemplate's rule: a template at least as large as the frame in
        // both directions swaps roles with it; any other mismatch fails.
        return exact_sqdiff_normed_search(templ, image, kernels::best_kernels(), nullptr, value_cap,
                                          FrameUse::New, cap_use);
    }
    return exact_sqdiff_normed_search(image, templ, kernels::best_kernels(), nullptr, value_cap,
                                      frame_use, cap_use);
}

}  // namespace

MatchOutcome best_match(const cv::Mat& image, const cv::Mat& templ) {
    const ExactMatch match =
        search(image, templ, std::numeric_limits<double>::infinity(), FrameUse::New);
    return MatchOutcome{match.location, 1.0 - match.value};
}

ThresholdDecision decide_threshold(const cv::Mat& image, const cv::Mat& templ, double threshold,
                                   double band, FrameUse frame_use) {
    // Values are 1 - score; a cap of 1 or more rules out nothing that exists
    // (values never exceed 1), so the outcome is always exact then.
    const double value_cap = 1.0 - (threshold - band);
    if (!(value_cap < 1.0)) return ThresholdDecision{true, best_match(image, templ)};
    const ExactMatch match = search(image, templ, value_cap, frame_use);
    if (!match.within_cap) return ThresholdDecision{false, MatchOutcome{{}, threshold - band}};
    return ThresholdDecision{true, MatchOutcome{match.location, 1.0 - match.value}};
}

std::optional<double> best_score_from(const cv::Mat& image, const cv::Mat& templ, double floor) {
    const ExactMatch match = search(image, templ, 1.0 - floor, FrameUse::New, CapUse::ShownScore);
    if (!match.within_cap) return std::nullopt;
    return 1.0 - match.value;
}

}  // namespace matching
