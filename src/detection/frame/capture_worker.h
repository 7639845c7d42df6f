#pragma once

#include "detection/engine_context.h"
#include "detection/run/run_context.h"

namespace detection {

inline constexpr double FRAME_PERIOD_S = 0.010;  // at most 100 grabs a second
inline constexpr double CAPTURE_FAILURE_PAUSE_S = 0.1;

// Body of the capture thread of a pipeline run: validates the inputs, reads the
// region once, opens one grabber for the run and grabs, converts and offers a
// frame at most every FRAME_PERIOD_S until the run's stop signal is set.
void capture_screen_thread(EngineContext& engine, RunContext& run);

}  // namespace detection
