#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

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

    // Waits until the signal is set or the time has passed; true when set.
    bool wait_for(std::chrono::duration<double> timeout) const;

  private:
    std::atomic<bool> set_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
};

}  // namespace detection
