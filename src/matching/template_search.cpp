#include "matching/template_search.h"

#include "matching/exact_matcher.h"

namespace matching {

MatchOutcome best_match(const cv::Mat& image, const cv::Mat& templ) {
    CV_Assert(!image.empty() && !templ.empty() && image.type() == CV_8UC3 &&
              templ.type() == CV_8UC3 && image.dims <= 2 && templ.dims <= 2);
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

}  // namespace matching
