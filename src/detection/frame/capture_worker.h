#pragma once

#include "detection/engine_context.h"
#include "detection/run/run_context.h"

namespace detection {

// At most 100 timed grabs a second (where drawing on the screen is not
// reported; see grab_trigger.h).
inline constexpr double FRAME_PERIOD_S = 0.010;
inline constexpr double CAPTURE_FAILURE_PAUSE_S = 0.1;

// Body of the capture thread of a pipeline run: validates the inputs, reads the
// region once, opens one grabber for the run and grabs, converts and offers a
// frame whenever the region was drawn into (or at most every FRAME_PERIOD_S
// where drawing is not reported) until the run's stop signal is set.
void capture_screen_thread(EngineContext& engine, RunContext& run);

}  // namespace detection
