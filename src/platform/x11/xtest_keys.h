#pragma once

#include <X11/Xlib.h>

#include "platform/key_hook.h"

namespace platform::x11 {

// Sends one key event through XTest and flushes it to the server.
void send_fake_key(Display* display, KeyCode keycode, KeyDirection direction);

// Throws PlatformError when the display has no XTest extension.
void require_xtest(Display* display);

}  // namespace platform::x11
