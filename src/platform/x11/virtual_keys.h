#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_names.h"

namespace platform::x11 {

// The X keysym that a Windows virtual key stands for. The extended flag picks
// the right-hand or numpad variant where Windows shares one code (Return,
// Control, Menu). Nothing for codes without a key.
std::optional<KeySym> keysym_for_virtual_key(int virtual_key, KeyExtent extent);

// Every keysym that may carry a virtual key's state: both Shift keys for
// VK_SHIFT, for example.
std::vector<KeySym> keysyms_for_state(int virtual_key);

// The keycode of a virtual key on this display; throws PlatformError when the
// keyboard has none.
KeyCode keycode_for_virtual_key(Display* display, int virtual_key, KeyExtent extent);

// The name hooks see for a keycode (numpad keys by their NumLock-on
// character), or nothing for keys without a name.
std::optional<std::string_view> keycode_event_name(Display* display, KeyCode keycode);

}  // namespace platform::x11
