#pragma once

#include <memory>
#include <vector>

#include "platform/desktop_rect.h"

namespace platform {

// One monitor's rectangle: the primary monitor is at (0, 0), monitors left of
// or above it have negative coordinates.
using Monitor = DesktopRect;

class MonitorEnumerator {
  public:
    virtual ~MonitorEnumerator() = default;

    // Every monitor, the primary first. May be empty; throws PlatformError
    // when the system cannot be asked.
    virtual std::vector<Monitor> enumerate_monitors() = 0;
};

// Throws PlatformError when the display cannot be opened.
std::unique_ptr<MonitorEnumerator> open_monitor_enumerator();

// Whether the program can show windows at all: on X11 whether the display
// opens; on Windows always.
bool desktop_available();

}  // namespace platform
