#include "platform/x11/x_display.h"

#include <cstdlib>
#include <string>

#include "platform/platform_error.h"

namespace platform::x11 {
namespace {

std::mutex trap_mutex;
int trapped_error = Success;

// True while requests of this connection may still produce errors.
bool requests_outstanding(Display* display) {
    return NextRequest(display) - 1 > LastKnownRequestProcessed(display);
}

int record_error(Display* /*display*/, XErrorEvent* event) {
    if (trapped_error == Success) trapped_error = event->error_code;
    return 0;
}

}  // namespace

DisplayPtr open_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        throw PlatformError("cannot open X display '" + std::string(name ? name : "") + "'");
    }
    return display;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), lock_(trap_mutex) {
    // Errors of earlier requests belong to their own callers, not to this trap.
    if (requests_outstanding(display_)) XSync(display_, False);
    trapped_error = Success;
    previous_ = XSetErrorHandler(record_error);
}

ErrorTrap::~ErrorTrap() {
    // Errors of requests made under the trap must arrive while it is in place.
    if (requests_outstanding(display_)) XSync(display_, False);
    XSetErrorHandler(previous_);
}

int ErrorTrap::sync_and_check() {
    XSync(display_, False);
    return trapped_error;
}

int ErrorTrap::error_code() const {
    return trapped_error;
}

}  // namespace platform::x11
