#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Names of keys in Windows terms, shared by every implementation of the key
// hook facility and by the fake: which names can be sent, which virtual-key
// code and set-1 scan code each stands for, and the name a key event reports.

enum class KeyExtent { Normal, Extended };  // sent with or without the extended flag

struct NamedKey {
    std::string_view name;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;  // set-1 make code without the E0 prefix
    KeyExtent extent;
};

// The key that send_key accepts under `name` (exact, lower case), or nothing.
std::optional<NamedKey> find_named_key(std::string_view name);

// The virtual key that a set-1 scan code stands for; numpad keys give their
// NumLock-on codes (VK_NUMPAD5 for 0x4C). Nothing for unknown codes.
std::optional<int> virtual_key_for_scan_code(int scan_code, KeyExtent extent);

// The name that hooks see for a key event. `virtual_key` may be 0 (scan-code
// injection), in which case the scan code decides. Numpad keys report their
// bare characters whatever the NumLock state; left and right modifier keys
// report "shift", "ctrl" and "alt". Nothing for keys without a name.
std::optional<std::string_view> key_event_name(int virtual_key, int scan_code, KeyExtent extent);

}  // namespace platform
