/*
 * Records a frame and refreshes the readout only on a new reading, since taking the rates also
 * empties their counts.
 */
#include "detection/frame/fps_update.h"

namespace detection {

void update_fps(EngineContext& engine) {
    if (const auto reading = engine.fps.record_frame(engine.services.clock.now_s())) {
        engine.services.view.set_fps_text(fps_text(*reading));
        engine.services.view.set_fps_tooltip(
            frame_counts_text(engine.frame_counts.take_rates(engine.services.clock.now_s())));
    }
}

}  // namespace detection
