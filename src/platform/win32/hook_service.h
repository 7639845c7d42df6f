#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_hook.h"
#include "platform/precise_wait.h"

namespace platform::win32 {

// The process's one WH_KEYBOARD_LL hook and the callbacks behind it. The hook
// is installed on a dedicated thread that runs a message loop (a low-level
// hook is called on the installing thread, and only while it pumps) at
// time-critical priority; the thread runs while at least one callback is
// registered.
//
// The hook callback takes no lock: it reads an immutable table of callbacks
// that add and remove replace whole; a replaced table is freed on the hook
// thread between two events.
//
// Windows removes a low-level hook without notice when a callback ever takes
// longer than its LowLevelHooksTimeout. A watchdog therefore sends a marked
// probe event every PROBE_INTERVAL; the callback swallows it and notes it. A
// probe not seen within PROBE_TIMEOUT means the hook is gone: it is
// installed again and the reinstall listener is told.
class HookService {
  public:
    static constexpr std::chrono::milliseconds PROBE_INTERVAL{1000};
    static constexpr std::chrono::milliseconds PROBE_TIMEOUT{1000};

    static HookService& instance();

    HookId add(HookCallback callback);
    // Presses of the named key are reported (one per press, auto-repeat
    // ignored) and all its events swallowed.
    HookId add_hotkey(std::string key_name, std::function<void()> on_press);
    void remove(HookId id);

    // Called after each reinstall of a hook that Windows had removed, on the
    // watchdog thread; must be quick. Replaces any earlier listener.
    void set_reinstall_listener(std::function<void()> listener);
    // Hooks installed again since the process started.
    int reinstall_count() const { return reinstalls_.load(); }

    // Called on the hook thread for each key event.
    HookDecision decide(std::string_view key_name, KeyDirection direction) const;
    // Called on the hook thread for a probe event of the watchdog.
    void probe_seen(std::uint64_t sequence);

    // Tests only: removes the hook behind the service's back, as Windows does.
    void drop_hook_for_test();

    HookService(const HookService&) = delete;
    HookService& operator=(const HookService&) = delete;
    HookService(HookService&&) = delete;
    HookService& operator=(HookService&&) = delete;

  private:
    struct Hotkey {
        std::string key_name;
        std::function<void()> on_press;
        std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    };
    struct Entry {
        HookId id = 0;
        HookCallback callback;  // empty for a hotkey
        std::shared_ptr<const Hotkey> hotkey;
    };
    using Table = std::vector<Entry>;

    HookService() = default;
    // At process exit a hook may still be in place (a block cut short by the
    // exit): the threads are told to quit and left to end with the process.
    ~HookService();
    HookId add_entry(Entry entry);
    // Publishes a new table; the old one is freed by the hook thread. Called
    // with control_mutex_ held.
    void publish(std::unique_ptr<const Table> table);
    void start_threads();
    void stop_threads();
    void run_hook_thread(std::promise<unsigned long>& started);
    void run_watchdog();
    void free_retired();

    std::mutex control_mutex_;  // add, remove, thread start and stop
    std::mutex retired_mutex_;  // the replaced tables, freed by the hook thread
    std::unique_ptr<const Table> current_;
    std::atomic<const Table*> table_{nullptr};
    std::vector<std::unique_ptr<const Table>> retired_;
    HookId next_id_ = 1;

    std::thread hook_thread_;
    std::atomic<unsigned long> hook_thread_id_{0};
    std::atomic<void*> hook_handle_{nullptr};

    std::thread watchdog_;
    std::unique_ptr<WakeEvent> watchdog_stop_;
    std::atomic<std::uint64_t> probe_sent_{0};
    std::atomic<std::uint64_t> probe_seen_{0};
    std::atomic<int> reinstalls_{0};
    std::mutex listener_mutex_;
    std::function<void()> reinstall_listener_;
};

}  // namespace platform::win32
