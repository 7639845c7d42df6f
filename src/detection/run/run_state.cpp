/*
 * Changes the phase, the flag and the latest run id under one mutex; is_running() reads the atomic
 * flag without that lock.
 */
#include "detection/run/run_state.h"

namespace detection {

RunPhase RunState::phase() const {
    const std::lock_guard lock(mutex_);
    return phase_;
}

RunState::RunId RunState::begin_run() {
    const std::lock_guard lock(mutex_);
    phase_ = RunPhase::Running;
    is_running_.store(true, std::memory_order_release);
    return ++latest_run_;
}

void RunState::fail_start() {
    const std::lock_guard lock(mutex_);
    phase_ = RunPhase::Idle;
    is_running_.store(false, std::memory_order_release);
}

void RunState::begin_stop() {
    const std::lock_guard lock(mutex_);
    phase_ = RunPhase::Stopping;
    is_running_.store(false, std::memory_order_release);
}

void RunState::finish_stop() {
    const std::lock_guard lock(mutex_);
    // Any other phase stays, so a clean-up that comes after a new begin_run() does not turn
    // Running into Idle.
    if (phase_ == RunPhase::Stopping) phase_ = RunPhase::Idle;
}

bool RunState::end_run_from_thread(RunId id) {
    const std::lock_guard lock(mutex_);
    // If run 3 ends after run 4 has begun, it gets false here and leaves run 4's phase and flag
    // untouched.
    if (id != latest_run_) return false;
    is_running_.store(false, std::memory_order_release);
    if (phase_ == RunPhase::Running) phase_ = RunPhase::Idle;
    return true;
}

}  // namespace detection
