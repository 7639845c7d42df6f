#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "capture/frame_ring.h"

namespace capture {

// Frames are compared on every CHANGE_SCALE-th pixel of every CHANGE_SCALE-th
// row: enough to see a meter appear, cheap enough for every frame of a
// capture at once when the window opens.
inline constexpr int CHANGE_SCALE = 4;

// How much each frame differs from the one before it: the mean absolute
// difference of the sampled pixels over all channels, 0 (same) .. 1 (black
// to white). The first frame, and a frame of another size than the one before,
// count 0. The release picture shows as a peak where it appears and where it
// goes.
std::vector<double> frame_changes(const std::vector<CapturedFrame>& frames);

// Where a first template's release picture most likely is: the frame that
// changed most, before the last one (the freeze key's frame comes after the
// release). The first of equal peaks (the picture appearing, not going); none
// when no frame before the last changed at all.
std::optional<std::size_t> largest_change_before_last(const std::vector<double>& changes);

}  // namespace capture
