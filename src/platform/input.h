#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// The Windows keyboard-input calls that the key code needs, with Windows
// semantics on every system: on Windows they are the user32 calls themselves,
// on X11 an emulation through XTest and the server's keyboard state.
//
// The constants carry their own names so that they never meet the macros of
// <windows.h> (KEYEVENTF_KEYUP, VK_NUMLOCK, ...); the values are Windows'.
inline constexpr std::uint32_t INPUT_TYPE_KEYBOARD = 1;
inline constexpr std::uint32_t KEY_FLAG_EXTENDED = 0x0001;      // KEYEVENTF_EXTENDEDKEY
inline constexpr std::uint32_t KEY_FLAG_KEYUP = 0x0002;         // KEYEVENTF_KEYUP
inline constexpr std::uint32_t KEY_FLAG_SCANCODE = 0x0008;      // KEYEVENTF_SCANCODE
inline constexpr int VIRTUAL_KEY_NUMLOCK = 144;                 // VK_NUMLOCK
inline constexpr std::uint16_t KEY_STATE_DOWN_BIT = 0x8000;     // GetAsyncKeyState: down now
inline constexpr std::uint16_t KEY_STATE_TOGGLED_BIT = 0x0001;  // GetKeyState: toggled on

// Carried in dwExtraInfo by every key event that this program injects. The
// Windows hook lets such events pass whatever its callbacks decide, so that a
// key-up or a back-key tap of ours is never swallowed by one of our own blocks
// (the low-level hook sees injected events only after SendInput has returned,
// when a block of the same key may already be in place). The user's keys
// carry no marker.
inline constexpr std::uintptr_t INJECTED_EVENT_MARKER = 0x4D4C4B21;  // "MLK!"

// KEYBDINPUT, field for field.
struct KeyboardInputRecord {
    std::uint16_t wVk = 0;
    std::uint16_t wScan = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t time = 0;  // 0: the system stamps the event
    std::uintptr_t dwExtraInfo = 0;
};

// MOUSEINPUT is the largest member of INPUT's union and so sets its size; it is
// here only for the layout.
struct MouseInputRecord {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint32_t mouseData = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t time = 0;
    std::uintptr_t dwExtraInfo = 0;
};

// INPUT with type INPUT_TYPE_KEYBOARD; 40 bytes on 64-bit systems.
struct InputRecord {
    std::uint32_t type = INPUT_TYPE_KEYBOARD;
    union {
        KeyboardInputRecord ki;
        MouseInputRecord mi;
    };
    InputRecord() : ki{} {}
};
static_assert(sizeof(void*) != 8 || sizeof(InputRecord) == 40, "INPUT is 40 bytes on 64-bit");

// Keyboard input calls. All members may be called from any thread.
class Input {
  public:
    virtual ~Input() = default;

    // SendInput: injects `count` records; record_size must equal
    // sizeof(InputRecord), otherwise nothing is injected and 0 is returned.
    // Returns the number of records injected.
    virtual unsigned send_input(unsigned count, const InputRecord* inputs, int record_size) = 0;

    // keybd_event(virtual_key, scan_code, flags, extra_info).
    virtual void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                             std::uintptr_t extra_info) = 0;

    // GetAsyncKeyState: KEY_STATE_DOWN_BIT set while the key is down now.
    virtual std::int16_t get_async_key_state(int virtual_key) = 0;

    // GetKeyState: KEY_STATE_TOGGLED_BIT set while a toggle key (NumLock,
    // CapsLock, ScrollLock) is on; KEY_STATE_DOWN_BIT while the key is down.
    virtual std::int16_t get_key_state(int virtual_key) = 0;
};

// The system's keyboard input. Throws PlatformError when it cannot be opened
// (on X11: no display or no XTest extension).
std::unique_ptr<Input> open_input();

}  // namespace platform
