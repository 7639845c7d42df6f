#pragma once

#include <X11/Xlib.h>

namespace test_support {

// Splits a screen of 2 * width by height into two RandR monitors at root x = 0
// and x = width, the right one primary, so that the left monitor lies at
// negative desktop x. The left one takes over the server's only output, which
// hides the automatic monitor that covers the whole screen. False when the
// server has no output to take over.
bool split_screen_primary_right(Display* display, int width, int height);

}  // namespace test_support
