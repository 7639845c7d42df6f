#pragma once

#include "detection/engine_context.h"
#include "detection/run/run_context.h"

namespace detection {

inline constexpr double DISPLAY_FAILURE_PAUSE_S = 0.1;

// Body of the result-display thread of a pipeline run: takes the results,
// reports status, score and banner at a limited rate, feeds the score plot and
// keeps the live preview, until the stop signal is set; then closes the preview
// and hides the banner. The key reaction to a match happens on the worker that
// found it; this thread reacts only to a found result that nobody reacted to.
void display_result_thread(EngineContext& engine, RunContext& run);

// The exact score of a result: its own, or for a frame only proven far below
// the threshold, the full search of its frame (run at most once per status
// update).
double exact_score(const MatchResult& result);

// The score plot's point of a result, at `time_s` (the frame's time).
ScoreSample score_sample_of(const MatchResult& result, double time_s);

}  // namespace detection
