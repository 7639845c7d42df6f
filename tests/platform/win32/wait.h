#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Generous bound for anything the X server or Wine has to do; tests only wait
// this long when something is broken.
inline constexpr int EVENT_TIMEOUT_MS = 10000;
inline constexpr int POLL_INTERVAL_MS = 5;

// Polls `condition` until it holds or `timeout_ms` passes; returns its last value.
template <class Condition>
bool wait_until(Condition condition, int timeout_ms = EVENT_TIMEOUT_MS) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_INTERVAL_MS));
    }
    return true;
}

}  // namespace test_support
