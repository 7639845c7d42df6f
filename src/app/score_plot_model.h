#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "detection/report/score_sample.h"

namespace app {

// What the live score plot shows: the scores of the last WINDOW_S seconds, the
// reaction marks among them, and the figures beside the plot (peak score of
// the last shot, reactions in this run, latency of the last reaction). Fed in
// batches on the GUI thread; no Qt.
//
// A shot is a stretch of consecutive results inside the plot's band (from
// BAND_BELOW_THRESHOLD under the threshold up to 1): the meter shows, the
// score climbs into the band and falls out of it again. Its peak says how close
// the meter came to the threshold, reaction or not.
class ScorePlotModel {
  public:
    static constexpr double WINDOW_S = 5.0;
    static constexpr double BAND_BELOW_THRESHOLD = 0.15;

    struct Point {
        double time_s = 0.0;
        double score = 0.0;     // clamped into the band
        bool at_floor = false;  // below the band (or far below): drawn on its bottom edge
    };

    // A new run: points, marks and figures start empty.
    void reset();
    void set_threshold(double threshold);
    // With a set of templates, the plot shows one template's scores against
    // its threshold: what each frame proved about template `index` (frames
    // that never searched it leave a gap). Nothing: the frame's own score (a
    // single template). A change starts the points afresh.
    void follow_template(std::optional<std::size_t> index);
    std::optional<std::size_t> followed_template() const { return followed_template_; }

    void add(const std::vector<detection::ScoreSample>& batch);
    // Forgets what lies more than WINDOW_S before now_s.
    void prune(double now_s);

    double threshold() const { return threshold_; }
    double band_low() const;
    const std::deque<Point>& points() const { return points_; }
    const std::deque<double>& reaction_times() const { return reaction_times_; }
    // The current shot's peak while one is under way, else the last one's.
    std::optional<double> last_shot_peak() const;
    int reaction_count() const { return reaction_count_; }
    // The last reaction's latencies from the frame's grab: to the reaction's
    // last key-up (the held keys released), and to the back key's key-down.
    // Nothing before the first reaction, or when that key event did not go out.
    std::optional<double> last_release_latency_ms() const { return last_release_latency_ms_; }
    std::optional<double> last_back_key_latency_ms() const { return last_back_key_latency_ms_; }
    // The time of the newest sample; nothing before the first.
    std::optional<double> newest_time_s() const { return newest_time_s_; }

  private:
    void add_score(const detection::ScoreSample& sample);
    void add_reaction(const detection::ScoreSample& sample);

    double threshold_ = 0.9;
    std::optional<std::size_t> followed_template_;
    std::deque<Point> points_;
    std::deque<double> reaction_times_;
    bool in_shot_ = false;
    double shot_peak_ = 0.0;
    std::optional<double> last_shot_peak_;
    int reaction_count_ = 0;
    std::optional<double> last_release_latency_ms_;
    std::optional<double> last_back_key_latency_ms_;
    std::optional<double> newest_time_s_;
};

}  // namespace app

namespace app {

// What "反应延迟" counts, the first line of its tooltip.
inline constexpr const char* REACTION_LATENCY_EXPLANATION =
    "从截取画面到松开按住的动作键（在背身键按住50毫秒之后）的时间；"
    "没有按住的动作键时，到松开背身键为止";

// The figures beside the plot, as the window shows them.
std::string shot_peak_text(const ScorePlotModel& model);       // "最近一球峰值: 0.97"
std::string reaction_count_text(const ScorePlotModel& model);  // "本次反应: 3 次"
// Frame grabbed -> the held keys released, the figure a player reads as the
// reaction: "反应延迟: 55 ms".
std::string reaction_latency_text(const ScorePlotModel& model);
// The latency readout's tooltip: what the figure counts and its back-key part.
std::string reaction_latency_tooltip(const ScorePlotModel& model);

}  // namespace app
