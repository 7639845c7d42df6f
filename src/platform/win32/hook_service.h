#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/key_hook.h"

namespace platform::win32 {

// The process's one WH_KEYBOARD_LL hook and the callbacks behind it. The hook
// is installed on a dedicated thread that runs a message loop (a low-level
// hook is called on the installing thread, and only while it pumps); the
// thread runs while at least one callback is registered.
class HookService {
  public:
    static HookService& instance();

    HookId add(HookCallback callback);
    // Presses of the named key are reported (one per press, auto-repeat
    // ignored) and all its events swallowed.
    HookId add_hotkey(std::string key_name, std::function<void()> on_press);
    void remove(HookId id);

    // Called on the hook thread for each key event.
    HookDecision decide(std::string_view key_name, KeyDirection direction);

    HookService(const HookService&) = delete;
    HookService& operator=(const HookService&) = delete;
    HookService(HookService&&) = delete;
    HookService& operator=(HookService&&) = delete;

  private:
    HookService() = default;
    // At process exit a hook may still be in place (a block cut short by the
    // exit): the thread is told to quit and left to end with the process.
    ~HookService();
    void start_thread();
    void stop_thread();

    std::mutex control_mutex_;    // add, remove, thread start and stop
    std::mutex callbacks_mutex_;  // the callbacks, also taken on the hook thread
    struct Hotkey {
        std::string key_name;
        std::function<void()> on_press;
        bool held = false;
    };

    HookId add_entry(HookCallback callback, std::optional<Hotkey> hotkey);

    std::map<HookId, HookCallback> callbacks_;
    std::map<HookId, Hotkey> hotkeys_;
    HookId next_id_ = 1;
    std::thread thread_;
    unsigned long thread_id_ = 0;
};

}  // namespace platform::win32
