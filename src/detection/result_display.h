#pragma once

#include "detection/engine_context.h"
#include "detection/run_context.h"

namespace detection {

inline constexpr double DISPLAY_FAILURE_PAUSE_S = 0.1;

// Body of the result-display thread of a pipeline run: takes the results, reacts
// to accepted matches with the keys, reports status, score and banner at a
// limited rate and keeps the live preview, until the stop signal is set; then
// closes the preview and hides the banner.
void display_result_thread(EngineContext& engine, RunContext& run);

}  // namespace detection
