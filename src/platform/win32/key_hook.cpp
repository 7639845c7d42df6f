#include "platform/key_hook.h"

#include <windows.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/input.h"
#include "platform/key_names.h"
#include "platform/platform_error.h"
#include "platform/win32/hook_service.h"

namespace platform {
namespace {

void send_keyboard_input(WORD virtual_key, WORD scan_code, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = scan_code;
    input.ki.dwFlags = flags;
    input.ki.dwExtraInfo = INJECTED_EVENT_MARKER;
    if (SendInput(1, &input, sizeof(INPUT)) != 1) {
        throw PlatformError("SendInput was refused (error " + std::to_string(GetLastError()) + ")");
    }
}

DWORD direction_flag(KeyDirection direction) {
    return direction == KeyDirection::Up ? KEYEVENTF_KEYUP : 0;
}

// Keys by name go out with both their virtual key and their scan code, so that
// applications and hooks that read either see the same key; keys by scan code
// go out as scan codes, which the system translates with the NumLock state.
class Win32KeyHook final : public KeyHook {
  public:
    Win32KeyHook() = default;
    ~Win32KeyHook() override { remove_all_hooks(); }
    Win32KeyHook(const Win32KeyHook&) = delete;
    Win32KeyHook& operator=(const Win32KeyHook&) = delete;
    Win32KeyHook(Win32KeyHook&&) = delete;
    Win32KeyHook& operator=(Win32KeyHook&&) = delete;

    void send_key(std::string_view name, KeyDirection direction) override {
        const auto key = find_named_key(name);
        if (!key) throw PlatformError("unknown key name '" + std::string(name) + "'");
        const DWORD extended = key->extent == KeyExtent::Extended ? KEYEVENTF_EXTENDEDKEY : 0;
        send_keyboard_input(key->virtual_key, key->scan_code, extended | direction_flag(direction));
    }

    void send_scan_code(int scan_code, KeyDirection direction) override {
        if (!virtual_key_for_scan_code(scan_code, KeyExtent::Normal)) {
            throw PlatformError("unknown scan code " + std::to_string(scan_code));
        }
        send_keyboard_input(0, static_cast<WORD>(scan_code),
                            KEYEVENTF_SCANCODE | direction_flag(direction));
    }

    HookId add_hook(HookCallback callback) override {
        const HookId id = win32::HookService::instance().add(std::move(callback));
        std::lock_guard lock(mutex_);
        own_.insert(id);
        return id;
    }

    HookId add_hotkey(std::string_view key_name, std::function<void()> on_press) override {
        const HookId id =
            win32::HookService::instance().add_hotkey(std::string(key_name), std::move(on_press));
        std::lock_guard lock(mutex_);
        own_.insert(id);
        return id;
    }

    HookId keep_hook_installed() override {
        const HookId id = win32::HookService::instance().keep_installed();
        std::lock_guard lock(mutex_);
        own_.insert(id);
        return id;
    }

    void remove_hook(HookId id) override {
        {
            std::lock_guard lock(mutex_);
            if (own_.erase(id) == 0) return;
        }
        win32::HookService::instance().remove(id);
    }

    bool own_events_pass_hooks() const override { return true; }

    void set_reinstall_listener(std::function<void()> listener) override {
        win32::HookService::instance().set_reinstall_listener(std::move(listener));
    }

    void remove_all_hooks() override {
        std::set<HookId> ids;
        {
            std::lock_guard lock(mutex_);
            ids.swap(own_);
        }
        for (const HookId id : ids) win32::HookService::instance().remove(id);
    }

  private:
    std::mutex mutex_;
    std::set<HookId> own_;
};

}  // namespace

std::unique_ptr<KeyHook> open_key_hook() {
    return std::make_unique<Win32KeyHook>();
}

}  // namespace platform
