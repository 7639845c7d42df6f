/*
 * Turns batches of score samples into the points, reaction times and short texts of a live plot.
 * add() sends reactions to add_reaction() and the rest to add_score(), which flattens scores under
 * a band below the threshold to the band's floor and tracks each shot's peak on the way. Old
 * points and reaction times go when prune() is given the current time, while the peak, the count
 * and the latencies stay.
 */
#include "app/score_plot_model.h"

#include <algorithm>

#include "common/text_format.h"

namespace app {

// The threshold and the followed template are choices and not results, so they outlive a reset.
void ScorePlotModel::reset() {
    points_.clear();
    reaction_times_.clear();
    in_shot_ = false;
    shot_peak_ = 0.0;
    last_shot_peak_.reset();
    reaction_count_ = 0;
    last_release_latency_ms_.reset();
    last_back_key_latency_ms_.reset();
    newest_time_s_.reset();
}

// Acts on samples added from now on; points already stored keep the floor they were given.
void ScorePlotModel::set_threshold(double threshold) {
    threshold_ = threshold;
}

double ScorePlotModel::band_low() const {
    return std::clamp(threshold_ - BAND_BELOW_THRESHOLD, 0.0, 1.0);
}

void ScorePlotModel::add(const std::vector<detection::ScoreSample>& batch) {
    for (const detection::ScoreSample& sample : batch) {
        if (sample.kind == detection::ScoreSample::Kind::Reaction) {
            add_reaction(sample);
        } else {
            add_score(sample);
        }
        newest_time_s_ = std::max(newest_time_s_.value_or(sample.time_s), sample.time_s);
    }
}

// An index too large for the proofs becomes "no template" before the comparison, so repeating it
// does not clear the plot again. A real change drops the points, which belong to another score
// series, and abandons an open shot without recording its peak.
void ScorePlotModel::follow_template(std::optional<std::size_t> index) {
    if (index && *index >= detection::MAX_PROVEN_TEMPLATES) index.reset();
    if (index == followed_template_) return;
    followed_template_ = index;
    points_.clear();
    in_shot_ = false;
}

void ScorePlotModel::add_score(const detection::ScoreSample& sample) {
    double score = sample.score;
    bool far_below = sample.far_below;
    if (followed_template_) {
        const auto proven = detection::proven_score(sample.proofs[*followed_template_]);
        // A frame that proved nothing about the followed template adds no point and leaves an open
        // shot open.
        if (!proven) return;
        score = proven->score;
        far_below = !proven->exact;
    }
    const double low = band_low();
    // With a floor of 0.60, an exact 0.75 is drawn as it is; an exact 0.50, or a far-below bound
    // of whatever height, is drawn at 0.60 with at_floor set.
    const bool in_band = !far_below && score >= low;
    Point point;
    point.time_s = sample.time_s;
    point.at_floor = !in_band;
    point.score = in_band ? std::min(score, 1.0) : low;
    points_.push_back(point);
    if (in_band) {
        // The first score in the band starts a new peak, so nothing carries over from the shot
        // before. The first one outside it closes the shot and publishes the peak.
        shot_peak_ = in_shot_ ? std::max(shot_peak_, score) : score;
        in_shot_ = true;
    } else if (in_shot_) {
        in_shot_ = false;
        last_shot_peak_ = shot_peak_;
    }
}

void ScorePlotModel::add_reaction(const detection::ScoreSample& sample) {
    reaction_times_.push_back(sample.time_s);
    ++reaction_count_;
    // A negative latency means unknown. It replaces the value of the reaction before, so the text
    // shows a dash and not an outdated time.
    const auto known = [](double latency_ms) {
        return latency_ms >= 0.0 ? std::optional<double>(latency_ms) : std::nullopt;
    };
    last_release_latency_ms_ = known(sample.release_latency_ms);
    last_back_key_latency_ms_ = known(sample.latency_ms);
}

// `now_s` must come from the same clock as the samples' times, or points vanish early or linger.
void ScorePlotModel::prune(double now_s) {
    const double oldest_s = now_s - WINDOW_S;
    while (!points_.empty() && points_.front().time_s < oldest_s) points_.pop_front();
    while (!reaction_times_.empty() && reaction_times_.front() < oldest_s) {
        reaction_times_.pop_front();
    }
}

// While a shot is open this is its running peak and can still rise; afterwards it is the finished
// one.
std::optional<double> ScorePlotModel::last_shot_peak() const {
    if (in_shot_) return shot_peak_;
    return last_shot_peak_;
}

}  // namespace app

namespace app {

std::string shot_peak_text(const ScorePlotModel& model) {
    const auto peak = model.last_shot_peak();
    return "最近一球峰值: " + (peak ? common::format_fixed(*peak, 2) : std::string("-"));
}

std::string reaction_count_text(const ScorePlotModel& model) {
    return "本次反应: " + std::to_string(model.reaction_count()) + " 次";
}

namespace {

// A missing value gives a dash without a unit, which keeps it apart from a measured 0 ms.
std::string milliseconds_or_dash(const std::optional<double>& latency_ms) {
    return latency_ms ? common::format_fixed(*latency_ms, 0) + " ms" : std::string("-");
}

}  // namespace

std::string reaction_latency_text(const ScorePlotModel& model) {
    return "反应延迟: " + milliseconds_or_dash(model.last_release_latency_ms());
}

std::string reaction_latency_tooltip(const ScorePlotModel& model) {
    return std::string(REACTION_LATENCY_EXPLANATION) +
           "\n其中 截取画面→按下背身键: " + milliseconds_or_dash(model.last_back_key_latency_ms());
}

}  // namespace app
