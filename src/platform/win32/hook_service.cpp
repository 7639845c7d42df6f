#include "platform/win32/hook_service.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/input.h"
#include "platform/key_names.h"
#include "platform/platform_error.h"
#include "platform/thread_priority.h"

namespace platform::win32 {
namespace {

constexpr LRESULT SWALLOW_EVENT = 1;

// The watchdog's probe: a key-up of a virtual key that no keyboard has, marked
// in dwExtraInfo with this tag in the upper half and its sequence number in
// the lower half. Our hook swallows it, so no application ever sees it.
constexpr std::uint64_t PROBE_TAG = 0x4D4C4B50;  // "MLKP"
constexpr WORD PROBE_VIRTUAL_KEY = 0xE8;         // unassigned

constexpr UINT REINSTALL_MESSAGE = WM_APP + 1;
constexpr UINT FREE_TABLES_MESSAGE = WM_APP + 2;
constexpr std::chrono::milliseconds PROBE_POLL{5};

// Whether the hook saw this event late: the system stamped it LATE_EVENT or
// more before our callback ran, or our callbacks took that long. Both are what
// a hook that Windows is about to remove (or has just skipped) looks like.
bool came_late(DWORD event_time_ms, DWORD now_ms) {
    const DWORD late_ms = static_cast<DWORD>(HookService::LATE_EVENT.count());
    return event_time_ms != 0 && now_ms - event_time_ms >= late_ms;  // wraps like the tick count
}

LRESULT CALLBACK low_level_keyboard_proc(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool injected = (event->flags & LLKHF_INJECTED) != 0;
        if (injected && (static_cast<std::uint64_t>(event->dwExtraInfo) >> 32) == PROBE_TAG) {
            HookService::instance().probe_seen(event->dwExtraInfo & 0xFFFFFFFFULL);
            return SWALLOW_EVENT;
        }
        const DWORD entered_ms = GetTickCount();
        struct LateCheck {
            DWORD event_ms;
            DWORD entered_ms;
            ~LateCheck() {
                if (came_late(event_ms, entered_ms) || came_late(entered_ms, GetTickCount())) {
                    HookService::instance().event_was_late();
                }
            }
        } late_check{event->time, entered_ms};
        if (injected) {
            // Our own injected events always pass (see INJECTED_EVENT_MARKER).
            if (event->dwExtraInfo == INJECTED_EVENT_MARKER) {
                return CallNextHookEx(nullptr, code, message, data);
            }
        }
        const auto extent =
            (event->flags & LLKHF_EXTENDED) != 0 ? KeyExtent::Extended : KeyExtent::Normal;
        // Scan-code injection arrives with virtual key 0; key_event_name then
        // goes by the scan code.
        const auto name = key_event_name(static_cast<int>(event->vkCode),
                                         static_cast<int>(event->scanCode), extent);
        const KeyDirection direction =
            (message == WM_KEYUP || message == WM_SYSKEYUP) ? KeyDirection::Up : KeyDirection::Down;
        if (name && HookService::instance().decide(*name, direction) == HookDecision::Swallow) {
            return SWALLOW_EVENT;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

HHOOK install_hook(std::atomic<int>& installs) {
    HHOOK hook =
        SetWindowsHookExW(WH_KEYBOARD_LL, low_level_keyboard_proc, GetModuleHandleW(nullptr), 0);
    if (hook != nullptr) installs.fetch_add(1);
    return hook;
}

bool send_probe(std::uint64_t sequence) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = PROBE_VIRTUAL_KEY;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    input.ki.dwExtraInfo = static_cast<ULONG_PTR>((PROBE_TAG << 32) | (sequence & 0xFFFFFFFFULL));
    // Refused while an elevated window is in front: nothing can be learnt then.
    return SendInput(1, &input, sizeof(INPUT)) == 1;
}

}  // namespace

HookService& HookService::instance() {
    static HookService service;
    return service;
}

HookService::HookService() : watchdog_nudge_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

// The nudge event lives as long as the process (the service is a static whose
// detached watchdog may still wait on it at exit).
HookService::~HookService() {
    if (watchdog_.joinable()) {
        watchdog_stop_->set();
        SetEvent(watchdog_nudge_);
        watchdog_.detach();
    }
    if (hook_thread_.joinable()) {
        PostThreadMessageW(hook_thread_id_.load(), WM_QUIT, 0, 0);
        hook_thread_.detach();
    }
}

HookId HookService::add(HookCallback callback) {
    Entry entry;
    entry.callback = std::move(callback);
    return add_entry(std::move(entry));
}

HookId HookService::add_hotkey(std::string key_name, std::function<void()> on_press) {
    auto hotkey = std::make_shared<Hotkey>();
    hotkey->key_name = std::move(key_name);
    hotkey->on_press = std::move(on_press);
    Entry entry;
    entry.hotkey = std::move(hotkey);
    return add_entry(std::move(entry));
}

HookId HookService::keep_installed() {
    return add_entry(Entry{});
}

HookId HookService::add_entry(Entry entry) {
    const std::lock_guard control(control_mutex_);
    entry.id = next_id_++;
    const HookId id = entry.id;
    auto table = std::make_unique<Table>(current_ ? *current_ : Table{});
    table->push_back(std::move(entry));
    const bool first = table->size() == 1;
    const bool may_swallow = static_cast<bool>(table->back().callback);
    publish(std::move(table));
    if (first && !hook_thread_.joinable()) {
        try {
            start_threads();
        } catch (...) {
            publish(nullptr);
            free_retired();
            throw;
        }
    }
    // A block is only as good as the hook under it: check it now.
    if (may_swallow) SetEvent(watchdog_nudge_);
    return id;
}

void HookService::remove(HookId id) {
    const std::lock_guard control(control_mutex_);
    if (!current_) return;
    auto table = std::make_unique<Table>();
    for (const Entry& entry : *current_) {
        if (entry.id != id) table->push_back(entry);
    }
    if (table->size() == current_->size()) return;
    const bool now_empty = table->empty();
    publish(now_empty ? nullptr : std::move(table));
    if (now_empty) stop_threads();
}

void HookService::publish(std::unique_ptr<const Table> table) {
    int swallowing = 0;
    if (table) {
        for (const Entry& entry : *table) swallowing += entry.callback ? 1 : 0;
    }
    swallowing_callbacks_.store(swallowing);
    table_.store(table.get(), std::memory_order_release);
    std::unique_ptr<const Table> old = std::exchange(current_, std::move(table));
    if (!old) return;
    {
        const std::lock_guard lock(retired_mutex_);
        retired_.push_back(std::move(old));
    }
    const unsigned long thread_id = hook_thread_id_.load();
    if (thread_id != 0) PostThreadMessageW(thread_id, FREE_TABLES_MESSAGE, 0, 0);
}

void HookService::free_retired() {
    // Runs between two events on the hook thread, or with the thread gone: no
    // callback can be reading a retired table.
    std::vector<std::unique_ptr<const Table>> tables;
    {
        const std::lock_guard lock(retired_mutex_);
        tables.swap(retired_);
    }
}

HookDecision HookService::decide(std::string_view key_name, KeyDirection direction) const {
    const Table* table = table_.load(std::memory_order_acquire);
    if (table == nullptr) return HookDecision::Pass;
    bool hotkey = false;
    for (const Entry& entry : *table) {
        if (!entry.hotkey || entry.hotkey->key_name != key_name) continue;
        hotkey = true;
        if (direction == KeyDirection::Down && !entry.hotkey->held->load()) {
            entry.hotkey->on_press();
        }
        entry.hotkey->held->store(direction == KeyDirection::Down);
    }
    if (hotkey) return HookDecision::Swallow;
    for (const Entry& entry : *table) {
        if (entry.callback && entry.callback(key_name) == HookDecision::Swallow) {
            return HookDecision::Swallow;
        }
    }
    return HookDecision::Pass;
}

void HookService::probe_seen(std::uint64_t sequence) {
    std::uint64_t seen = probe_seen_.load();
    while (sequence > seen && !probe_seen_.compare_exchange_weak(seen, sequence)) {
    }
}

void HookService::event_was_late() {
    if (!late_event_.exchange(true)) SetEvent(watchdog_nudge_);
}

void HookService::set_reinstall_listener(std::function<void()> listener) {
    const std::lock_guard lock(listener_mutex_);
    reinstall_listener_ = std::move(listener);
}

void HookService::drop_hook_for_test() {
    if (void* hook = hook_handle_.load()) UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

void HookService::run_hook_thread(std::promise<unsigned long>& started) {
    set_current_thread_role(ThreadRole::KeyHook);
    MSG message{};
    // Creates this thread's message queue before anyone posts to it.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    HHOOK hook = install_hook(installs_);
    if (hook == nullptr) {
        started.set_exception(std::make_exception_ptr(
            PlatformError("SetWindowsHookEx failed with error " + std::to_string(GetLastError()))));
        return;
    }
    hook_handle_.store(hook);
    started.set_value(GetCurrentThreadId());
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == FREE_TABLES_MESSAGE) {
            free_retired();
        } else if (message.hwnd == nullptr && message.message == REINSTALL_MESSAGE) {
            UnhookWindowsHookEx(hook);  // fails harmlessly when Windows removed it
            if (HHOOK again = install_hook(installs_)) hook = again;
            hook_handle_.store(hook);
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    UnhookWindowsHookEx(hook);
    hook_handle_.store(nullptr);
}

void HookService::run_watchdog() {
    const WakeEvent& stop = *watchdog_stop_;
    while (!stop.is_set()) {
        // Idle (no block in place): sleep until nudged, injecting nothing.
        // Stopping nudges too.
        const bool watching = swallowing_callbacks_.load() > 0;
        const DWORD wait_ms = watching ? static_cast<DWORD>(PROBE_INTERVAL.count()) : INFINITE;
        const DWORD woke = WaitForSingleObject(watchdog_nudge_, wait_ms);
        if (stop.is_set()) return;
        const bool late = late_event_.exchange(false);
        const bool due = woke == WAIT_OBJECT_0 || late || swallowing_callbacks_.load() > 0;
        if (due && !check_hook()) return;
    }
}

bool HookService::check_hook() {
    const WakeEvent& stop = *watchdog_stop_;
    const std::uint64_t sequence = probe_sent_.fetch_add(1) + 1;
    if (!send_probe(sequence)) return true;
    const auto deadline = std::chrono::steady_clock::now() + PROBE_TIMEOUT;
    while (probe_seen_.load() < sequence) {
        if (std::chrono::steady_clock::now() >= deadline) {
            PostThreadMessageW(hook_thread_id_.load(), REINSTALL_MESSAGE, 0, 0);
            reinstalls_.fetch_add(1);
            std::function<void()> listener;
            {
                const std::lock_guard lock(listener_mutex_);
                listener = reinstall_listener_;
            }
            if (listener) listener();
            return true;
        }
        if (wait_for(PROBE_POLL, &stop) == WaitOutcome::Woken) return false;
    }
    return true;
}

void HookService::start_threads() {
    std::promise<unsigned long> started;  // the thread id, or an exception
    auto result = started.get_future();
    hook_thread_ = std::thread([this, &started] { run_hook_thread(started); });
    try {
        hook_thread_id_.store(result.get());
    } catch (...) {
        hook_thread_.join();
        throw;
    }
    watchdog_stop_ = std::make_unique<WakeEvent>();
    ResetEvent(watchdog_nudge_);  // the stop of an earlier watchdog
    watchdog_ = std::thread([this] { run_watchdog(); });
}

void HookService::stop_threads() {
    if (watchdog_.joinable()) {
        watchdog_stop_->set();
        SetEvent(watchdog_nudge_);
        watchdog_.join();
    }
    if (hook_thread_.joinable()) {
        PostThreadMessageW(hook_thread_id_.load(), WM_QUIT, 0, 0);
        hook_thread_.join();
        hook_thread_id_.store(0);
    }
    free_retired();
}

}  // namespace platform::win32
