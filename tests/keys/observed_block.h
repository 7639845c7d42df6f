#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

#include "keys/key_block.h"

namespace keys::testing {

inline double ms_between(std::chrono::steady_clock::time_point from,
                         std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The real sleep of a key block, observed: tells the test when the block's
// hook is in place, and holds the block's end until the test has checked the
// swallowing (so the block lasts at least its full duration, however slow the
// machine).
class ObservedBlock {
  public:
    static constexpr std::chrono::seconds WAIT_LIMIT{10};

    BlockWait wait() {
        return [state = state_](double duration_s) {
            const auto start = std::chrono::steady_clock::now();
            {
                const std::lock_guard lock(state->mutex);
                state->hooked = true;
                state->duration_s = duration_s;
            }
            state->changed.notify_all();
            sleep_for_duration(duration_s);
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->may_end; });
            state->slept_ms = ms_between(start, std::chrono::steady_clock::now());
        };
    }
    bool wait_until_hooked() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, WAIT_LIMIT, [&] { return state_->hooked; });
    }
    void let_end() {
        const std::lock_guard lock(state_->mutex);
        state_->may_end = true;
        state_->changed.notify_all();
    }
    double duration_s() const {
        const std::lock_guard lock(state_->mutex);
        return state_->duration_s;
    }
    double slept_ms() const {
        const std::lock_guard lock(state_->mutex);
        return state_->slept_ms;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool hooked = false;
        bool may_end = false;
        double duration_s = 0;
        double slept_ms = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Key blocks held open one after another, without their real duration, for
// tests that run many blocks in a row: the n-th block's hook is in place once
// `hooked()` reaches n, and that block ends once the test has let n end.
class SteppedBlocks {
  public:
    static constexpr std::chrono::seconds WAIT_LIMIT{10};

    BlockWait wait() {
        return [state = state_](double duration_s) {
            std::unique_lock lock(state->mutex);
            const int number = ++state->hooked;
            state->last_duration_s = duration_s;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->ended >= number; });
        };
    }
    // Waits until `count` blocks in all have put their hook in place.
    bool wait_until_hooked(int count) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, WAIT_LIMIT, [&] { return state_->hooked >= count; });
    }
    // Lets the first `count` blocks end; blocks started later still hold.
    void let_end(int count) {
        const std::lock_guard lock(state_->mutex);
        state_->ended = std::max(state_->ended, count);
        state_->changed.notify_all();
    }
    void let_all_end() { let_end(std::numeric_limits<int>::max()); }
    double last_duration_s() const {
        const std::lock_guard lock(state_->mutex);
        return state_->last_duration_s;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int hooked = 0;
        int ended = 0;
        double last_duration_s = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace keys::testing
