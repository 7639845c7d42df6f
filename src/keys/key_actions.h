#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/Keyboard_interface.h"
#include "keys/key_block.h"
#include "keys/key_reaction.h"

namespace keys {

// A released key's events are swallowed this long.
inline constexpr double KEY_BLOCK_DURATION_S = 2.0;
// Said in the status and the console when the system had dropped the key hook.
inline constexpr const char* HOOK_REINSTALLED_TEXT = "键盘钩子曾被系统移除，已自动重新安装";
// The back key is held this long when tapped.
inline constexpr std::chrono::milliseconds BACK_KEY_HOLD_MS{50};

// The key reaction to a match: tap the back key, find the configured keys that
// are held, release each once and swallow its events for a while.
//
// Called on the detection thread. The slots and the keyboard must outlive this
// object; the block threads use only the shared devices, so they may outlive it.
class KeyActions final : public KeyReaction {
  public:
    KeyActions(VirtualKeyboard& keyboard, const KeySlotSource& slots, KeyboardDevices devices,
               BlockWait block_wait = sleep_for_duration);
    ~KeyActions() override = default;
    KeyActions(const KeyActions&) = delete;
    KeyActions& operator=(const KeyActions&) = delete;
    KeyActions(KeyActions&&) = delete;
    KeyActions& operator=(KeyActions&&) = delete;

    // Whether the key (a lookup key and its area; the area may be empty) is
    // down now. Keys without a virtual-key code for probing are never down.
    bool is_key_pressed(std::string_view key_name, std::string_view key_area = {});

    std::vector<PressedKey> get_pressed_configured_keys() override;
    BackKeyTap press_back_key() override;
    double last_key_down_s() const override { return last_key_down_s_.load(); }
    HeldKeyRelease release_specific_key(const std::string& key_type, const PressedKey& key_info,
                                        int screen_x, int screen_y) override;
    std::shared_ptr<void> hold_hook_for_run(std::function<void(std::string)> notice) override;

    // Swallows every event of the key name for the duration, on a background
    // thread of its own; returns at once.
    void block_specific_key(std::string_view key_name, double duration_s = KEY_BLOCK_DURATION_S);

    // Blocks in progress, started by this object.
    std::size_t active_blocks() const;
    // Waits until at most `remaining` of them are in progress; false on timeout.
    bool wait_for_blocks(std::chrono::milliseconds timeout, std::size_t remaining = 0) const;

  private:
    common::Console& console() const { return *devices_.console; }
    void start_block(std::string_view key_name, double duration_s);
    void settle_injected_events(const PressedKey& key_info);
    std::optional<platform::HookId> install_hook_before_key_up(const PressedKey& key_info);

    VirtualKeyboard& keyboard_;
    const KeySlotSource& slots_;
    KeyboardDevices devices_;
    KeyBlockContext block_context_;
    std::atomic<double> last_key_down_s_{0.0};
};

}  // namespace keys
