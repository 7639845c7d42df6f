#pragma once

#include "detection/engine_context.h"

namespace detection {

// Records one frame now and, when the frame-rate meter makes a reading, posts
// "FPS: {current_fps}" to the window. Called by the capture thread for every
// frame that it grabbed and offered to the queue, and by the single-thread loop
// for every frame that it matched.
void update_fps(EngineContext& engine);

}  // namespace detection
