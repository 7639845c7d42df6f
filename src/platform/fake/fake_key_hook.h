#pragma once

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
    void send_key(std::string_view name, KeyDirection direction) override;
    void send_scan_code(int scan_code, KeyDirection direction) override;
    HookId add_hook(HookCallback callback) override;
    // A hotkey is a hook that swallows its key and reports each delivery of it.
    HookId add_hotkey(std::string_view key_name, std::function<void()> on_press) override;
    void remove_hook(HookId id) override;
    void remove_all_hooks() override;

    // Test side.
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
};

}  // namespace platform::fake
