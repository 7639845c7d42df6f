#pragma once

#include <chrono>
#include <cstddef>
#include <thread>

#include "detection/report/figure_ring.h"
#include "platform/precise_wait.h"

namespace detection {

// The waits the probe measures: the shortest the frame path asks for, and one
// as long as the back key's hold.
inline constexpr std::chrono::milliseconds SHORT_PROBE_WAIT{1};
inline constexpr std::chrono::milliseconds LONG_PROBE_WAIT{50};
// Between two rounds of the two waits: a few waits a second cost nothing.
inline constexpr std::chrono::milliseconds PROBE_REST{250};

// How exactly this PC serves the program's timed waits: while it lives, a
// thread of its own asks platform::wait_until for SHORT_PROBE_WAIT, then for
// LONG_PROBE_WAIT, then rests, and keeps how long each wait really took on the
// steady clock. The thread waits as the run's threads do: with a wake-up event
// (the stop signal's path), the frame path's priority and a TimingScope (the
// 1 ms system timer where the system needs it). Its figures live in the probe;
// the destructor wakes the thread at once and joins it.
class WaitProbe {
  public:
    static constexpr std::size_t RING_SIZE = 512;  // more than a minute of rounds

    WaitProbe();
    ~WaitProbe();
    WaitProbe(const WaitProbe&) = delete;
    WaitProbe& operator=(const WaitProbe&) = delete;
    WaitProbe(WaitProbe&&) = delete;
    WaitProbe& operator=(WaitProbe&&) = delete;

    // Observed milliseconds of the waits of the last minute (any thread).
    struct Summary {
        FigureSummary short_wait_ms;
        FigureSummary long_wait_ms;
    };
    Summary summary() const;

  private:
    void run();
    std::uint32_t time_ms(std::chrono::steady_clock::time_point at) const;

    const std::chrono::steady_clock::time_point origin_;
    FigureRing<RING_SIZE> short_waits_;
    FigureRing<RING_SIZE> long_waits_;
    platform::WakeEvent stop_;
    std::thread thread_;  // last: starts once everything it uses is built
};

// "高精度计时器" and the like: how the system serves the waits.
const char* timer_resolution_text(platform::TimerResolution resolution);

}  // namespace detection
