#pragma once

#include "detection/engine_context.h"
#include "detection/run/run_context.h"

namespace detection {

inline constexpr double MATCHING_FAILURE_PAUSE_S = 0.1;

// Body of matching worker `thread_id` of a pipeline run: takes frames, matches
// each against the template of that moment with the threshold of that moment,
// and puts a result on the run's result queue, until the stop signal is set.
void matching_thread(EngineContext& engine, RunContext& run, int thread_id);

}  // namespace detection
