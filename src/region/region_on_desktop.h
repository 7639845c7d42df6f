#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/monitors.h"
#include "region/region_geometry.h"

namespace region {

// Whether every pixel of the region lies on some monitor (desktop pixels).
// Monitors may touch, overlap or leave gaps; an empty monitor list says
// nothing, so the region counts as on the desktop.
bool region_on_desktop(const DesktopRect& region, const std::vector<platform::Monitor>& monitors);

// The refusal shown when a run would start with a region that is not wholly
// on the desktop (every grab of it would fail), or nothing when it may start.
// Regions whose texts are not valid numbers are left to the run's own input
// check.
std::optional<std::string> region_outside_desktop_message(
    const std::string& x, const std::string& y, const std::string& width, const std::string& height,
    const std::vector<platform::Monitor>& monitors);

}  // namespace region
