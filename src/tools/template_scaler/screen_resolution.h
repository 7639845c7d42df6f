#pragma once

#include <functional>

#include "tools/template_scaler/scale_calculation.h"

namespace template_scaler {

// The screen size that the target fields start with: what `lookup` gives (the
// window passes primary_screen_size), or 1920×1080 with the console line "获取屏幕分辨率出错: {e}"
// when the lookup fails.
PixelSize get_screen_resolution(const std::function<PixelSize()>& lookup);

}  // namespace template_scaler
