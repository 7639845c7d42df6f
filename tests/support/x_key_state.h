#pragma once

#include <X11/Xlib.h>

namespace test_support {

// Whether some client holds a passive grab of the key: this connection tries
// to grab it on the root window (any modifiers) and lets go at once.
bool key_grabbed_elsewhere(Display* display, KeySym keysym);

// Whether the server has the key down now (XQueryKeymap), whoever pressed it.
bool key_down(Display* display, KeySym keysym);

}  // namespace test_support
