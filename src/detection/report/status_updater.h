#pragma once

#include <functional>

#include "detection/engine_context.h"
#include "detection/pipeline_records.h"

namespace detection {

inline constexpr double STATUS_INTERVAL_S = 0.1;
inline constexpr double SCORE_TEXT_STEP = 0.01;

// The throttled status report of one run: status text, banner and match-score
// text at most every STATUS_INTERVAL_S. Belongs to the one thread that reports
// (the result-display thread or the single-thread loop).
class StatusUpdater {
  public:
    explicit StatusUpdater(double start_time_s) : last_status_time_s_(start_time_s) {}

    // The values of one result; `screen` is used when found, `region` otherwise.
    // A score that is not exact (a frame only proven far below the threshold)
    // is computed by `exact_score` when an update shows it, so that the exact
    // search runs at most once per status interval.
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
};

}  // namespace detection
