#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace detection::testing {

// Polls until the condition holds or a generous bound has passed; the bound
// only keeps a broken test from hanging, it is never what a test asserts.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace detection::testing
