#pragma once

#include <functional>
#include <string>

namespace platform::win32 {

// The process's power-throttling opt-outs, asked one flag at a time: Windows
// 10 knows only the execution-speed flag and refuses a call that also names
// the timer-resolution flag (Windows 11), which would lose both.
enum class ThrottlingFlag { ExecutionSpeed, IgnoreTimerResolution };

// SetProcessInformation(ProcessPowerThrottling) for one flag, the flag's
// throttling switched off; true when the system accepted it.
using ThrottlingOptOutCall = std::function<bool(ThrottlingFlag flag)>;

struct ThrottlingOutcome {
    bool call_available = true;  // false: no SetProcessInformation (before Windows 8)
    bool execution_speed_off = false;
    bool timer_resolution_kept = false;
};

// Asks for each opt-out on its own; `call` is empty where the system has no
// such call.
ThrottlingOutcome opt_out_of_power_throttling(const ThrottlingOptOutCall& call);

// The outcome as one console line.
std::string describe_throttling(const ThrottlingOutcome& outcome);

// The system's own call for this process.
ThrottlingOptOutCall system_throttling_call();

}  // namespace platform::win32
