#include "platform/input.h"

#include <windows.h>

#include <cstddef>
#include <vector>

namespace platform {
namespace {

// The record is handed to SendInput field for field, so its layout must be
// the system's own.
static_assert(sizeof(InputRecord) == sizeof(INPUT));
static_assert(offsetof(InputRecord, ki) == offsetof(INPUT, ki));
static_assert(sizeof(KeyboardInputRecord) == sizeof(KEYBDINPUT));
static_assert(KEY_FLAG_EXTENDED == KEYEVENTF_EXTENDEDKEY && KEY_FLAG_KEYUP == KEYEVENTF_KEYUP &&
              KEY_FLAG_SCANCODE == KEYEVENTF_SCANCODE && VIRTUAL_KEY_NUMLOCK == VK_NUMLOCK);

// The user32 calls themselves.
class Win32Input final : public Input {
  public:
    unsigned send_input(unsigned count, const InputRecord* inputs, int record_size) override {
        if (inputs == nullptr) return 0;
        std::vector<INPUT> records(count);
        for (unsigned i = 0; i < count; ++i) {
            records[i].type = inputs[i].type;
            records[i].ki.wVk = inputs[i].ki.wVk;
            records[i].ki.wScan = inputs[i].ki.wScan;
            records[i].ki.dwFlags = inputs[i].ki.dwFlags;
            records[i].ki.time = inputs[i].ki.time;
            records[i].ki.dwExtraInfo = inputs[i].ki.dwExtraInfo;
        }
        // The system itself rejects a record size other than its own.
        return ::SendInput(count, records.data(), record_size);
    }

    void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                     std::uintptr_t extra_info) override {
        ::keybd_event(virtual_key, scan_code, flags, extra_info);
    }

    std::int16_t get_async_key_state(int virtual_key) override {
        return ::GetAsyncKeyState(virtual_key);
    }

    std::int16_t get_key_state(int virtual_key) override { return ::GetKeyState(virtual_key); }
};

}  // namespace

std::unique_ptr<Input> open_input() {
    return std::make_unique<Win32Input>();
}

}  // namespace platform
