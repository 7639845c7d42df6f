#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input.h"

namespace platform::fake {

enum class InjectionCall { SendInput, KeybdEvent };
enum class KeyState { Up, Down };
enum class ToggleState { Off, On };

// One keyboard event injected through FakeInput.
struct InjectedKey {
    InjectionCall call = InjectionCall::SendInput;
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    std::uint32_t flags = 0;
    bool operator==(const InjectedKey&) const = default;
};

// In-memory keyboard input: records every injected event, and answers key
// state queries from what the test set. An injected event with a virtual key
// (not KEY_FLAG_SCANCODE) changes that key's down state, and a NumLock
// key-down flips NumLock, as on Windows.
class FakeInput final : public Input {
  public:
    unsigned send_input(unsigned count, const InputRecord* inputs, int record_size) override;
    void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                     std::uintptr_t extra_info) override;
    std::int16_t get_async_key_state(int virtual_key) override;
    std::int16_t get_key_state(int virtual_key) override;

    // Test side.
    std::vector<InjectedKey> injected() const;
    void clear_injected();
    void set_key(int virtual_key, KeyState state);
    void set_toggle(int virtual_key, ToggleState state);
    // While set, every call throws PlatformError with this text.
    void set_failure(std::optional<std::string> message);

  private:
    void record(InjectionCall call, std::uint16_t virtual_key, std::uint16_t scan_code,
                std::uint32_t flags);
    void throw_if_failing() const;

    mutable std::mutex mutex_;
    std::vector<InjectedKey> injected_;
    std::set<int> down_;
    std::set<int> toggled_;
    std::optional<std::string> failure_;
};

}  // namespace platform::fake
