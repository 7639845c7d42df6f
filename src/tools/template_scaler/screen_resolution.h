#pragma once

#include <functional>

#include "tools/template_scaler/primary_screen_size.h"

namespace template_scaler {

// The screen size that the target fields start with: `lookup` (the primary
// monitor), or 1920×1080 with the console line "获取屏幕分辨率出错: {e}" when
// the lookup fails.
PixelSize get_screen_resolution(const std::function<PixelSize()>& lookup = primary_screen_size);

}  // namespace template_scaler
