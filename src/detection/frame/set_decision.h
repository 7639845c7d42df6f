#pragma once

#include <cstddef>
#include <memory>

#include <opencv2/core.hpp>

#include "detection/pipeline_records.h"
#include "detection/template_set.h"
#include "matching/template_search.h"

namespace detection {

// The answer for one frame against a whole template set.
struct SetDecision {
    // The decision of the template at `index`.
    matching::ThresholdDecision decision;
    // The first template whose exact score reaches the threshold (the one that
    // reacts); when none does, the template with the best exact score, or the
    // first template when every template was only proven far below.
    std::size_t index = 0;
    // What the frame proved about each template (the first
    // MAX_PROVEN_TEMPLATES), for the tuning window's per-template suggestion.
    TemplateProofs proofs{};
};

// Decides `frame` against every template of `set` in order, each at its own
// threshold (threshold_of: a template without one uses `threshold`, the
// run's), and stops at the first template that reaches its threshold: an
// earlier template wins a tie, and a frame that matches costs no further
// searches.
// Each template costs exactly its own decision (detection::decide_frame).
// Throws as decide_frame does; `set` must not be empty.
// `band`: how far below the threshold the scores are known exactly.
SetDecision decide_frame_against_set(const cv::Mat& frame, const TemplateSet& set, double threshold,
                                     double band = matching::EXACT_SCORE_BAND);

// The result of a frame decided against `set` (classify_decision with the
// decided template at that template's threshold), carrying the set, the
// template's index in it and the proofs.
MatchResult classify_set_decision(FrameData frame, const SetDecision& decided,
                                  std::shared_ptr<const TemplateSet> set, double threshold,
                                  int thread_id);

// The best exact score of `frame` over the set, for a status that shows a
// frame whose decision only proved it far below the threshold.
double best_exact_score(const cv::Mat& frame, const TemplateSet& set);

}  // namespace detection
