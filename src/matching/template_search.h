#pragma once

#include <optional>

#include <opencv2/core.hpp>

#include "matching/frame_use.h"

namespace matching {

// Best position of a template in a frame and its score (1 = identical).
struct MatchOutcome {
    cv::Point location;
    double score = 0.0;
};

// The full-resolution TM_SQDIFF_NORMED search of a CV_8UC3 template over a
// CV_8UC3 frame: the first minimum in row order, score = 1 - minimum, computed
// exactly (see exact_matcher.h). A template at least as large as the frame in
// both directions (and larger in one) is matched the other way round, as
// cv::matchTemplate does, and the location lies inside the template.
//
// Throws cv::Exception for other types, empty images, or a template that is
// wider or taller than the frame without being at least as large in both
// directions. Thread-safe; each thread keeps its own scratch buffers.
MatchOutcome best_match(const cv::Mat& image, const cv::Mat& templ);

// best_match's score when it is at least `floor`; none when every window
// scores below it. A shown
// score over several templates asks this of all but the first: a template that
// does not beat the best so far is usually proven so at a fraction of
// best_match's cost. Keeps search hints of its own, apart from the decisions'.
// Same inputs, failures and size rules as best_match.
std::optional<double> best_score_from(const cv::Mat& image, const cv::Mat& templ, double floor);

// Scores this far below the threshold and further need not be known exactly
// to show the near misses (the plot, the tuning window's suggestions).
inline constexpr double EXACT_SCORE_BAND = 0.15;
// A run that shows no near misses needs only this much: most frames are then
// proven far below at a fraction of the cost.
inline constexpr double NARROW_SCORE_BAND = 0.05;

// The answer a detection needs for one frame: whether some window reaches the
// threshold, with the exact outcome for every frame whose best score is at
// least threshold - band.
struct ThresholdDecision {
    // True: `outcome` is exactly best_match's (location, score, ties). False:
    // proven that every window scores below threshold - band (with margins
    // that cover rounding); `outcome.score` is that bound, threshold - band
    // (its location carries no meaning): the frame is far below the threshold
    // and certainly no match.
    bool score_exact = true;
    MatchOutcome outcome;
};

// best_match's answer where it matters, at a fraction of its cost on frames far
// below the threshold: windows are ruled out against the band's lower edge as
// soon as their bounds prove them below it. Same inputs, failures and size
// rules as best_match. frame_use: SameAsLastSearch when the previous call on
// this thread decided the same image (unchanged) against another template.
ThresholdDecision decide_threshold(const cv::Mat& image, const cv::Mat& templ, double threshold,
                                   double band = EXACT_SCORE_BAND,
                                   FrameUse frame_use = FrameUse::New);

}  // namespace matching
