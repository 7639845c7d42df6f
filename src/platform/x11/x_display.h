#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <mutex>

namespace platform::x11 {

struct DisplayCloser {
    void operator()(Display* display) const noexcept {
        if (display != nullptr) XCloseDisplay(display);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection to the display named by DISPLAY; throws PlatformError when
// there is none.
DisplayPtr open_display();

// While alive, X protocol errors of every connection in the process are
// recorded here instead of ending the process (Xlib's default handler exits).
// Traps are serialised process-wide because the error handler is global.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ErrorTrap(ErrorTrap&&) = delete;
    ErrorTrap& operator=(ErrorTrap&&) = delete;

    // Waits until the server has handled every request sent so far, then
    // returns the first error code recorded (Success when none).
    int sync_and_check();
    // The first error code recorded so far, without a round trip.
    int error_code() const;

  private:
    Display* display_;
    std::unique_lock<std::mutex> lock_;
    XErrorHandler previous_;
};

}  // namespace platform::x11
