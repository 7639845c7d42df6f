#include "platform/win32/hook_service.h"

#include <windows.h>

#include <future>
#include <string>

#include "platform/input.h"
#include "platform/key_names.h"
#include "platform/platform_error.h"
#include "platform/thread_priority.h"

namespace platform::win32 {
namespace {

constexpr LRESULT SWALLOW_EVENT = 1;

LRESULT CALLBACK low_level_keyboard_proc(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        // Our own injected events always pass (see INJECTED_EVENT_MARKER).
        if ((event->flags & LLKHF_INJECTED) != 0 && event->dwExtraInfo == INJECTED_EVENT_MARKER) {
            return CallNextHookEx(nullptr, code, message, data);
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

struct HookHandleCloser {
    void operator()(HHOOK hook) const noexcept {
        if (hook != nullptr) UnhookWindowsHookEx(hook);
    }
};

}  // namespace

HookService& HookService::instance() {
    static HookService service;
    return service;
}

HookService::~HookService() {
    if (thread_.joinable()) {
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.detach();
    }
}

HookId HookService::add(HookCallback callback) {
    return add_entry(std::move(callback), std::nullopt);
}

HookId HookService::add_hotkey(std::string key_name, std::function<void()> on_press) {
    return add_entry({}, Hotkey{std::move(key_name), std::move(on_press), false});
}

HookId HookService::add_entry(HookCallback callback, std::optional<Hotkey> hotkey) {
    std::lock_guard control(control_mutex_);
    HookId id = 0;
    {
        std::lock_guard lock(callbacks_mutex_);
        id = next_id_++;
        if (hotkey) {
            hotkeys_.emplace(id, std::move(*hotkey));
        } else {
            callbacks_.emplace(id, std::move(callback));
        }
    }
    if (!thread_.joinable()) {
        try {
            start_thread();
        } catch (...) {
            std::lock_guard lock(callbacks_mutex_);
            callbacks_.erase(id);
            hotkeys_.erase(id);
            throw;
        }
    }
    return id;
}

void HookService::remove(HookId id) {
    std::lock_guard control(control_mutex_);
    bool now_empty = false;
    {
        std::lock_guard lock(callbacks_mutex_);
        callbacks_.erase(id);
        hotkeys_.erase(id);
        now_empty = callbacks_.empty() && hotkeys_.empty();
    }
    // The hook thread takes callbacks_mutex_ itself, so it is joined without it.
    if (now_empty) stop_thread();
}

HookDecision HookService::decide(std::string_view key_name, KeyDirection direction) {
    std::lock_guard lock(callbacks_mutex_);
    bool hotkey = false;
    for (auto& [id, entry] : hotkeys_) {
        if (entry.key_name != key_name) continue;
        hotkey = true;
        if (direction == KeyDirection::Down && !entry.held) entry.on_press();
        entry.held = direction == KeyDirection::Down;
    }
    if (hotkey) return HookDecision::Swallow;
    for (const auto& [id, callback] : callbacks_) {
        if (callback(key_name) == HookDecision::Swallow) return HookDecision::Swallow;
    }
    return HookDecision::Pass;
}

void HookService::start_thread() {
    std::promise<DWORD> installed;  // the thread id, or an exception
    auto result = installed.get_future();
    thread_ = std::thread([&installed] {
        set_current_thread_role(ThreadRole::KeyHook);
        MSG message{};
        // Creates this thread's message queue before anyone posts to it.
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        std::unique_ptr<std::remove_pointer_t<HHOOK>, HookHandleCloser> hook(SetWindowsHookExW(
            WH_KEYBOARD_LL, low_level_keyboard_proc, GetModuleHandleW(nullptr), 0));
        if (!hook) {
            installed.set_exception(std::make_exception_ptr(PlatformError(
                "SetWindowsHookEx failed with error " + std::to_string(GetLastError()))));
            return;
        }
        installed.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    });
    try {
        thread_id_ = result.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

void HookService::stop_thread() {
    if (!thread_.joinable()) return;
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    thread_id_ = 0;
}

}  // namespace platform::win32
