#pragma once

#include "platform/input.h"
#include "support/wait.h"

namespace test_support {

inline constexpr int VK_CAPS_LOCK = 0x14;

enum class Lock { Off, On };

// Puts a lock key (NumLock, Caps Lock) into the given state. The test server
// keeps its keyboard state from one test process to the next.
inline bool set_lock(platform::Input& input, int virtual_key, Lock state) {
    auto current = [&] {
        return (input.get_key_state(virtual_key) & platform::KEY_STATE_TOGGLED_BIT) != 0
                   ? Lock::On
                   : Lock::Off;
    };
    if (current() == state) return true;
    input.keybd_event(static_cast<std::uint8_t>(virtual_key), 0, 0, 0);
    input.keybd_event(static_cast<std::uint8_t>(virtual_key), 0, platform::KEY_FLAG_KEYUP, 0);
    return wait_until([&] { return current() == state; });
}

}  // namespace test_support
