/*
 * Finds windows by title, finds a button by its colour on the screen, and sends pointer, key and
 * close events over one X connection. The waiting methods repeat a single look until it succeeds
 * or the time runs out. Screen points are in root window coordinates, so a point from
 * find_start_button can go straight to click. Input steps are each pushed out with XSync and
 * spaced by short sleeps.
 */
#include "ui_driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {
namespace {

// Serves both as the pause between two looks and as the gap between input events, so a click holds
// the button for about 50 ms.
constexpr int POLL_MS = 50;
constexpr unsigned long BUTTON_ORANGE = 0xFF7F00;
constexpr int MIN_BUTTON_ROW_PIXELS = 20;  // orange run long enough to be a button

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME; a window with neither gives nothing,
// which equals no title.
std::optional<std::string> window_title(Display* display, Window window) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read. For this 8-bit
    // property, count is the number of bytes.
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        std::string title(name);
        XFree(name);
        return title;
    }
    return std::nullopt;
}

// Depth-first search below parent that stops at the first match. It goes down through nested
// windows because a window manager may put a program's window inside a frame of its own.
std::optional<Window> find_titled(Display* display, Window parent, const std::string& title) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        // IsViewable requires the window and its ancestors to be mapped, so a hidden window with
        // the right title does not match.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && window_title(display, children[i]) == title) {
            found = children[i];
        } else {
            found = find_titled(display, children[i], title);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

UiDriver::UiDriver() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display");
}

UiDriver::~UiDriver() {
    XCloseDisplay(display_);
}

std::optional<Window> UiDriver::wait_for_window(const std::string& title, int timeout_ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The look comes before the deadline check, so a timeout of 0 means exactly one look
        // without sleeping.
        if (auto window = find_titled(display_, DefaultRootWindow(display_), title)) return window;
        if (std::chrono::steady_clock::now() >= limit) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

bool UiDriver::wait_for_window_gone(const std::string& title, int timeout_ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!find_titled(display_, DefaultRootWindow(display_), title)) return true;
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

std::optional<ScreenPoint> UiDriver::find_start_button(Window window, int timeout_ms) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (auto found = look_for_start_button(window)) return found;
        if (std::chrono::steady_clock::now() >= limit) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

// One look at the screen, in window-relative pixels; the result is shifted by the window's root
// position to become a screen point.
std::optional<ScreenPoint> UiDriver::look_for_start_button(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    int root_x = 0, root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &root_x, &root_y,
                          &child);
    // Reads the root window instead of the window itself, so the picture is what the screen shows
    // there, including anything lying on top.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), root_x, root_y,
                              static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    // Scan upwards for the lowest row holding a long orange run: the start button.
    std::optional<ScreenPoint> found;
    for (int y = attributes.height - 1; y >= 0 && !found; --y) {
        int run_start = -1;
        // x runs one past the last column; that extra column counts as not orange and so closes a
        // run reaching the right edge.
        for (int x = 0; x <= attributes.width; ++x) {
            const bool orange =
                x < attributes.width && (XGetPixel(image, x, y) & 0xFFFFFF) == BUTTON_ORANGE;
            if (orange && run_start < 0) run_start = x;
            if (!orange && run_start >= 0) {
                // Shorter runs are dropped and the scan goes on along the row. A run from 100 up
                // to 120 is 20 pixels and just qualifies.
                if (x - run_start >= MIN_BUTTON_ROW_PIXELS) {
                    // Step up a few rows to land inside the button, not on its edge.
                    found = ScreenPoint{root_x + (run_start + x) / 2, root_y + y - 6};
                    break;
                }
                run_start = -1;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

void UiDriver::click(ScreenPoint point) {
    // Screen -1 means the one the pointer is on. The pointer moves first because a button event
    // carries no position and acts where the pointer is.
    XTestFakeMotionEvent(display_, -1, point.x, point.y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void UiDriver::tap_key(const char* keysym_name) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name));
    // Code 0 means the keyboard has no key for this keysym, or the name is unknown; throwing stops
    // the test from sending a meaningless event. Modifiers are not pressed, so the key acts as it
    // does alone.
    if (code == 0) throw std::runtime_error(std::string("no key for ") + keysym_name);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void UiDriver::drag(ScreenPoint from, ScreenPoint to) {
    constexpr int STEPS = 10;
    XTestFakeMotionEvent(display_, -1, from.x, from.y, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    for (int i = 1; i <= STEPS; ++i) {
        // Multiplying before dividing keeps the integer steps close to the line: a distance of 25
        // gives offsets 2, 5, 7 and so on. At the last step the offset is the full distance, so
        // the release happens exactly at the target.
        XTestFakeMotionEvent(display_, -1, from.x + (to.x - from.x) * i / STEPS,
                             from.y + (to.y - from.y) * i / STEPS, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void UiDriver::request_close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    // With format 32, Xlib takes the data as an array of longs, even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. This is a request
    // that the program handles itself, and the call does not wait for the window to go; callers
    // wait for that separately.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

}  // namespace e2e
