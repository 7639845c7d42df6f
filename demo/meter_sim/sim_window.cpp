/*
 * Opens an X11 window at an exact place, puts frames into it, and reads and sends keys over the
 * same connection. The constructor checks the server and the pixel format, creates the window and
 * its client-side image, and returns only when the window is viewable and focused. put converts a
 * part of a frame into pixels_ and queues it for the server; flush or sync then pushes it out.
 * Events are taken one at a time with next_event, and the caller passes them to keep_focus so that
 * a lost focus is claimed again.
 */
#include "meter_sim/sim_window.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "platform/x11/x_monitors.h"

namespace meter_sim {
namespace {

// With these masks a pixel is 0xRRGGBB, which lies in little-endian memory as blue, green, red and
// an unused byte: the order put writes.
constexpr unsigned long RED_MASK = 0xFF0000;
constexpr unsigned long GREEN_MASK = 0x00FF00;
constexpr unsigned long BLUE_MASK = 0x0000FF;
constexpr int PIXEL_BITS = 32;
constexpr int PIXEL_BYTES = 4;
constexpr int SCREEN_DEPTH = 24;
// One bit for each of the 256 possible keycodes, the size XQueryKeymap fills.
constexpr int KEYMAP_BYTES = 32;
constexpr int BITS_PER_BYTE = 8;
constexpr auto APPEAR_TIMEOUT = std::chrono::seconds(10);
constexpr auto APPEAR_POLL = std::chrono::milliseconds(5);

// Tests the condition before looking at the clock, so it is tried at least once and a condition
// that already holds costs no sleep. Polling leaves the event queue untouched for the caller.
template <class Condition>
bool poll_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + APPEAR_TIMEOUT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(APPEAR_POLL);
    }
    return true;
}

}  // namespace

void XDisplayCloser::operator()(Display* display) const noexcept {
    if (display != nullptr) XCloseDisplay(display);
}

void XImageDestroyer::operator()(XImage* image) const noexcept {
    if (image == nullptr) return;
    // XDestroyImage frees the data pointer along with the structure, so without this line the
    // vector's buffer would be freed a second time.
    image->data = nullptr;  // the pixels belong to pixels_
    XDestroyImage(image);
}

// Freeing a GC needs its connection, so the deleter carries the display. A default-constructed
// deleter has none and does nothing.
void XGcFreer::operator()(GC gc) const noexcept {
    if (gc != nullptr && display != nullptr) XFreeGC(display, gc);
}

SimWindow::SimWindow(int x, int y, int width, int height)
    : display_(XOpenDisplay(nullptr)), width_(width), height_(height) {
    Display* display = display_.get();
    if (display == nullptr) throw std::runtime_error("cannot open the X display");
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != SCREEN_DEPTH || visual->red_mask != RED_MASK ||
        visual->green_mask != GREEN_MASK || visual->blue_mask != BLUE_MASK) {
        throw std::runtime_error("the screen is not 24-bit BGR");
    }

    // Callers count from the primary monitor's corner, X from the root window's. With the primary
    // monitor at (1920, 0), x = 690 becomes 2610 on the root.
    const auto origin = platform::x11::desktop_origin(display);
    XSetWindowAttributes attributes{};
    // The window manager leaves such a window alone: it neither moves nor decorates it, and does
    // not give it the focus either, which is why take_focus follows below.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
    window_ = XCreateWindow(display, RootWindow(display, screen), x + origin.x, y + origin.y,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            SCREEN_DEPTH, InputOutput, visual,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window_, "meter-sim");
    gc_ = {XCreateGC(display, window_, 0, nullptr), XGcFreer{display}};

    // Sized before the image is made, because XCreateImage keeps the raw pointer. Resizing the
    // vector later would leave image_ pointing at freed memory.
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                   PIXEL_BYTES);
    image_.reset(XCreateImage(display, visual, SCREEN_DEPTH, ZPixmap, 0, pixels_.data(),
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              PIXEL_BITS, width * PIXEL_BYTES));
    if (!image_) throw std::runtime_error("cannot create the frame image");

    // Held keys report one press, not a stream of press/release pairs.
    Bool supported = False;
    // Repeats then arrive as presses with no release between them, which evaluate_run can drop as
    // presses of a key already down. Ordinary repeat pairs would look like real releases.
    XkbSetDetectableAutoRepeat(display, True, &supported);

    // The order matters: X answers XSetInputFocus on a window that is not yet viewable with a
    // BadMatch error.
    XMapRaised(display, window_);
    wait_for_map();
    take_focus();
}

SimWindow::~SimWindow() {
    // The GC and the window need an open connection, so they go first; display_ is declared first
    // among the members and therefore closes last. If the constructor throws, this destructor does
    // not run, but the members still clean up and closing the connection removes the window.
    image_.reset();
    gc_.reset();
    if (window_ != 0) XDestroyWindow(display_.get(), window_);
    XSync(display_.get(), False);
}

void SimWindow::wait_for_map() {
    const bool viewable = poll_until([&] {
        // The query waits for a reply, which also sends the buffered map request on its way.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_.get(), window_, &attributes);
        return attributes.map_state == IsViewable;
    });
    if (!viewable) throw std::runtime_error("the simulator window did not appear");
}

void SimWindow::take_focus() {
    XSetInputFocus(display_.get(), window_, RevertToParent, CurrentTime);
    XSync(display_.get(), False);
    const bool focused = poll_until([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_.get(), &focus, &revert);
        return focus == window_;
    });
    if (!focused) throw std::runtime_error("the simulator window did not get the focus");
}

void SimWindow::put(const cv::Mat& frame_bgr, const cv::Rect& area) {
    // The same rectangle is used in the frame, the image and the window, so clipping it once
    // bounds all three. In a 100 x 50 window, an area at (80, 40) of 40 x 20 shrinks to 20 x 10.
    const cv::Rect clipped = area & cv::Rect{0, 0, width_, height_};
    // Only a header over pixels_. The area already has the size and type that cvtColor produces,
    // so it writes in place rather than allocating a new matrix, and image_ sees the result.
    cv::Mat target(height_, width_, CV_8UC4, pixels_.data());
    cv::Mat target_area = target(clipped);
    cv::cvtColor(frame_bgr(clipped), target_area, cv::COLOR_BGR2BGRA);
    XPutImage(display_.get(), window_, gc_.get(), image_.get(), clipped.x, clipped.y, clipped.x,
              clipped.y, static_cast<unsigned>(clipped.width),
              static_cast<unsigned>(clipped.height));
}

void SimWindow::flush() {
    XFlush(display_.get());
}

void SimWindow::sync() {
    XSync(display_.get(), False);
}

int SimWindow::connection_fd() const {
    return ConnectionNumber(display_.get());
}

bool SimWindow::events_waiting() {
    // XPending also counts events Xlib has already read into its queue, which the connection's
    // descriptor no longer shows as readable.
    return XPending(display_.get()) > 0;
}

bool SimWindow::next_event(XEvent& event) {
    // XNextEvent blocks on an empty queue, so it is called only when something is pending.
    if (XPending(display_.get()) == 0) return false;
    XNextEvent(display_.get(), &event);
    return true;
}

bool SimWindow::keep_focus(const XEvent& event) {
    if (event.type != FocusOut && event.type != FocusIn) return false;
    // A grab (a key hook's passive grab, a menu) moves the focus only for its
    // duration; anything else took it away for good.
    if (event.type == FocusOut && event.xfocus.mode == NotifyNormal &&
        event.xfocus.detail != NotifyInferior) {
        // NotifyInferior is left out above because the focus then only moved to a child of this
        // window. The request is flushed without waiting; its FocusIn comes back through the event
        // loop.
        XSetInputFocus(display_.get(), window_, RevertToParent, CurrentTime);
        XFlush(display_.get());
    }
    return true;
}

std::string SimWindow::key_name(XKeyEvent& event) const {
    // Index 0 is the unshifted symbol, so the key gives "w" with or without Shift. A keysym
    // without a name is reported as its number.
    const KeySym keysym = XLookupKeysym(&event, 0);
    const char* name = XKeysymToString(keysym);
    std::string text = name != nullptr ? name : std::to_string(keysym);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool SimWindow::is_key_down(const std::string& key_name) {
    // Keycode 25 is bit 1 of byte 3. A name without a keycode gives 0, and since X keycodes start
    // at 8 it reads as not down; send_key throws for such a name instead.
    const KeyCode keycode = XKeysymToKeycode(display_.get(), XStringToKeysym(key_name.c_str()));
    std::array<char, KEYMAP_BYTES> keys{};
    XQueryKeymap(display_.get(), keys.data());
    return ((keys[keycode / BITS_PER_BYTE] >> (keycode % BITS_PER_BYTE)) & 1) != 0;
}

void SimWindow::send_key(const std::string& key_name, KeyMotion motion) {
    const KeySym keysym = XStringToKeysym(key_name.c_str());
    const KeyCode keycode = XKeysymToKeycode(display_.get(), keysym);
    if (keycode == 0) throw std::runtime_error("no keycode for key '" + key_name + "'");
    XTestFakeKeyEvent(display_.get(), keycode, motion == KeyMotion::Down ? True : False,
                      CurrentTime);
    // Without the flush the event could wait in Xlib's buffer until some later request.
    XFlush(display_.get());
}

}  // namespace meter_sim
