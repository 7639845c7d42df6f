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
// hook is called on the installing thread, and only while it pumps) at the
// highest priority of the process's threads; the thread runs while at least
// one callback, hotkey or keeper is registered.
//
// The hook callback takes no lock: it reads an immutable table of callbacks
// that add and remove replace whole; a replaced table is freed on the hook
// thread between two events.
//
// Windows removes a low-level hook without notice when a callback ever takes
// longer than its LowLevelHooksTimeout. A watchdog notices that by a marked
// probe event, which the callback swallows and notes: a probe not seen within
// PROBE_TIMEOUT means the hook is gone; it is installed again and the
// reinstall listener is told. Probes are injected only when there is
// something to check: at once when a callback that may swallow (a key's block)
// is added, then every PROBE_INTERVAL while one is in place, and once after
// the hook saw an event late (the system's event time lags behind by more
// than LATE_EVENT, or a callback ran that long), which is what precedes a
// removal. While only keepers and hotkeys are in place (a run waiting for a
// match), nothing is injected: other hooks and the system's idle timers see
// no input of ours.
class HookService {
  public:
    static constexpr std::chrono::milliseconds PROBE_INTERVAL{1000};
    static constexpr std::chrono::milliseconds PROBE_TIMEOUT{1000};
    static constexpr std::chrono::milliseconds LATE_EVENT{200};

    static HookService& instance();

    HookId add(HookCallback callback);
    // Presses of the named key are reported (one per press, auto-repeat
    // ignored) and all its events swallowed.
    HookId add_hotkey(std::string key_name, std::function<void()> on_press);
    // Keeps the hook in place without a callback (see KeyHook::keep_hook_installed).
    HookId keep_installed();
    void remove(HookId id);

    // Called after each reinstall of a hook that Windows had removed, on the
    // watchdog thread; must be quick. Replaces any earlier listener.
    void set_reinstall_listener(std::function<void()> listener);
    // Hooks installed again since the process started.
    int reinstall_count() const { return reinstalls_.load(); }
    // Every installation of the system hook (the first of each hook thread,
    // and each reinstall) since the process started.
    int install_count() const { return installs_.load(); }
    // Probe events injected since the process started.
    std::uint64_t probe_count() const { return probe_sent_.load(); }

    // Called on the hook thread for each key event.
    HookDecision decide(std::string_view key_name, KeyDirection direction) const;
    // Called on the hook thread for a probe event of the watchdog.
    void probe_seen(std::uint64_t sequence);
    // Called on the hook thread when an event arrived late or its callbacks
    // took long: the watchdog checks the hook once.
    void event_was_late();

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
        HookCallback callback;  // empty for a hotkey and for a keeper
        std::shared_ptr<const Hotkey> hotkey;
    };
    using Table = std::vector<Entry>;

    HookService();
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
    // Probes the hook once; puts it back when the probe is not seen. False
    // when the watchdog was told to stop meanwhile.
    bool check_hook();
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
    // Auto-reset event: a swallowing callback was added, or an event was late.
    void* watchdog_nudge_ = nullptr;
    std::atomic<int> swallowing_callbacks_{0};
    std::atomic<bool> late_event_{false};
    std::atomic<int> installs_{0};
    std::atomic<std::uint64_t> probe_sent_{0};
    std::atomic<std::uint64_t> probe_seen_{0};
    std::atomic<int> reinstalls_{0};
    std::mutex listener_mutex_;
    std::function<void()> reinstall_listener_;
};

}  // namespace platform::win32
