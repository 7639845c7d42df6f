#pragma once

#include "tools/template_scaler/scale_calculation.h"

namespace template_scaler {

// Size in physical pixels of the primary monitor. This is the utility's only
// screen lookup. Throws std::runtime_error when no screen is known.
PixelSize primary_screen_size();

}  // namespace template_scaler
