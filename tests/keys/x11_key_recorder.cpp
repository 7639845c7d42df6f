#include "x11_key_recorder.h"

#include "x_key_state.h"

#include <X11/extensions/XTest.h>

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace keys::testing {
namespace {

constexpr auto EVENT_TIMEOUT = std::chrono::seconds(10);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);
constexpr int WINDOW_SIZE_PX = 64;

template <class Condition>
bool poll_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

}  // namespace

X11KeyRecorder::X11KeyRecorder() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("the recorder cannot open the display");
    XKeyboardState keyboard{};
    XGetKeyboardControl(display_, &keyboard);
    auto_repeat_was_on_ = keyboard.global_auto_repeat == AutoRepeatModeOn;
    XAutoRepeatOff(display_);

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, WINDOW_SIZE_PX,
                            WINDOW_SIZE_PX, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XEvent event{};
    if (!poll_until([&] {
            XSync(display_, False);
            return XCheckTypedWindowEvent(display_, window_, Expose, &event) == True;
        })) {
        throw std::runtime_error("the recorder window was not mapped");
    }
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    if (!poll_until([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            return focus == window_;
        })) {
        throw std::runtime_error("the recorder window did not get the focus");
    }
}

X11KeyRecorder::~X11KeyRecorder() {
    if (auto_repeat_was_on_) XAutoRepeatOn(display_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void X11KeyRecorder::press(KeySym keysym) {
    send(keysym, true);
}
void X11KeyRecorder::release(KeySym keysym) {
    send(keysym, false);
}

KeyCode X11KeyRecorder::keycode(KeySym keysym) const {
    return XKeysymToKeycode(display_, keysym);
}

void X11KeyRecorder::send(KeySym keysym, bool down) {
    XTestFakeKeyEvent(display_, keycode(keysym), down ? True : False, CurrentTime);
    XSync(display_, False);
}

bool X11KeyRecorder::wait_for(KeyEventType type, KeySym keysym) {
    return poll_until([&] {
        pump();
        for (const auto& key : received_) {
            if (key.type == type && key.keycode == keycode(keysym)) return true;
        }
        return false;
    });
}

void X11KeyRecorder::pump() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        received_.push_back({event.type == KeyPress ? KeyEventType::Press : KeyEventType::Release,
                             static_cast<KeyCode>(event.xkey.keycode), event.xkey.time});
    }
}

bool X11KeyRecorder::key_grabbed_elsewhere(KeySym keysym) {
    return test_support::key_grabbed_elsewhere(display_, keysym);
}

bool X11KeyRecorder::key_down(KeySym keysym) {
    return test_support::key_down(display_, keysym);
}

std::string X11KeyRecorder::received_without_times() const {
    std::vector<RecordedKey> keys = received_;
    for (auto& key : keys) key.server_time_ms = 0;
    return describe(keys);
}

std::string X11KeyRecorder::describe_events(
    std::initializer_list<std::pair<KeyEventType, KeySym>> events) const {
    std::vector<RecordedKey> keys;
    for (const auto& [type, keysym] : events) keys.push_back({type, keycode(keysym), 0});
    return describe(keys);
}

std::string describe(const std::vector<RecordedKey>& keys) {
    std::string text;
    for (const auto& key : keys) {
        text += key.type == KeyEventType::Press ? "press " : "release ";
        text += std::to_string(key.keycode) + "; ";
    }
    return text;
}

}  // namespace keys::testing
