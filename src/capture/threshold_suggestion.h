#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "capture/frame_ring.h"
#include "settings/threshold.h"

namespace capture {

// Frames on either side of the release frame that count as the same moment:
// the release picture stays on screen for a frame or two, and those frames
// are no false trigger.
inline constexpr std::size_t RELEASE_NEIGHBOUR_FRAMES = 2;
// Below this gap between the release frame and the best other frame no
// threshold separates them.
inline constexpr double MIN_SEPARATION = 0.005;
// Scores this close count as the same picture.
inline constexpr double SAME_PICTURE_SCORE = 1e-6;
// Suggestions are given on the tuning window's grid when it fits in the gap.
inline constexpr double SUGGESTION_STEP = 0.01;

// Every frame's match score against `templ` (1 = identical), in frame order.
// Frames smaller than the template score 0. Throws what the matcher throws
// for images of other types.
std::vector<double> score_frames(const std::vector<CapturedFrame>& frames, const cv::Mat& templ);

// The frame most like the template: the first of the highest scores; none for
// no scores.
std::optional<std::size_t> best_frame(const std::vector<double>& scores);

// How a threshold would separate the release frame from the other frames.
struct ThresholdSuggestion {
    std::size_t release_index = 0;
    double release_score = 0.0;
    // The frames next to the release frame that score as high as it (the
    // release picture held on screen): part of the release moment, and a run
    // reacts on the first of them. Not when they reach back to the first
    // frame: that picture was there all along.
    std::size_t same_first = 0;
    std::size_t same_last = 0;
    // The best frame outside the release moment; none when every frame is
    // part of it.
    std::optional<std::size_t> best_other_index;
    double best_other_score = 0.0;
    // Between the two scores, none when they are not separated by
    // MIN_SEPARATION (the template would fire on other frames too).
    std::optional<double> threshold;
    double margin_to_release = 0.0;  // release_score - threshold
    double margin_to_others = 0.0;   // threshold - best_other_score
};

// `release_index` must index `scores`. The threshold is the middle of the gap,
// rounded down to SUGGESTION_STEP when that stays above the best other frame
// by at least a quarter of the gap, and kept within 0.1..1.0.
ThresholdSuggestion suggest_threshold(const std::vector<double>& scores, std::size_t release_index,
                                      std::size_t neighbour_frames = RELEASE_NEIGHBOUR_FRAMES);

// The same for several release moments (one per shot of a run): the threshold
// must reach the weakest of them, which becomes the suggestion's release frame,
// and stay above every frame outside all of them. `release_indices` must be
// non-empty and index `scores`.
ThresholdSuggestion suggest_threshold(const std::vector<double>& scores,
                                      const std::vector<std::size_t>& release_indices,
                                      std::size_t neighbour_frames = RELEASE_NEIGHBOUR_FRAMES);

}  // namespace capture
