#include "detection/frame/fps_update.h"

namespace detection {

void update_fps(EngineContext& engine) {
    if (const auto reading = engine.fps.record_frame(engine.services.clock.now_s())) {
        engine.services.view.set_fps_text(fps_text(*reading));
    }
}

}  // namespace detection
