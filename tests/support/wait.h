#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Generous bound for anything an X server, Wine or a worker thread has to do;
// it only keeps a broken test from hanging and is never what a test asserts.
inline constexpr std::chrono::milliseconds EVENT_TIMEOUT{20000};
inline constexpr std::chrono::milliseconds POLL_INTERVAL{2};

// Polls `condition` until it holds or `bound` passes; returns its last value.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds bound = EVENT_TIMEOUT) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

}  // namespace test_support
