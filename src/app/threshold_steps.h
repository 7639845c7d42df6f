#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/threshold.h"

namespace app {

inline constexpr double THRESHOLD_STEP = 0.01;

// Three decimals, then trailing zeros and a trailing point removed:
// 0.89 -> "0.89", 1.0 -> "1", 0.865 -> "0.865".
std::string format_threshold(double value);

// The threshold text one step away, clamped to 0.1..1.0; nothing when the
// text is not a number.
std::optional<std::string> step_threshold(std::string_view text, double delta);

// Whether a threshold text is a number within 0.1..1.0.
bool is_valid_threshold(std::string_view text);

}  // namespace app
