#pragma once

namespace common {

// Milliseconds in a second, for turning clock seconds into the figures'
// milliseconds.
inline constexpr double MS_PER_S = 1000.0;

}  // namespace common
