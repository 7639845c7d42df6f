#pragma once

#include <atomic>
#include <chrono>

#include "platform/precise_wait.h"

namespace detection {

// The stop signal of one detection run. Created clear with the run, set once by
// the GUI thread (a stop press, a failed start, closing) or by a thread of the
// run (a refused validation); every thread of that run watches only this one, so
// a late thread of an older run never mistakes a newer run's clear signal for
// its own.
class StopSignal {
  public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    StopSignal(StopSignal&&) = delete;
    StopSignal& operator=(StopSignal&&) = delete;
    ~StopSignal() = default;

    void set();
    bool is_set() const noexcept { return set_.load(std::memory_order_acquire); }

    // Waits until the signal is set or the time has passed, exactly (the
    // platform's fine waits, not the system tick); true when set.
    bool wait_for(std::chrono::duration<double> timeout) const;

    // The wake-up that ends every wait of the run at once when set.
    const platform::WakeEvent& wake_event() const noexcept { return wake_; }

  private:
    std::atomic<bool> set_{false};
    platform::WakeEvent wake_;
};

}  // namespace detection
