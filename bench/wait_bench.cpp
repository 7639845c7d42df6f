// wait_bench [rounds]: how exactly the platform's waits end, against a plain
// sleep_for, for 1, 5 and 50 ms waits: requested vs observed, p50/p99/max
// overshoot. Runs on Linux and, cross-built, under Wine or on Windows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/precise_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rounds to the nearest rank: of 200 values p50 takes index 100 and p99 index 197; of 40 values
// p99 is already the largest. There must be at least one value, because the size minus one would
// wrap round.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void measure(const char* name, std::chrono::milliseconds requested, int rounds,
             const std::function<void(std::chrono::milliseconds)>& wait) {
    std::vector<double> observed_ms;
    // Reserving first keeps reallocation out of the loop, and the end time is taken before the
    // value is stored, so the bookkeeping is not part of a measured wait.
    observed_ms.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        wait(requested);
        observed_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-22s requested %5.1f ms  observed p50 %7.3f  p99 %7.3f  max %7.3f ms\n", name,
                static_cast<double>(requested.count()), percentile(observed_ms, 0.50),
                percentile(observed_ms, 0.99),
                *std::max_element(observed_ms.begin(), observed_ms.end()));
}

const char* mode_name(platform::TimerResolution mode) {
    switch (mode) {
        case platform::TimerResolution::HighResolutionTimer:
            return "high-resolution waitable timer";
        case platform::TimerResolution::SystemPeriod1ms:
            return "system timer at 1 ms (timeBeginPeriod)";
        case platform::TimerResolution::Native:
            return "native (clock_nanosleep, CLOCK_MONOTONIC)";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    // At least 10 rounds leaves 2 for the 50 ms waits, which get a fifth, so no series is empty.
    // Text that is not a number counts as 0 and so gives 10.
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    std::printf("waits: %s; %d rounds per figure (50 ms: %d)\n",
                mode_name(platform::timer_resolution()), rounds, rounds / 5);
    const auto precise = [](std::chrono::milliseconds d) { platform::wait_for(d); };
    const auto sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    // Nobody sets this event, so the wakeable wait runs its full time and shows what the ability
    // to be woken costs in accuracy.
    const platform::WakeEvent never_set;
    const auto wakeable = [&never_set](std::chrono::milliseconds d) {
        platform::wait_for(d, &never_set);
    };
    {
        std::printf("-- without fine timing for the run\n");
        for (const auto ms : {1, 5, 50}) {
            // A fifth of the rounds keeps the long waits short in total: 200 rounds would take 10
            // s, 40 take 2 s.
            const int n = ms == 50 ? rounds / 5 : rounds;
            measure("sleep_for", std::chrono::milliseconds(ms), n, sleep);
            measure("platform wait_for", std::chrono::milliseconds(ms), n, precise);
        }
    }
    {
        // Lasts until the end of this block. The block without it has to come first, so that its
        // figures are taken before this scope begins.
        const platform::TimingScope fine_timing;
        std::printf("-- with the run's fine timing (TimingScope)\n");
        for (const auto ms : {1, 5, 50}) {
            const int n = ms == 50 ? rounds / 5 : rounds;
            measure("sleep_for", std::chrono::milliseconds(ms), n, sleep);
            measure("platform wait_for", std::chrono::milliseconds(ms), n, precise);
            measure("wakeable wait_for", std::chrono::milliseconds(ms), n, wakeable);
        }
    }
    return 0;
}
