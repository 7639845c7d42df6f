#include "platform/win32/power_throttling.h"

#include <windows.h>

namespace platform::win32 {
namespace {

// Older mingw headers lack these (Windows 10 1709 and later).
constexpr ULONG POWER_THROTTLING_VERSION = 1;
constexpr ULONG THROTTLE_EXECUTION_SPEED = 0x1;
constexpr ULONG THROTTLE_IGNORE_TIMER_RESOLUTION = 0x4;
constexpr int PROCESS_POWER_THROTTLING_CLASS = 4;  // ProcessPowerThrottling

struct PowerThrottlingState {
    ULONG version;
    ULONG control_mask;
    ULONG state_mask;
};

ULONG mask_of(ThrottlingFlag flag) {
    return flag == ThrottlingFlag::ExecutionSpeed ? THROTTLE_EXECUTION_SPEED
                                                  : THROTTLE_IGNORE_TIMER_RESOLUTION;
}

}  // namespace

ThrottlingOutcome opt_out_of_power_throttling(const ThrottlingOptOutCall& call) {
    ThrottlingOutcome outcome;
    if (!call) {
        outcome.call_available = false;
        return outcome;
    }
    outcome.execution_speed_off = call(ThrottlingFlag::ExecutionSpeed);
    outcome.timer_resolution_kept = call(ThrottlingFlag::IgnoreTimerResolution);
    return outcome;
}

std::string describe_throttling(const ThrottlingOutcome& outcome) {
    if (!outcome.call_available) return "电源节流: 此系统无法设置（Windows 8 之前），保持系统默认";
    const std::string speed = outcome.execution_speed_off
                                  ? "已关闭执行速度节流"
                                  : "无法关闭执行速度节流（后台时可能被移到节能核心）";
    const std::string timer = outcome.timer_resolution_kept
                                  ? "窗口最小化时仍保持 1 ms 计时精度"
                                  : "计时精度节流无法关闭（Windows 11 才有此项）";
    return "电源节流: " + speed + "；" + timer;
}

ThrottlingOptOutCall system_throttling_call() {
    using SetInfo = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return {};
    const auto set_info =
        reinterpret_cast<SetInfo>(GetProcAddress(kernel, "SetProcessInformation"));
    if (set_info == nullptr) return {};
    return [set_info](ThrottlingFlag flag) {
        // State 0 for the flag: that throttling off.
        PowerThrottlingState state{POWER_THROTTLING_VERSION, mask_of(flag), 0};
        return set_info(GetCurrentProcess(), PROCESS_POWER_THROTTLING_CLASS, &state,
                        sizeof(state)) != FALSE;
    };
}

}  // namespace platform::win32
