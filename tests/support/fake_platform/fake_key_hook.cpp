/*
 * Simulates a keyboard hook chain in memory: sending a key resolves its event name, runs the
 * installed callbacks on it and logs the event with their decision. Hotkeys and the keep-installed
 * hook are ordinary callbacks added through add_hook, so its failure setting applies to them too.
 * The mutex guards the data but is released before a callback or listener runs.
 */
#include "support/fake_platform/fake_key_hook.h"

#include "platform/key_names.h"
#include "platform/platform_error.h"

namespace platform::fake {

void FakeKeyHook::send_key(std::string_view name, KeyDirection direction) {
    const auto key = find_named_key(name);
    if (!key) throw PlatformError("unknown key name: " + std::string(name));
    // A key without an event name is still delivered, under an empty one. The Pass below is a
    // placeholder that send overwrites.
    const auto event_name = key_event_name(key->virtual_key, key->scan_code, key->extent);
    send({std::string(name), std::nullopt, std::string(event_name.value_or("")), direction,
          HookDecision::Pass});
}

void FakeKeyHook::send_scan_code(int scan_code, KeyDirection direction) {
    const auto event_name = key_event_name(0, scan_code, KeyExtent::Normal);
    // Unlike in send_key, a missing event name is an error here, thrown before a hook sees
    // anything.
    if (!event_name) throw PlatformError("unknown scan code: " + std::to_string(scan_code));
    send({"", scan_code, std::string(*event_name), direction, HookDecision::Pass});
}

HookId FakeKeyHook::add_hook(HookCallback callback) {
    std::lock_guard lock(mutex_);
    if (add_failure_) throw PlatformError(*add_failure_);
    const HookId id = next_id_++;
    hooks_.emplace(id, std::move(callback));
    return id;
}

HookId FakeKeyHook::add_hotkey(std::string_view key_name, std::function<void()> on_press) {
    // The hook keeps its own copy of the name, since the caller's string_view may be gone by the
    // time a key arrives.
    return add_hook(
        [name = std::string(key_name), on_press = std::move(on_press)](std::string_view seen) {
            if (seen != name) return HookDecision::Pass;
            on_press();
            return HookDecision::Swallow;
        });
}

HookId FakeKeyHook::keep_hook_installed() {
    return add_hook([](std::string_view) { return HookDecision::Pass; });
}

void FakeKeyHook::remove_hook(HookId id) {
    std::lock_guard lock(mutex_);
    // With a failure set, the hook stays installed; remove_all_hooks does not consult this
    // setting.
    if (remove_failure_) throw PlatformError(*remove_failure_);
    hooks_.erase(id);
}

void FakeKeyHook::remove_all_hooks() {
    std::lock_guard lock(mutex_);
    hooks_.clear();
}

bool FakeKeyHook::own_events_pass_hooks() const {
    std::lock_guard lock(mutex_);
    return own_events_ == OwnEvents::PassHooks;
}

void FakeKeyHook::set_reinstall_listener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    reinstall_listener_ = std::move(listener);
}

void FakeKeyHook::set_own_events(OwnEvents own_events) {
    std::lock_guard lock(mutex_);
    own_events_ = own_events;
}

bool FakeKeyHook::simulate_reinstall() {
    std::function<void()> listener;
    {
        // Copied under the lock and called after its release, so the listener can call add_hook
        // and the like without deadlock.
        std::lock_guard lock(mutex_);
        listener = reinstall_listener_;
    }
    if (!listener) return false;
    listener();
    return true;
}

HookDecision FakeKeyHook::deliver(std::string_view key_name) {
    // Every hook sees the event, as every Windows hook in the chain would
    // until one swallows it; the callbacks run without the lock held.
    for (const auto& callback : callbacks()) {
        if (callback(key_name) == HookDecision::Swallow) return HookDecision::Swallow;
    }
    return HookDecision::Pass;
}

std::size_t FakeKeyHook::hook_count() const {
    std::lock_guard lock(mutex_);
    return hooks_.size();
}

std::vector<SentKey> FakeKeyHook::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void FakeKeyHook::clear_sent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
}

void FakeKeyHook::set_add_failure(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    add_failure_ = std::move(message);
}

void FakeKeyHook::set_remove_failure(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    remove_failure_ = std::move(message);
}

// Copies the callbacks, so one that adds or removes hooks during deliver changes only later
// events, not the walk in progress.
std::vector<HookCallback> FakeKeyHook::callbacks() const {
    std::lock_guard lock(mutex_);
    std::vector<HookCallback> result;
    result.reserve(hooks_.size());
    for (const auto& [id, callback] : hooks_) result.push_back(callback);
    return result;
}

void FakeKeyHook::send(SentKey key) {
    // Logged after the hooks have run: a key sent from inside a callback comes earlier in sent_,
    // and a callback that throws leaves no entry for its event.
    key.decision = deliver(key.event_name);
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(key));
}

}  // namespace platform::fake
