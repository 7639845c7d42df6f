#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/monitors.h"

namespace platform::x11 {

// The monitors in root-window coordinates, primary first: the one RandR marks
// primary or, when none is marked, the one containing root (0, 0). Without
// RandR monitors the whole root window is the one monitor.
std::vector<Monitor> root_monitors(Display* display);

// Root coordinates of the desktop origin (the primary monitor's top-left):
// desktop = root - origin.
struct DesktopOrigin {
    int x = 0;
    int y = 0;
};
DesktopOrigin desktop_origin(Display* display);

}  // namespace platform::x11
