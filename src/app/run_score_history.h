#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "capture/threshold_suggestion.h"
#include "detection/report/score_sample.h"

namespace app {

// The scores of the last run, kept for the threshold suggestion of the tuning
// window: every result of the last KEEP_S seconds and the reactions among
// them. Fed on the GUI thread from the same batches as the live plot; no Qt.
class RunScoreHistory {
  public:
    static constexpr double KEEP_S = 60.0;

    struct Frame {
        double time_s = 0.0;
        // The exact score, or for a frame the matcher only proved far below
        // the threshold, the bound it proved (the real score lies lower).
        double score = 0.0;
        bool exact = true;
        // What the frame proved about each template of the run's set.
        detection::TemplateProofs proofs{};
    };

    // A new run: nothing kept.
    void reset();
    void add(const std::vector<detection::ScoreSample>& batch);

    // In time order.
    std::vector<Frame> frames() const;
    const std::deque<double>& reaction_times() const { return reaction_times_; }
    // Every reaction of the run, also those no longer kept: the count the
    // control window shows ("本次反应").
    std::size_t reaction_count() const { return reaction_count_; }
    bool empty() const { return frames_.empty(); }

    // Some of the run was decided knowing only the scores near the threshold
    // (the tuning window was closed): its far frames carry a closer bound.
    void note_narrow_band() { narrow_band_ = true; }
    bool narrow_band() const { return narrow_band_; }

    // The templates of the set (by index) that reacted among the kept
    // reactions, in set order.
    std::vector<std::size_t> reacted_templates() const;
    // The run as one template of its set saw it: the frames whose decision
    // proved something about that template, with its score or bound, and that
    // template's reactions. Frames decided by an earlier template's reaction
    // never searched it and are left out.
    RunScoreHistory for_template(std::size_t index) const;

  private:
    void prune();

    std::deque<Frame> frames_;
    bool narrow_band_ = false;
    std::size_t reaction_count_ = 0;
    std::deque<double> reaction_times_;
    std::deque<std::size_t> reaction_templates_;  // beside reaction_times_
    std::optional<double> newest_time_s_;
};

// A shot: the frames around a reaction whose scores stay within SHOT_BAND of
// the reacted frame's; the meter climbing towards its release picture and
// leaving it again.
inline constexpr double SHOT_BAND = 0.15;

// What the last run says about the threshold.
struct RunSuggestion {
    enum class Outcome {
        NoRun,       // no results kept: nothing ran since the start
        NoReaction,  // results but no reaction among them: no release frame known
        Scored,      // `suggestion` holds the separation (with or without a threshold)
    };
    Outcome outcome = Outcome::NoRun;
    // The shots that reacted; each gives one release frame.
    std::size_t shot_count = 0;
    // The run's reactions, as the control window counts them.
    std::size_t reaction_count = 0;
    std::optional<capture::ThresholdSuggestion> suggestion;
    // The best other frame's score is only the bound the matcher proved (the
    // frames outside the shots were all far below the threshold).
    bool best_other_is_bound = false;
    // The run knew only the scores near the threshold for a while
    // (RunScoreHistory::narrow_band).
    bool narrow_band = false;
};

// The release frame of a shot is its highest-scoring frame, the frame most like
// the template; the reacted frame only marks where the threshold of the time
// was crossed, and is earlier than the release picture when that threshold was
// too low. The frames outside every release moment are the ones the threshold
// must stay above. Indices of the suggestion count the kept frames in time
// order.
RunSuggestion suggest_from_run(const RunScoreHistory& history);

}  // namespace app
