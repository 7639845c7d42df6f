#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

// Exact waits for the frame path and the key path. A wait ends at its deadline
// on the steady clock, not at the next tick of a coarse system timer: Linux
// sleeps on CLOCK_MONOTONIC; Windows waits on a high-resolution waitable timer,
// or on an ordinary one with the system timer at 1 ms (see TimingScope).

using SteadyTime = std::chrono::steady_clock::time_point;

enum class WaitOutcome { Elapsed, Woken };

// A sticky wake-up: once set, every wait given it ends at once, now and later.
// Set from any thread; any number of threads may wait on it at the same time.
class WakeEvent {
  public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void set();
    bool is_set() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// Waits until the deadline, or less when `wake` (if any) is or becomes set.
// Safe to call from any number of threads at once (each uses its own timer).
WaitOutcome wait_until(SteadyTime deadline, const WakeEvent* wake = nullptr);
WaitOutcome wait_for(std::chrono::nanoseconds duration, const WakeEvent* wake = nullptr);

// How this process's timed waits are served.
enum class TimerResolution {
    HighResolutionTimer,  // per-wait high-resolution timer (Windows 10 1803 and later)
    SystemPeriod1ms,      // system timer held at 1 ms while a TimingScope lives
    Native,               // the system's waits are already fine (Linux)
};
TimerResolution timer_resolution();

// Fine timing for a run: while at least one scope lives, the process asks for
// the timing it needs and opts out of power throttling (execution speed and
// timer resolution) on Windows. Nested and concurrent scopes are counted; the
// last one to end gives the system timer back.
class TimingScope {
  public:
    TimingScope();
    ~TimingScope();
    TimingScope(const TimingScope&) = delete;
    TimingScope& operator=(const TimingScope&) = delete;
};

// What the system granted the first TimingScope, as one console line (on
// Windows: which power-throttling opt-outs took), handed out once; empty
// afterwards, before the first scope and where there is nothing to say.
std::string take_timing_note();

}  // namespace platform
