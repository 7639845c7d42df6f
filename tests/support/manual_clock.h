#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "detection/clock.h"
#include "detection/stop_signal.h"

namespace detection::testing {

// A wall clock that stands where the test puts it. Pauses are recorded with
// the duration asked for and last only a moment of real time, so a thread that
// pauses 1 s after every failure loops quickly.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start_s = 1000.0) : now_s_(start_s) {}

    double now_s() override {
        reads_.fetch_add(1);
        return now_s_.load();
    }
    void pause(const StopSignal& stop, double duration_s) override {
        {
            const std::lock_guard lock(mutex_);
            pauses_s_.push_back(duration_s);
        }
        stop.wait_for(std::chrono::milliseconds(2));
    }

    void set(double now_s) { now_s_.store(now_s); }
    // How often the time was read: a test waits for a thread to have taken its
    // start time before it moves the clock.
    int reads() const { return reads_.load(); }
    std::vector<double> pauses_s() const {
        const std::lock_guard lock(mutex_);
        return pauses_s_;
    }

  private:
    std::atomic<double> now_s_;
    std::atomic<int> reads_{0};
    mutable std::mutex mutex_;
    std::vector<double> pauses_s_;
};

}  // namespace detection::testing
