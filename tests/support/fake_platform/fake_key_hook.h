#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_hook.h"

namespace platform::fake {

// One key event sent through FakeKeyHook, with what the installed hooks made of it.
struct SentKey {
    std::string name;              // the name given to send_key, or empty
    std::optional<int> scan_code;  // the code given to send_scan_code
    std::string event_name;        // the name the hooks saw
    KeyDirection direction = KeyDirection::Down;
    HookDecision decision = HookDecision::Pass;
    bool operator==(const SentKey&) const = default;
};

// In-memory key hook facility. Names and scan codes resolve as in the real
// implementations (unknown ones throw PlatformError); sent events pass through
// the installed hooks like injected events on Windows. Tests deliver physical
// key events with deliver() and see whether they were swallowed.
class FakeKeyHook final : public KeyHook {
  public:
    // Whether the fake answers like the Windows facility (our own events pass
    // our hooks, a block may go up before its key-up) or like X11 (they do not).
    enum class OwnEvents { HeldByHooks, PassHooks };

    void send_key(std::string_view name, KeyDirection direction) override;
    void send_scan_code(int scan_code, KeyDirection direction) override;
    HookId add_hook(HookCallback callback) override;
    // A hotkey is a hook that swallows its key and reports each delivery of it.
    HookId add_hotkey(std::string_view key_name, std::function<void()> on_press) override;
    // A hook that passes every key.
    HookId keep_hook_installed() override;
    void remove_hook(HookId id) override;
    void remove_all_hooks() override;
    bool own_events_pass_hooks() const override;
    void set_reinstall_listener(std::function<void()> listener) override;

    // Test side.
    void set_own_events(OwnEvents own_events);
    // As when the system had dropped a hook and the facility put it back:
    // calls the reinstall listener, if any. False when none is set.
    bool simulate_reinstall();
    HookDecision deliver(std::string_view key_name);
    std::size_t hook_count() const;
    std::vector<SentKey> sent() const;
    void clear_sent();
    // While set, add_hook or remove_hook throws PlatformError with this text.
    void set_add_failure(std::optional<std::string> message);
    void set_remove_failure(std::optional<std::string> message);

  private:
    std::vector<HookCallback> callbacks() const;
    void send(SentKey key);

    mutable std::mutex mutex_;
    std::map<HookId, HookCallback> hooks_;
    HookId next_id_ = 1;
    std::vector<SentKey> sent_;
    std::optional<std::string> add_failure_;
    std::optional<std::string> remove_failure_;
    OwnEvents own_events_ = OwnEvents::HeldByHooks;
    std::function<void()> reinstall_listener_;
};

}  // namespace platform::fake
