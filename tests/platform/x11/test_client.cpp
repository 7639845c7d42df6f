#include "test_client.h"

#include <X11/Xutil.h>

#include <array>
#include <stdexcept>

#include "support/wait.h"

namespace test_support {
namespace {
constexpr int LOOKUP_BUFFER_BYTES = 16;
}

TestClient::TestClient() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("test client cannot open the display");
}

TestClient::~TestClient() {
    for (const Window window : windows_) XDestroyWindow(display_, window);
    XCloseDisplay(display_);
}

Window TestClient::create_window(int x, int y, int width, int height, unsigned long pixel) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel;
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
    const Window window =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    windows_.push_back(window);
    XMapRaised(display_, window);
    wait_for_event(window, Expose);
    return window;
}

void TestClient::focus_window() {
    if (focus_ == 0) focus_ = create_window(0, 0, 64, 64, 0);
    XSetInputFocus(display_, focus_, RevertToParent, CurrentTime);
    XSync(display_, False);
    const bool focused = wait_until([&] {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(display_, &window, &revert);
        return window == focus_;
    });
    if (!focused) throw std::runtime_error("the test window did not get the focus");
}

void TestClient::paint(int root_x, int root_y, int width, int height, unsigned long rgb) {
    const Window window = create_window(root_x, root_y, width, height, rgb);
    XClearWindow(display_, window);
    XSync(display_, False);
}

void TestClient::wait_for_event(Window window, int type) {
    XEvent event{};
    const bool seen = wait_until([&] {
        XSync(display_, False);
        return XCheckTypedWindowEvent(display_, window, type, &event) == True;
    });
    if (!seen) throw std::runtime_error("a test window event did not arrive");
}

void TestClient::pump() {
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        std::array<char, LOOKUP_BUFFER_BYTES> text{};
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, text.data(), static_cast<int>(text.size()), &keysym, nullptr);
        received_.push_back(
            {event.type == KeyPress ? KeyEventType::Press : KeyEventType::Release, keysym});
    }
}

bool TestClient::wait_for(ReceivedKey key) {
    return wait_until([&] {
        pump();
        for (const auto& received : received_) {
            if (received == key) return true;
        }
        return false;
    });
}

std::string keysym_name(KeySym keysym) {
    const char* name = XKeysymToString(keysym);
    return name ? name : std::to_string(keysym);
}

}  // namespace test_support
