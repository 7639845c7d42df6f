#pragma once

#include <functional>

#include "detection/engine_context.h"
#include "detection/pipeline_records.h"

namespace detection {

inline constexpr double STATUS_INTERVAL_S = 0.1;
inline constexpr double SCORE_TEXT_STEP = 0.01;
// How often the score of frames only proven far below the threshold is
// computed for the score text: that exact search costs as much as several
// decisions, and at the status interval it took a third of a run's CPU while
// nothing near the release picture was on screen.
inline constexpr double FAR_BELOW_SCORE_INTERVAL_S = 1.0;

// The throttled status report of one run: status text, banner and match-score
// text at most every STATUS_INTERVAL_S. Belongs to the one thread that reports
// (the result-display thread or the single-thread loop).
class StatusUpdater {
  public:
    explicit StatusUpdater(double start_time_s) : last_status_time_s_(start_time_s) {}

    // The values of one result; `screen` is used when found, `region` otherwise.
    // A score that is not exact (a frame only proven far below the threshold)
    // is computed by `exact_score` when an update shows it: at once when the
    // score shown last was exact (so a score near the threshold never stays
    // shown after the picture left), else at most every
    // FAR_BELOW_SCORE_INTERVAL_S; in between the score text stays.
    struct Sample {
        bool found = false;
        ScreenPoint screen;
        platform::DesktopRect region;
        double score = 0.0;
        bool score_exact = true;
    };

    void maybe_update(EngineContext& engine, const Sample& sample, double now_s,
                      const std::function<double()>& exact_score = {});

  private:
    double last_status_time_s_;
    double last_shown_score_ = 0.0;
    // When the score of a far-below frame was last computed; negative: the
    // score shown last came from an exact result.
    double far_below_score_time_s_ = -1.0;
};

}  // namespace detection
