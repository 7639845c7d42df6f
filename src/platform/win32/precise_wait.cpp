#include "platform/precise_wait.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/power_throttling.h"

namespace platform {
namespace {

// Older mingw headers lack these (Windows 10 1803 and later).
constexpr DWORD kHighResolutionTimerFlag = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// Whether high-resolution timers can be had: -1 not yet known, 0 no, 1 yes.
std::atomic<int> g_high_resolution{-1};

HANDLE create_timer() {
    if (g_high_resolution.load(std::memory_order_acquire) != 0) {
        HANDLE timer =
            CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimerFlag, TIMER_ALL_ACCESS);
        if (timer != nullptr) {
            g_high_resolution.store(1, std::memory_order_release);
            return timer;
        }
        g_high_resolution.store(0, std::memory_order_release);
    }
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// One timer per waiting thread, made on its first wait. The system closes it
// when the thread ends, through a fiber-local slot's callback: a C++
// thread_local with a destructor would do it too, but MinGW may run such
// destructors after the thread's TLS block is gone.
VOID WINAPI close_thread_timer(PVOID timer) {
    if (timer != nullptr) CloseHandle(static_cast<HANDLE>(timer));
}

DWORD timer_slot() {
    static const DWORD slot = FlsAlloc(close_thread_timer);
    return slot;
}

HANDLE thread_timer() {
    const DWORD slot = timer_slot();
    if (slot == FLS_OUT_OF_INDEXES) {
        // No slot left in the process: the thread keeps its timer to its end.
        thread_local HANDLE kept = nullptr;
        if (kept == nullptr) kept = create_timer();
        return kept;
    }
    HANDLE timer = static_cast<HANDLE>(FlsGetValue(slot));
    if (timer == nullptr) {
        timer = create_timer();
        if (timer != nullptr && !FlsSetValue(slot, timer)) {
            CloseHandle(timer);
            return nullptr;  // the caller falls back to a coarse wait
        }
    }
    return timer;
}

// Time left until the deadline in the timer's 100 ns units, rounded up.
LONGLONG ticks_until(SteadyTime deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return ns <= 0 ? 0 : (ns + 99) / 100;
}

using TimePeriodCall = UINT(WINAPI*)(UINT);

// timeBeginPeriod / timeEndPeriod from winmm, loaded on first need.
TimePeriodCall time_period_call(const char* name) {
    HMODULE winmm = LoadLibraryW(L"winmm.dll");
    if (winmm == nullptr) return nullptr;
    return reinterpret_cast<TimePeriodCall>(GetProcAddress(winmm, name));
}

std::mutex g_scope_mutex;
int g_scope_count = 0;
bool g_period_held = false;
std::string g_scope_note;  // what the first scope got, said once

}  // namespace

struct WakeEvent::Impl {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Impl() {
        if (event != nullptr) CloseHandle(event);
    }
};

WakeEvent::WakeEvent() : impl_(std::make_unique<Impl>()) {}
WakeEvent::~WakeEvent() = default;

void WakeEvent::set() {
    SetEvent(impl_->event);
}

bool WakeEvent::is_set() const {
    return WaitForSingleObject(impl_->event, 0) == WAIT_OBJECT_0;
}

WaitOutcome wait_until(SteadyTime deadline, const WakeEvent* wake) {
    HANDLE wake_handle = wake != nullptr ? wake->impl().event : nullptr;
    if (wake_handle != nullptr && WaitForSingleObject(wake_handle, 0) == WAIT_OBJECT_0) {
        return WaitOutcome::Woken;
    }
    const LONGLONG ticks = ticks_until(deadline);
    if (ticks == 0) return WaitOutcome::Elapsed;

    HANDLE timer = thread_timer();
    LARGE_INTEGER due{};
    due.QuadPart = -ticks;  // negative: relative to now
    if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        // No timer: the coarse wait is still better than none.
        const DWORD ms = static_cast<DWORD>((ticks + 9999) / 10000);
        if (wake_handle != nullptr) {
            return WaitForSingleObject(wake_handle, ms) == WAIT_OBJECT_0 ? WaitOutcome::Woken
                                                                         : WaitOutcome::Elapsed;
        }
        Sleep(ms);
        return WaitOutcome::Elapsed;
    }
    if (wake_handle == nullptr) {
        WaitForSingleObject(timer, INFINITE);
        return WaitOutcome::Elapsed;
    }
    const HANDLE handles[2] = {wake_handle, timer};
    const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0) {
        CancelWaitableTimer(timer);
        return WaitOutcome::Woken;
    }
    return WaitOutcome::Elapsed;
}

WaitOutcome wait_for(std::chrono::nanoseconds duration, const WakeEvent* wake) {
    return wait_until(std::chrono::steady_clock::now() + duration, wake);
}

TimerResolution timer_resolution() {
    if (g_high_resolution.load(std::memory_order_acquire) < 0) thread_timer();
    return g_high_resolution.load(std::memory_order_acquire) == 1
               ? TimerResolution::HighResolutionTimer
               : TimerResolution::SystemPeriod1ms;
}

TimingScope::TimingScope() {
    const std::lock_guard lock(g_scope_mutex);
    if (g_scope_count++ > 0) return;
    // The opt-outs hold for the process's life: asked (and said) once.
    static bool throttling_asked = false;
    if (!throttling_asked) {
        throttling_asked = true;
        g_scope_note = win32::describe_throttling(
            win32::opt_out_of_power_throttling(win32::system_throttling_call()));
    }
    if (timer_resolution() == TimerResolution::HighResolutionTimer) return;
    if (const auto begin = time_period_call("timeBeginPeriod")) {
        g_period_held = begin(1) == 0;  // TIMERR_NOERROR
    }
}

std::string take_timing_note() {
    const std::lock_guard lock(g_scope_mutex);
    return std::exchange(g_scope_note, std::string());
}

TimingScope::~TimingScope() {
    const std::lock_guard lock(g_scope_mutex);
    if (--g_scope_count > 0 || !g_period_held) return;
    if (const auto end = time_period_call("timeEndPeriod")) end(1);
    g_period_held = false;
}

}  // namespace platform
