/*
 * Collects a run's scores and reactions in deques trimmed to the last 60 seconds and derives a
 * threshold suggestion from them. add() splits samples into frames and reactions, then prunes.
 * suggest_from_run() finds the frame of each kept reaction by its time, takes the peak of the shot
 * around it and passes the peaks with all scores to capture::suggest_threshold(). for_template()
 * makes a reduced history that can take the same path. reaction_times_ and reaction_templates_ are
 * parallel and must grow and shrink together.
 */
#include "app/run_score_history.h"

#include <algorithm>
#include <cmath>

namespace app {

void RunScoreHistory::reset() {
    frames_.clear();
    reaction_times_.clear();
    reaction_templates_.clear();
    newest_time_s_.reset();
    narrow_band_ = false;
    reaction_count_ = 0;
}

void RunScoreHistory::add(const std::vector<detection::ScoreSample>& batch) {
    for (const detection::ScoreSample& sample : batch) {
        if (sample.kind == detection::ScoreSample::Kind::Reaction) {
            reaction_times_.push_back(sample.time_s);
            reaction_templates_.push_back(sample.template_index);
            ++reaction_count_;
        } else {
            frames_.push_back(
                {sample.time_s, std::min(sample.score, 1.0), !sample.far_below, sample.proofs});
        }
        // Keeps the maximum and not the last time seen, so that a late, older sample does not move
        // the kept span backwards.
        newest_time_s_ = std::max(newest_time_s_.value_or(sample.time_s), sample.time_s);
    }
    prune();
}

// Age is measured from the newest sample and not from a clock, so a finished run keeps its last 60
// seconds for as long as needed. With the newest at 100 s, entries before 40 s go and one at
// exactly 40 s stays. Only the front is tested: an old entry behind a newer one waits until that
// one goes.
void RunScoreHistory::prune() {
    if (!newest_time_s_) return;
    const double oldest_s = *newest_time_s_ - KEEP_S;
    while (!frames_.empty() && frames_.front().time_s < oldest_s) frames_.pop_front();
    while (!reaction_times_.empty() && reaction_times_.front() < oldest_s) {
        reaction_times_.pop_front();
        reaction_templates_.pop_front();
    }
}

std::vector<std::size_t> RunScoreHistory::reacted_templates() const {
    std::vector<std::size_t> indices(reaction_templates_.begin(), reaction_templates_.end());
    // std::unique removes only neighbouring duplicates, hence the sort: 2, 0, 2 becomes 0, 2.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

RunScoreHistory RunScoreHistory::for_template(std::size_t index) const {
    RunScoreHistory seen;
    seen.narrow_band_ = narrow_band_;
    seen.newest_time_s_ = newest_time_s_;
    // Guards the access to `proofs` below. A larger index gives no frames, but its reactions are
    // still copied.
    if (index < detection::MAX_PROVEN_TEMPLATES) {
        for (const Frame& frame : frames_) {
            const auto proven = detection::proven_score(frame.proofs[index]);
            if (!proven) continue;
            seen.frames_.push_back({frame.time_s, std::min(proven->score, 1.0), proven->exact});
        }
    }
    for (std::size_t i = 0; i < reaction_times_.size(); ++i) {
        if (reaction_templates_[i] != index) continue;
        seen.reaction_times_.push_back(reaction_times_[i]);
        seen.reaction_templates_.push_back(index);
        // Counts the kept reactions of this template only, whereas the full history counts the
        // whole run.
        ++seen.reaction_count_;
    }
    return seen;
}

std::vector<RunScoreHistory::Frame> RunScoreHistory::frames() const {
    std::vector<Frame> ordered(frames_.begin(), frames_.end());
    // Several matching threads hand their results over out of order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Frame& a, const Frame& b) { return a.time_s < b.time_s; });
    return ordered;
}

namespace {

using Frame = RunScoreHistory::Frame;

// The frame a reaction was made on: the one with the reaction's frame time.
std::optional<std::size_t> reacted_frame(const std::vector<Frame>& frames, double time_s) {
    // The binary search needs `frames` in time order. Comparing doubles for equality works only
    // because a reaction carries the very time value of its frame.
    const auto it = std::lower_bound(frames.begin(), frames.end(), time_s,
                                     [](const Frame& f, double t) { return f.time_s < t; });
    if (it == frames.end() || it->time_s != time_s) return std::nullopt;
    return static_cast<std::size_t>(it - frames.begin());
}

// The highest frame of the shot around `reacted`.
std::size_t shot_peak(const std::vector<Frame>& frames, std::size_t reacted) {
    // A reacted frame at 0.80 puts the floor at 0.65. Walking outwards, neighbours at 0.70 and
    // 0.90 belong to the shot, while one at 0.60, or one with a mere bound, ends it on that side.
    const double floor = frames[reacted].score - SHOT_BAND;
    const auto in_shot = [&](std::size_t i) { return frames[i].exact && frames[i].score >= floor; };
    std::size_t first = reacted;
    while (first > 0 && in_shot(first - 1)) --first;
    std::size_t last = reacted;
    while (last + 1 < frames.size() && in_shot(last + 1)) ++last;
    std::size_t peak = reacted;
    for (std::size_t i = first; i <= last; ++i) {
        // Strictly greater, so on a tie the reacted frame stays the peak if it is among the
        // highest; otherwise the earliest of them wins.
        if (frames[i].score > frames[peak].score) peak = i;
    }
    return peak;
}

}  // namespace

// The outcome moves from NoRun through NoReaction to Scored as each step finds data, so every
// early return already carries the right one.
RunSuggestion suggest_from_run(const RunScoreHistory& history) {
    RunSuggestion result;
    result.narrow_band = history.narrow_band();
    result.reaction_count = history.reaction_count();
    const std::vector<Frame> frames = history.frames();
    if (frames.empty()) return result;
    result.outcome = RunSuggestion::Outcome::NoReaction;
    std::vector<std::size_t> releases;
    for (const double time_s : history.reaction_times()) {
        const auto reacted = reacted_frame(frames, time_s);
        if (!reacted) continue;  // its frame has gone out of the kept time
        const std::size_t peak = shot_peak(frames, *reacted);
        // Two reactions within one shot can lead to the same peak, which must count as one release
        // and one shot.
        if (std::find(releases.begin(), releases.end(), peak) == releases.end()) {
            releases.push_back(peak);
        }
    }
    if (releases.empty()) return result;
    std::vector<double> scores;
    scores.reserve(frames.size());
    // One score per frame in the same order, so that indices in `releases` and in the suggestion
    // fit both lists.
    for (const Frame& frame : frames) scores.push_back(frame.score);
    result.outcome = RunSuggestion::Outcome::Scored;
    result.shot_count = releases.size();
    result.suggestion = capture::suggest_threshold(scores, releases);
    if (const auto other = result.suggestion->best_other_index) {
        result.best_other_is_bound = !frames[*other].exact;
    }
    return result;
}

}  // namespace app
