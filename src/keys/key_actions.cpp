#include "keys/key_actions.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <thread>

#include "keys/failure_text.h"
#include "keys/key_catalogue.h"
#include "platform/precise_wait.h"

namespace keys {
namespace {

constexpr std::size_t BACK_KEY_SLOT = 0;

KeyIdentifierParts split_or_throw(const std::string& identifier) {
    auto parts = split_key_identifier(identifier);
    if (!parts) throw std::invalid_argument("key identifier '" + identifier + "' has no dot");
    return std::move(*parts);
}

std::string slot_type(std::size_t slot) {
    return std::string(1, settings::KEY_SLOT_LETTERS[slot]) + "_key";
}

}  // namespace

KeyActions::KeyActions(VirtualKeyboard& keyboard, const KeySlotSource& slots,
                       KeyboardDevices devices, BlockWait block_wait)
    : keyboard_(keyboard),
      slots_(slots),
      devices_(std::move(devices)),
      block_context_{devices_.key_hook, devices_.console, std::move(block_wait),
                     std::make_shared<KeyBlockCounter>()} {}

bool KeyActions::is_key_pressed(std::string_view key_name, std::string_view key_area) {
    try {
        const auto vk_code = probe_vk_code(probe_name(key_area, key_name));
        if (!vk_code) return false;
        const auto state =
            static_cast<std::uint16_t>(devices_.input->get_async_key_state(*vk_code));
        return (state & platform::KEY_STATE_DOWN_BIT) != 0;
    } catch (...) {
        console().print_line("检测按键 " + std::string(key_name) +
                             " (区域: " + std::string(key_area) +
                             ") 时出错: " + failure_text(std::current_exception()));
        return false;
    }
}

std::vector<PressedKey> KeyActions::get_pressed_configured_keys() {
    std::vector<PressedKey> pressed;
    try {
        const auto slots = slots_.read_key_slots();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const auto& slot = slots[i];
            if (!slot.enabled || slot.key.empty()) continue;
            try {
                auto parts = split_or_throw(slot.key);
                if (is_key_pressed(parts.key, parts.area)) {
                    pressed.push_back({slot_type(i), slot.key, slot.display, std::move(parts.key),
                                       std::move(parts.area)});
                }
            } catch (...) {
                console().print_line("检查按键配置 " + slot.key +
                                     " 时出错: " + failure_text(std::current_exception()));
            }
        }
    } catch (...) {
        console().print_line("读取按键配置时出错: " + failure_text(std::current_exception()));
    }
    return pressed;
}

BackKeyTap KeyActions::press_back_key() {
    try {
        const auto slot = slots_.read_key_slots()[BACK_KEY_SLOT];
        if (!slot.enabled || slot.key.empty()) return BackKeyTap::NotConfigured;
        const auto parts = split_or_throw(slot.key);
        console().print_line("匹配成功，按下背身键(" + slot.display + ")");
        keyboard_.press_key_by_name(parts.key, parts.area);
        last_key_down_s_.store(
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
        // The one wait on the detection thread: the game must see the key held.
        platform::wait_for(BACK_KEY_HOLD_MS);
        keyboard_.release_key_by_name(parts.key, parts.area);
        console().print_line("松开背身键(" + slot.display + ")");
        return BackKeyTap::Sent;
    } catch (...) {
        console().print_line("按下背身键时出错: " + failure_text(std::current_exception()));
        return BackKeyTap::Failed;
    }
}

HeldKeyRelease KeyActions::release_specific_key(const std::string& /*key_type*/,
                                                const PressedKey& key_info, int screen_x,
                                                int screen_y) {
    try {
        console().print_line("检测到匹配，松开按键(" + key_info.display + ")，位置: 屏幕(" +
                             std::to_string(screen_x) + ", " + std::to_string(screen_y) + ")");
        // Where our own events pass our hooks (Windows), the block's hook is
        // in place before the key-up goes out: the user still holds the key,
        // and its auto-repeat must not reach the game in between. Elsewhere
        // (X11) the key-up must be in effect before the block's hook exists,
        // or the hook swallows it and a grab leaves the focused window with
        // the key stuck down. So: inject, make sure the system has handled
        // it, and only then start the block thread.
        const std::optional<platform::HookId> early_hook = install_hook_before_key_up(key_info);
        const bool key_up_sent =
            keyboard_.release_key_by_name(key_info.key_name, key_info.key_area);
        settle_injected_events(key_info);
        console().print_line("已松开按键(" + key_info.display + ")");
        start_key_block(block_context_, key_info.key_name, KEY_BLOCK_DURATION_S, early_hook);
        console().print_line("已屏蔽按键(" + key_info.display + ") 2秒");
        // The block runs either way: a key whose key-up failed must not reach
        // the game again, but the window has to say that it may still be down.
        return key_up_sent ? HeldKeyRelease::Released : HeldKeyRelease::Failed;
    } catch (...) {
        console().print_line("松开按键 " + key_info.display +
                             " 时出错: " + failure_text(std::current_exception()));
        return HeldKeyRelease::Failed;
    }
}

namespace {

// The run's pass-through hook and the reinstall listener, until released.
class RunHookHold {
  public:
    RunHookHold(std::shared_ptr<platform::KeyHook> hook, platform::HookId id)
        : hook_(std::move(hook)), id_(id) {}
    ~RunHookHold() {
        try {
            hook_->set_reinstall_listener({});
            hook_->remove_hook(id_);
        } catch (...) {
            // The hook goes with the process at the latest.
        }
    }
    RunHookHold(const RunHookHold&) = delete;
    RunHookHold& operator=(const RunHookHold&) = delete;

  private:
    std::shared_ptr<platform::KeyHook> hook_;
    platform::HookId id_;
};

}  // namespace

std::optional<platform::HookId> KeyActions::install_hook_before_key_up(const PressedKey& key_info) {
    if (!devices_.key_hook->own_events_pass_hooks()) return std::nullopt;
    try {
        return install_block_hook(block_context_, key_info.key_name);
    } catch (...) {
        return std::nullopt;  // the block thread tries again after the key-up
    }
}

std::shared_ptr<void> KeyActions::hold_hook_for_run(std::function<void(std::string)> notice) {
    const std::shared_ptr<platform::KeyHook> hook = devices_.key_hook;
    if (!hook->own_events_pass_hooks()) return nullptr;
    try {
        hook->set_reinstall_listener([notice = std::move(notice)] {
            if (notice) notice(HOOK_REINSTALLED_TEXT);
        });
        const platform::HookId id = hook->keep_hook_installed();
        return std::make_shared<RunHookHold>(hook, id);
    } catch (...) {
        console().print_line("安装键盘钩子失败: " + failure_text(std::current_exception()));
        return nullptr;
    }
}

void KeyActions::settle_injected_events(const PressedKey& key_info) {
    // A key state query is answered only after every event that the input
    // facility injected before it has been handled (on X11: a round trip on the
    // connection that sent them). Events sent through the key hook facility
    // share a connection with its grabs and are ordered before them anyway.
    const auto vk_code = probe_vk_code(probe_name(key_info.key_area, key_info.key_name));
    if (!vk_code) return;
    try {
        devices_.input->get_async_key_state(*vk_code);
    } catch (...) {
        // The release was already reported; the block must start regardless.
    }
}

void KeyActions::block_specific_key(std::string_view key_name, double duration_s) {
    try {
        start_block(key_name, duration_s);
    } catch (...) {
        console().print_line("[按键屏蔽] 错误: " + failure_text(std::current_exception()));
    }
}

void KeyActions::start_block(std::string_view key_name, double duration_s) {
    start_key_block(block_context_, std::string(key_name), duration_s);
}

std::size_t KeyActions::active_blocks() const {
    return block_context_.counter->active();
}

bool KeyActions::wait_for_blocks(std::chrono::milliseconds timeout, std::size_t remaining) const {
    return block_context_.counter->wait_until_at_most(remaining, timeout);
}

}  // namespace keys
