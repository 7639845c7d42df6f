#pragma once

namespace platform {

// A rectangle in virtual-desktop pixels: origin at the primary monitor's
// top-left, negative to the left of and above it. The one rectangle type for
// monitors, the detection region and selections on the desktop; rectangles in
// a frame's own pixels are imaging's business.
struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesktopRect&) const = default;
};

}  // namespace platform
