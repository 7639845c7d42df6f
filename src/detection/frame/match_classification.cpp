/*
 * Builds the match result from a matcher's outcome, moving the frame into it. An exact score goes
 * through classify_match and its threshold test; a mere bound skips that test, so it cannot be
 * reported as found.
 */
#include "detection/frame/match_classification.h"

#include <utility>

namespace detection {

MatchResult classify_match(FrameData frame, const MatchOutcome& outcome, cv::Size template_size,
                           double threshold, int thread_id) {
    MatchResult result;
    result.max_val = outcome.score;
    result.thread_id = thread_id;
    result.match_found = outcome.score >= threshold;
    if (result.match_found) {
        const cv::Point at = outcome.location;
        result.img_rel_coords = {at.x, at.y, at.x + template_size.width,
                                 at.y + template_size.height};
        // With the region at (100, 200), a match at (5, 7) and a 20 x 10 template, the rectangle
        // is (5, 7, 25, 17) and the screen point (105, 207).
        result.screen_coords = {frame.region.x + at.x, frame.region.y + at.y};
    }
    // Moved last, since the region is read from the frame above.
    result.frame_data = std::move(frame);
    return result;
}

MatchResult classify_decision(FrameData frame, const matching::ThresholdDecision& decision,
                              std::shared_ptr<const cv::Mat> templ, double threshold,
                              int thread_id) {
    // Read before the template pointer is moved into the result.
    const cv::Size size = templ->size();
    if (decision.score_exact) {
        MatchResult result =
            classify_match(std::move(frame), decision.outcome, size, threshold, thread_id);
        result.matched_template = std::move(templ);
        return result;
    }
    MatchResult result;
    result.max_val = decision.outcome.score;  // the bound the decision proved
    result.score_exact = false;
    result.thread_id = thread_id;
    result.frame_data = std::move(frame);
    result.matched_template = std::move(templ);
    return result;
}

}  // namespace detection
