#pragma once

#include <memory>

#include <opencv2/core.hpp>

#include "detection/frame/template_matcher.h"
#include "detection/pipeline_records.h"

namespace detection {

// Builds the result of one matched frame: the found form when the score reaches
// the threshold, with the match rectangle in frame pixels and its top-left on the
// desktop; otherwise the not-found form.
MatchResult classify_match(FrameData frame, const MatchOutcome& outcome, cv::Size template_size,
                           double threshold, int thread_id);

// The same for a decided frame: a frame proven far below the threshold gets the
// not-found form with score_exact false and, as max_val, the bound it was
// proven below (the decision's threshold - band). Keeps the template for a
// later exact score.
MatchResult classify_decision(FrameData frame, const matching::ThresholdDecision& decision,
                              std::shared_ptr<const cv::Mat> templ, double threshold,
                              int thread_id);

}  // namespace detection
