#include "platform/x11/xtest_keys.h"

#include <X11/extensions/XTest.h>

#include "platform/platform_error.h"

namespace platform::x11 {

void send_fake_key(Display* display, KeyCode keycode, KeyDirection direction) {
    XTestFakeKeyEvent(display, keycode, direction == KeyDirection::Down ? True : False,
                      CurrentTime);
    // A round trip: when this returns, the server has handled the event, so a key
    // state query or a grab on another connection comes after it.
    XSync(display, False);
}

void require_xtest(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        throw PlatformError("the X server has no XTEST extension");
    }
}

}  // namespace platform::x11
