#include "keys/unavailable_keyboard.h"

#include "platform/platform_error.h"

namespace keys {
namespace {

class UnavailableInput final : public platform::Input {
  public:
    explicit UnavailableInput(std::string reason) : reason_(std::move(reason)) {}
    unsigned send_input(unsigned, const platform::InputRecord*, int) override { fail(); }
    void keybd_event(std::uint8_t, std::uint8_t, std::uint32_t, std::uintptr_t) override { fail(); }
    std::int16_t get_async_key_state(int) override { fail(); }
    std::int16_t get_key_state(int) override { fail(); }

  private:
    [[noreturn]] void fail() const { throw platform::PlatformError(reason_); }
    std::string reason_;
};

class UnavailableKeyHook final : public platform::KeyHook {
  public:
    explicit UnavailableKeyHook(std::string reason) : reason_(std::move(reason)) {}
    void send_key(std::string_view, platform::KeyDirection) override { fail(); }
    void send_scan_code(int, platform::KeyDirection) override { fail(); }
    platform::HookId add_hook(platform::HookCallback) override { fail(); }
    platform::HookId add_hotkey(std::string_view, std::function<void()>) override { fail(); }
    platform::HookId keep_hook_installed() override { fail(); }
    void remove_hook(platform::HookId) override {}
    void remove_all_hooks() override {}
    bool own_events_pass_hooks() const override { return false; }
    void set_reinstall_listener(std::function<void()>) override {}

  private:
    [[noreturn]] void fail() const { throw platform::PlatformError(reason_); }
    std::string reason_;
};

}  // namespace

std::unique_ptr<platform::Input> unavailable_input(std::string reason) {
    return std::make_unique<UnavailableInput>(std::move(reason));
}

std::unique_ptr<platform::KeyHook> unavailable_key_hook(std::string reason) {
    return std::make_unique<UnavailableKeyHook>(std::move(reason));
}

}  // namespace keys
