/*
 * Scores frames against a template and derives a threshold that lies between the release frames
 * and the rest. Scores are kept in frame order, so their indexes name frames throughout. The
 * suggestion takes the weakest release as the upper bound, marks the frames around each release as
 * belonging to it, and takes the best remaining score as the lower bound. A threshold is set only
 * if the gap is wide enough and the final value still lies inside it; otherwise the scores found
 * are returned without one.
 */
#include "capture/threshold_suggestion.h"

#include <algorithm>
#include <cmath>

#include "detection/frame/template_matcher.h"

namespace capture {

std::vector<double> score_frames(const std::vector<CapturedFrame>& frames, const cv::Mat& templ) {
    std::vector<double> scores;
    scores.reserve(frames.size());
    for (const CapturedFrame& frame : frames) {
        const cv::Mat& image = frame.image;
        // A 0 is pushed rather than the frame skipped, to keep scores and frames aligned. An empty
        // image also ends here, having no columns.
        if (templ.empty() || image.cols < templ.cols || image.rows < templ.rows) {
            scores.push_back(0.0);
            continue;
        }
        scores.push_back(detection::pyramid_template_matching(image, templ).score);
    }
    return scores;
}

std::optional<std::size_t> best_frame(const std::vector<double>& scores) {
    if (scores.empty()) return std::nullopt;
    return static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) -
                                    scores.begin());
}

ThresholdSuggestion suggest_threshold(const std::vector<double>& scores, std::size_t release_index,
                                      std::size_t neighbour_frames) {
    return suggest_threshold(scores, std::vector<std::size_t>{release_index}, neighbour_frames);
}

ThresholdSuggestion suggest_threshold(const std::vector<double>& scores,
                                      const std::vector<std::size_t>& release_indices,
                                      std::size_t neighbour_frames) {
    ThresholdSuggestion result;
    // at() throws on an empty list, and the loop below checks each release index the same way,
    // which keeps the later plain indexing in range.
    result.release_index = release_indices.at(0);
    result.release_score = scores.at(result.release_index);
    for (const std::size_t release : release_indices) {
        if (scores.at(release) < result.release_score) {
            result.release_index = release;
            result.release_score = scores[release];
        }
    }
    // Each release moment: the run of frames as high as the release frame
    // (its picture held on screen), widened by the neighbour frames.
    struct Span {
        std::size_t first, last;
    };
    std::vector<Span> moments;
    for (const std::size_t release : release_indices) {
        // There is no upper limit: adjoining frames that score higher than this release join its
        // span too.
        const double floor = scores[release] - SAME_PICTURE_SCORE;
        Span same{release, release};
        while (same.first > 0 && scores[same.first - 1] >= floor) --same.first;
        while (same.last + 1 < scores.size() && scores[same.last + 1] >= floor) ++same.last;
        // A picture there since the first frame is the background, not a
        // release picture held on screen.
        if (same.first == 0) same = {release, release};
        if (release == result.release_index) {
            result.same_first = same.first;
            result.same_last = same.last;
        }
        // The indexes are unsigned, so the subtraction is guarded against wrapping below 0. A
        // picture held over frames 9 to 11 with two neighbours covers 7 to 13; an end past the
        // last score does no harm, as it is just compared.
        moments.push_back({same.first > neighbour_frames ? same.first - neighbour_frames : 0,
                           same.last + neighbour_frames});
    }
    const auto in_release_moment = [&](std::size_t i) {
        return std::any_of(moments.begin(), moments.end(),
                           [i](const Span& m) { return i >= m.first && i <= m.last; });
    };
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (in_release_moment(i)) continue;
        // The index test lets the first candidate in even when it scores 0; after that a tie keeps
        // the earlier frame.
        if (!result.best_other_index || scores[i] > result.best_other_score) {
            result.best_other_index = i;
            result.best_other_score = scores[i];
        }
    }
    const double low = result.best_other_index ? result.best_other_score : 0.0;
    const double high = result.release_score;
    const double gap = high - low;
    if (gap < MIN_SEPARATION) return result;
    const double middle = low + gap / 2.0;
    // For 0.870 and 0.998 the middle is 0.934, rounded down to 0.93, with margins 0.068 and 0.060.
    // The 1e-9 keeps a quotient that floating point puts just under a whole number from losing a
    // full step.
    double threshold = std::floor(middle / SUGGESTION_STEP + 1e-9) * SUGGESTION_STEP;
    // For 0.981 and 0.989 the middle 0.985 rounds down to 0.98, below both the quarter mark 0.983
    // and the other frame, so 0.985 itself is used.
    if (threshold < low + gap / 4.0) threshold = middle;  // the grid does not fit the gap
    threshold = std::clamp(threshold, settings::Threshold::MIN, settings::Threshold::MAX);
    // Scores of 0.02 and 0.06 give 0.04, which the clamp lifts to 0.1, above the release score; no
    // threshold is returned then.
    if (threshold <= low || threshold > high) return result;  // the clamp left the gap
    result.threshold = threshold;
    result.margin_to_release = high - threshold;
    result.margin_to_others = threshold - low;
    return result;
}

}  // namespace capture
