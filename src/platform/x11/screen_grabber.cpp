#include "platform/screen_grabber.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

#include "platform/platform_error.h"
#include "platform/x11/shm_image.h"
#include "platform/x11/x_display.h"
#include "platform/x11/x_monitors.h"

namespace platform {
namespace {

constexpr int GRAB_BITS_PER_PIXEL = 32;
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr unsigned long ALL_PLANES = ~0UL;

std::string describe(int x, int y, int width, int height) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) +
           " x " + std::to_string(height) + ")";
}

// Grabs through one XShm segment. Desktop coordinates are translated to root
// coordinates with the primary monitor's origin read when the grabber opens.
class X11ScreenGrabber final : public ScreenGrabber {
  public:
    X11ScreenGrabber()
        : display_(x11::open_display()),
          root_(DefaultRootWindow(display_.get())),
          shm_(display_.get(), DefaultVisual(display_.get(), DefaultScreen(display_.get())),
               DefaultDepth(display_.get(), DefaultScreen(display_.get()))) {
        Display* display = display_.get();
        if (!XShmQueryExtension(display)) throw PlatformError("the X server has no MIT-SHM");
        const Visual* visual = DefaultVisual(display, DefaultScreen(display));
        if (visual->red_mask != RED_MASK || visual->green_mask != GREEN_MASK ||
            visual->blue_mask != BLUE_MASK) {
            throw PlatformError("the screen's pixel format is not 8-bit BGR");
        }
        origin_ = x11::desktop_origin(display);
    }

    const BgraImage& grab(int x, int y, int width, int height) override {
        if (width <= 0 || height <= 0) {
            throw PlatformError("empty grab rectangle " + describe(x, y, width, height));
        }
        Display* display = display_.get();
        const int screen = DefaultScreen(display);
        const long root_x = static_cast<long>(x) + origin_.x;
        const long root_y = static_cast<long>(y) + origin_.y;
        // The server answers an off-screen rectangle with BadMatch, which
        // Xlib's default handler turns into an exit; refuse it here instead.
        if (root_x < 0 || root_y < 0 || root_x + width > DisplayWidth(display, screen) ||
            root_y + height > DisplayHeight(display, screen)) {
            throw PlatformError("grab rectangle " + describe(x, y, width, height) +
                                " is not wholly on the screen");
        }
        XImage* image = shm_.image_of_size(width, height);
        if (image->bits_per_pixel != GRAB_BITS_PER_PIXEL) {
            throw PlatformError("the screen does not use 32 bits per pixel");
        }
        int error = Success;
        Status ok = False;
        {
            // The screen may have shrunk since the check above.
            x11::ErrorTrap trap(display);
            ok = XShmGetImage(display, root_, image, static_cast<int>(root_x),
                              static_cast<int>(root_y), ALL_PLANES);
            error = trap.error_code();
        }
        if (!ok || error != Success) {
            throw PlatformError("grab of " + describe(x, y, width, height) + " failed");
        }
        result_ = {reinterpret_cast<const std::uint8_t*>(image->data), width, height,
                   static_cast<std::size_t>(image->bytes_per_line)};
        return result_;
    }

  private:
    x11::DisplayPtr display_;
    Window root_;
    x11::ShmImage shm_;
    x11::DesktopOrigin origin_;
    BgraImage result_;
};

}  // namespace

std::unique_ptr<ScreenGrabber> open_screen_grabber() {
    return std::make_unique<X11ScreenGrabber>();
}

const char* screen_grab_method_name() {
    return "XShm";
}

}  // namespace platform
