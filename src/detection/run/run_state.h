#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace detection {

enum class RunPhase { Idle, Running, Stopping };

// The run-control state: Idle, Running, Stopping, the atomic `is_running`, and
// which run is the most recently started one. Written by the GUI thread and, to
// end its own run, by a thread of that run.
class RunState {
  public:
    using RunId = std::uint64_t;

    bool is_running() const noexcept { return is_running_.load(std::memory_order_acquire); }
    RunPhase phase() const;

    // GUI thread. Idle -> Running; the id of the new run.
    RunId begin_run();
    // GUI thread. Running -> Idle after a start that failed.
    void fail_start();
    // GUI thread. Running -> Stopping.
    void begin_stop();
    // GUI thread. Stopping -> Idle after the clean-up.
    void finish_stop();

    // A thread of run `id` ends its run (refused validation, end of the
    // single-thread loop). True when that run is still the most recently started
    // one: only then does the thread touch `is_running` and the start button.
    // Running becomes Idle; Stopping stays until the clean-up.
    bool end_run_from_thread(RunId id);

  private:
    mutable std::mutex mutex_;
    RunPhase phase_ = RunPhase::Idle;
    RunId latest_run_ = 0;
    std::atomic<bool> is_running_{false};
};

}  // namespace detection
