#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// A grabbed rectangle: rows top to bottom, 4 bytes per pixel in blue, green,
// red, alpha order; the alpha byte carries no meaning. The pixels belong to
// the grabber and stay valid until its next grab or its destruction.
struct BgraImage {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride_bytes = 0;  // bytes from one row to the next
};

inline constexpr int BGRA_BYTES_PER_PIXEL = 4;

// Copies desktop rectangles. Opened once per run and reused for every frame;
// one grabber is used by one thread at a time.
class ScreenGrabber {
  public:
    virtual ~ScreenGrabber() = default;

    // The rectangle with top-left (x, y) and the given size, in virtual-desktop
    // pixels (origin at the primary monitor's top-left, negative to the left of
    // and above it). Throws PlatformError for an empty rectangle or one that is
    // not wholly on the screen; the grabber stays usable.
    virtual const BgraImage& grab(int x, int y, int width, int height) = 0;
};

// Throws PlatformError when the screen cannot be opened.
std::unique_ptr<ScreenGrabber> open_screen_grabber();

// How open_screen_grabber's grabbers copy the screen ("BitBlt", "XShm"), for
// the texts that name it.
const char* screen_grab_method_name();

}  // namespace platform
