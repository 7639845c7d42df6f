#pragma once

#include "detection/detection_state.h"
#include "detection/detection_view.h"

namespace detection {

// Checks threshold, region and key interval, in that order. On the first fault
// shows the "输入错误" dialog (blocking the calling thread until it is
// dismissed) and returns false.
bool validate_inputs(const DetectionState& state, DetectionView& view);

}  // namespace detection
