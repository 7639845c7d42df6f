#pragma once

#include "detection/engine_context.h"
#include "detection/run/run_context.h"

namespace detection {

inline constexpr double LOOP_FAILURE_PAUSE_S = 1.0;

// Body of the one thread of a single-thread run: grabs, matches, reacts and
// reports one frame at a time, with a live preview of every frame, until the
// run's stop signal is set. Ends the run itself (is_running false, button text
// "开启识别") however it ends.
void screen_template_matching(EngineContext& engine, RunContext& run);

}  // namespace detection
