#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "detection/gui_scheduler.h"

namespace detection::testing {

// The GUI thread's timers, run by the test thread (which plays the GUI thread)
// when it says so; the delays asked for are kept for assertions.
class ManualScheduler final : public GuiScheduler {
  public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override {
        delays_.push_back(delay);
        pending_.push_back(std::move(task));
    }

    // Runs pending tasks in order, including those that they schedule, until
    // none is left (bounded, for a task that keeps rescheduling itself).
    void run_until_idle(int max_tasks = 1000) {
        while (!pending_.empty() && max_tasks-- > 0) {
            std::function<void()> task = std::move(pending_.front());
            pending_.pop_front();
            task();
        }
    }

    std::size_t pending() const { return pending_.size(); }
    const std::vector<std::chrono::milliseconds>& delays() const { return delays_; }

  private:
    std::deque<std::function<void()>> pending_;
    std::vector<std::chrono::milliseconds> delays_;
};

}  // namespace detection::testing
