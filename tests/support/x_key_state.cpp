/*
 * Asks the X server about a key, either by trying to grab it and watching for a refusal or by
 * reading the key bitmap.
 */
#include "x_key_state.h"

#include <array>
#include <cstddef>

namespace test_support {
namespace {

constexpr std::size_t KEYMAP_BYTES = 32;  // one bit per keycode, as XQueryKeymap fills it
constexpr int BITS_PER_BYTE = 8;

// Xlib reports protocol errors through a process-wide handler.
int last_error_code = Success;
int record_error(Display*, XErrorEvent* error) {
    last_error_code = error->error_code;
    return 0;
}

}  // namespace

bool key_grabbed_elsewhere(Display* display, KeySym keysym) {
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    const Window root = DefaultRootWindow(display);
    // Errors of earlier requests are delivered here, to the handler that was set before, and are
    // not mistaken for a refused grab.
    XSync(display, False);
    last_error_code = Success;
    const auto previous = XSetErrorHandler(record_error);
    XGrabKey(display, keycode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey is just queued; the round trip makes a BadAccess arrive before the code is read.
    XSync(display, False);
    const bool refused = last_error_code == BadAccess;
    if (!refused) XUngrabKey(display, keycode, AnyModifier, root);
    XSync(display, False);
    XSetErrorHandler(previous);
    return refused;
}

bool key_down(Display* display, KeySym keysym) {
    std::array<char, KEYMAP_BYTES> keys{};
    XQueryKeymap(display, keys.data());
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    // Keycode 38, for example, is bit 6 of byte 4.
    return ((keys[keycode / BITS_PER_BYTE] >> (keycode % BITS_PER_BYTE)) & 1) != 0;
}

}  // namespace test_support
