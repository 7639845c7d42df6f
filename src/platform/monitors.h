#pragma once

#include <memory>
#include <vector>

namespace platform {

// One monitor in virtual-desktop pixels: origin at the primary monitor's
// top-left, so the primary monitor is at (0, 0) and monitors left of or above
// it have negative coordinates.
struct Monitor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Monitor&) const = default;
};

class MonitorEnumerator {
  public:
    virtual ~MonitorEnumerator() = default;

    // Every monitor, the primary first. May be empty; throws PlatformError
    // when the system cannot be asked.
    virtual std::vector<Monitor> enumerate_monitors() = 0;
};

// Throws PlatformError when the display cannot be opened.
std::unique_ptr<MonitorEnumerator> open_monitor_enumerator();

}  // namespace platform
